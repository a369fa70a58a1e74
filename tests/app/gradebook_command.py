#!/usr/bin/python3
"""Runs the built program's --gradebook with no display and reads what it wrote with Python's own readers.

usage: gradebook_command.py PATH-TO-VEDATOR
"""

import csv
import re
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from headless_command import cp_field, environment, mean  # noqa: E402

PROGRAM = ""
TIMEOUT = 30


def record(surname, first, patronymic, mark, questions=20, correct=15):
    data = (struct.pack("<d", 46000.5) + cp_field(surname, 30) + cp_field(first, 30) + cp_field(patronymic, 37)
            + struct.pack("<iiB", questions, correct, mark))
    return data.ljust(120, b"\0")


class Gradebook(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-gradebook-")
        self.root = Path(self._dir.name)
        subject = self.root / "data" / "Результаты" / "5А" / "Физика"
        subject.mkdir(parents=True)
        (self.root / "data" / "Справочник").mkdir()
        (subject / "1.09.2024.res").write_bytes(
            record("Ли", "Ан", "", 4) + record("=Ким", "Ира", "", 5) + record("Ли", "Ан", "", 5))
        (subject / "8.09.2024.res").write_bytes(record("Ли", "Ан", "", 2) + record("Ким", "Ира", "", 3)[:50])
        (subject / "итог").mkdir()

    def tearDown(self):
        self._dir.cleanup()

    def run_program(self, *arguments):
        return subprocess.run([PROGRAM, "--data", str(self.root / "data"), *arguments], env=environment(),
                              capture_output=True, text=True, timeout=TIMEOUT)

    def write(self, kind, group="5А", subject="Физика"):
        output = self.root / f"out.{kind}"
        done = self.run_program("--gradebook", group, subject, "--format", kind, "--output", str(output))
        return done, output

    def test_csv_is_written_though_files_fail_and_each_failure_is_named(self):
        done, output = self.write("csv")
        self.assertEqual(done.returncode, 0, done.stderr)
        failures = [line for line in done.stderr.splitlines() if line.startswith("vedator: ")]
        self.assertEqual(len(failures), 2, done.stderr)
        # In the language of --help; the read error's own text as it is.
        self.assertEqual(failures, [
            "vedator: 8.09.2024: the file was read only in part (Read beyond end of file); records read before "
            "the failure: 1",
            "vedator: итог: the file cannot be opened; it gives no results",
        ])
        with open(output, newline="", encoding="utf-8-sig") as f:
            rows = list(csv.reader(f, delimiter=";", strict=True))
        # Dates and retakes are led by an invisible word joiner, which keeps a spreadsheet from converting them.
        self.assertEqual(rows[0], ["Фамилия", "Имя", "Отчество", "\u20601.09.2024", "\u20608.09.2024 *", "итог",
                                   "Тестов", "Средний балл"])
        self.assertEqual(rows[1], ["'=Ким", "Ира", "", "5", "", "—", "1", mean("5.00")])
        self.assertEqual(rows[2], ["Ли", "Ан", "", "\u20604/5", "2", "—", "2", mean("3.67")])
        self.assertEqual(rows[3][:6], ["Человек", "", "", "2", "1", "—"])

    def test_xlsx_has_single_marks_as_numbers_and_several_as_text(self):
        import openpyxl

        done, output = self.write("xlsx")
        self.assertEqual(done.returncode, 0, done.stderr)
        book = openpyxl.load_workbook(output)
        self.assertEqual(len(book.worksheets), 1)
        values = {(cell.row, cell.column): cell.value for row in book.worksheets[0].iter_rows() for cell in row}
        # Row 1 is the title, row 2 the header; Ким is row 3, Ли row 4.
        self.assertEqual(values[(3, 4)], 5)
        self.assertIsInstance(values[(3, 4)], int)
        self.assertEqual(values[(4, 4)], "4/5")
        self.assertEqual(values[(4, 5)], 2)
        self.assertEqual(values[(4, 6)], "—")
        self.assertEqual(values[(4, 7)], 2)

    def test_pdf_is_one_landscape_page(self):
        done, output = self.write("pdf")
        self.assertEqual(done.returncode, 0, done.stderr)
        info = subprocess.run(["pdfinfo", str(output)], capture_output=True, text=True, check=True).stdout
        width, height = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info).groups())
        self.assertGreater(width, height)
        text = subprocess.run(["pdftotext", "-layout", str(output), "-"], capture_output=True, text=True,
                              check=True).stdout
        self.assertIn("Сводная ведомость группы 5А по предмету Физика.", text)
        self.assertIn("4/5", text)

    def test_a_group_or_subject_not_listed_ends_with_status_1_and_writes_nothing(self):
        for group, subject in (("5Б", "Физика"), ("5А", "Химия"), ("5А", "Физика/1.09.2024"), ("", "")):
            with self.subTest(group=group, subject=subject):
                done, output = self.write("csv", group, subject)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("vedator: ", done.stderr)
                self.assertFalse(output.exists())

    def test_mistakes_in_the_command_end_with_status_2(self):
        out = str(self.root / "out.csv")
        for arguments in (("--gradebook", "5А", "--format", "csv", "--output", out),
                          ("--gradebook", "5А", "Физика", "--format", "ods", "--output", out),
                          ("--gradebook", "5А", "Физика", "--format", "csv")):
            with self.subTest(arguments=arguments):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertFalse(Path(out).exists())


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
