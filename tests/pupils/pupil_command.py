#!/usr/bin/python3
"""Runs the built program's --pupil with no display and reads the card it wrote with Python's own readers.

usage: pupil_command.py PATH-TO-VEDATOR
"""

import csv
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PROGRAM = ""
TIMEOUT = 30


def cp_field(text, capacity):
    data = text.encode("cp1251")
    return bytes([len(data)]) + data.ljust(capacity, b"\0")


def record(surname, first, patronymic, mark, hours=9.5):
    data = (struct.pack("<d", 45000 + hours / 24) + cp_field(surname, 30) + cp_field(first, 30)
            + cp_field(patronymic, 37) + struct.pack("<iiB", 10, mark * 2, mark))
    return data.ljust(120, b"\0")


class Pupil(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-pupil-")
        self.root = Path(self._dir.name)
        results = self.root / "data" / "Результаты"
        for group, subject, date, records in (
                ("5А", "Физика", "2.09.2024", [record("Ли", "Ан", "Ильич", 4), record("Ким", "Ира", "", 5)]),
                ("5А", "Физика", "10.09.2024", [record("Ли", "Ан", "Ильич", 3, 10.25)]),
                ("6А", "Физика", "1.09.2025", [record("Ли", "Ан", "Ильич", 5)]),
                ("5А", "Алгебра", "3.09.2024", [record("Ли", "Ан", "Ильич", 2)])):
            folder = results / group / subject
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"{date}.res").write_bytes(b"".join(records))
        # A file of one of his subjects ends in part of a record.
        (results / "5А" / "Алгебра" / "4.09.2024.res").write_bytes(record("Ли", "Ан", "Ильич", 5)[:70])

    def tearDown(self):
        self._dir.cleanup()

    def run_program(self, *arguments, locale="C.UTF-8"):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["LC_ALL"] = locale
        env["XDG_CACHE_HOME"] = str(self.root / "cache")
        return subprocess.run([PROGRAM, "--data", str(self.root / "data"), *arguments], env=env,
                              capture_output=True, text=True, timeout=TIMEOUT)

    def write(self, kind, name="Ли Ан Ильич", locale="C.UTF-8"):
        output = self.root / f"card.{kind}"
        done = self.run_program("--pupil", name, "--format", kind, "--output", str(output), locale=locale)
        return done, output

    def test_csv_holds_every_test_by_subject_with_the_means_and_names_the_failed_file(self):
        for locale, point in (("C.UTF-8", "."), ("ru_RU.UTF-8", ",")):
            with self.subTest(locale=locale):
                done, output = self.write("csv", locale=locale)
                self.assertEqual(done.returncode, 0, done.stderr)
                failures = [line for line in done.stderr.splitlines() if line.startswith("vedator: ")]
                self.assertEqual(len(failures), 1, done.stderr)
                self.assertIn("5А, Алгебра, 4.09.2024", failures[0])
                with open(output, newline="", encoding="utf-8-sig") as f:
                    rows = [[cell.replace("\u2060", "") for cell in row]
                            for row in csv.reader(f, delimiter=";", strict=True)]
                self.assertEqual(rows[0], ["Предмет", "Группа", "Дата", "Оценка", "Верных", "Вопросов", "Время"])
                self.assertEqual([row[:4] for row in rows[1:]], [
                    ["Алгебра", "5А", "3.09.2024", "2"],
                    ["Алгебра", "", "средняя", f"2{point}00"],
                    ["Физика", "5А", "2.09.2024", "4"],
                    ["Физика", "5А", "10.09.2024", "3"],
                    ["Физика", "6А", "1.09.2025", "5"],
                    ["Физика", "", "средняя", f"4{point}00"],
                    ["Все предметы", "", "средняя", f"3{point}50"],
                ])
                self.assertEqual(rows[4][6], "10:15:00")

    def test_xlsx_has_marks_and_counts_as_numbers(self):
        import openpyxl
        done, output = self.write("xlsx")
        self.assertEqual(done.returncode, 0, done.stderr)
        sheet = openpyxl.load_workbook(output).active
        rows = list(sheet.iter_rows(values_only=True))
        header = rows.index(("Предмет", "Группа", "Дата", "Оценка", "Верных", "Вопросов", "Время"))
        first = rows[header + 1]
        self.assertEqual(first[:6], ("Алгебра", "5А", "3.09.2024", 2, 4, 10))

    def test_pdf_has_the_title_and_the_rows(self):
        if shutil.which("pdftotext") is None:
            self.skipTest("no pdftotext")
        done, output = self.write("pdf")
        self.assertEqual(done.returncode, 0, done.stderr)
        text = subprocess.run(["pdftotext", "-layout", str(output), "-"], capture_output=True, text=True,
                              check=True).stdout
        self.assertIn("Карточка ученика: Ли Ан Ильич", text)
        self.assertRegex(text, r"Физика\s+6А\s+1\.09\.2025\s+5")

    def test_a_name_no_one_has_is_status_one_and_writes_nothing(self):
        for name in ("Ли Ан", "ли ан ильич", "Ким Ира Ильич"):
            with self.subTest(name=name):
                done, output = self.write("csv", name=name)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertFalse(output.exists())
        # Without a patronymic the name is surname and first name.
        done, output = self.write("csv", name="Ким Ира")
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_wrong_command_line_is_status_two(self):
        for arguments in (["--pupil", "Ли Ан Ильич", "--format", "doc", "--output", "x"],
                          ["--pupil", "Ли Ан Ильич", "--format", "csv"],
                          ["--pupil", " ", "--format", "csv", "--output", "x"],
                          ["--pupil", "Ли", "Ан", "--format", "csv", "--output", "x"]):
            with self.subTest(arguments=arguments):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith("vedator: "), done.stderr)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
