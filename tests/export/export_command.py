#!/usr/bin/python3
"""Runs the built program's --export with no display and reads what it wrote with readers of their own.

usage: export_command.py PATH-TO-VEDATOR
"""

import csv
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from headless_command import cp_field, environment  # noqa: E402

PROGRAM = ""
TIMEOUT = 60


def record(surname, first="Иван", patronymic="Петрович", time=45000.5, questions=10, correct=7, mark=4):
    return (struct.pack("<d", time) + cp_field(surname, 30) + cp_field(first, 30) + cp_field(patronymic, 37)
            + struct.pack("<iiB", questions, correct, mark) + b"\0\0\0")


class Export(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-export-")
        self.root = Path(self._dir.name)
        subject = self.root / "data" / "Результаты" / "5А" / "Физика"
        subject.mkdir(parents=True)
        (self.root / "data" / "Справочник").mkdir()
        (subject / "12.05.2004.res").write_bytes(
            record("Петров", time=45000.375, correct=9, mark=5) + record("=Абрамов", questions=-3))
        (subject / "broken.res").write_bytes(record("Яковлев") + record("Борисов")[:50])
        (subject / "folder.res").mkdir()

    def tearDown(self):
        self._dir.cleanup()

    def export(self, date, fmt, output):
        return subprocess.run([PROGRAM, "--data", str(self.root / "data"), "--export", "5А", "Физика", date,
                               "--format", fmt, "--output", str(output)],
                              env=environment(), capture_output=True, timeout=TIMEOUT)

    def test_writes_each_format(self):
        for fmt in ("csv", "xlsx", "pdf"):
            with self.subTest(fmt=fmt):
                output = self.root / f"итог.{fmt}"
                run = self.export("12.05.2004", fmt, output)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                self.assertEqual(run.stdout, b"")
                self.assertTrue(output.is_file())
        with open(self.root / "итог.csv", newline="", encoding="utf-8-sig") as f:
            rows = list(csv.reader(f, delimiter=";"))
        self.assertEqual(rows, [
            ["Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"],
            ["'=Абрамов", "Иван", "Петрович", "12:00:00", "-3", "7", "4"],
            ["Петров", "Иван", "Петрович", "09:00:00", "10", "9", "5"],
        ])
        import openpyxl
        sheet = openpyxl.load_workbook(self.root / "итог.xlsx").worksheets[0]
        self.assertEqual(sheet.title, "12.05.2004")
        self.assertEqual(sheet["A1"].value, "Отчёт по тестированию группы 5А по предмету Физика 12.05.2004.")
        self.assertEqual([c.value for c in sheet[3]][:3], ["=Абрамов", "Иван", "Петрович"])
        self.assertEqual(sheet["E3"].value, -3)
        self.assertEqual(str(sheet["D4"].value), "09:00:00")
        text = subprocess.run(["pdftotext", "-layout", str(self.root / "итог.pdf"), "-"],
                              capture_output=True, check=True).stdout.decode()
        self.assertIn("Отчёт по тестированию группы 5А по предмету Физика 12.05.2004.", text)
        self.assertLess(text.index("=Абрамов"), text.index("Петров"))

    def test_a_test_that_cannot_be_read_writes_nothing(self):
        cases = [
            ("no such test", "01.01.2000", "cannot open the test's file"),
            ("a folder in place of the file", "folder", "cannot open the test's file"),
            ("a partial record at the end", "broken", "Read beyond end of file."),
        ]
        for name, date, message in cases:
            for fmt in ("csv", "xlsx", "pdf"):
                with self.subTest(name, fmt=fmt):
                    output = self.root / f"out.{fmt}"
                    run = self.export(date, fmt, output)
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(f"vedator: {message}\n", run.stderr.decode())
                    self.assertFalse(output.exists())
                    self.assertEqual(sorted(p.name for p in self.root.iterdir()), ["data"])

    def test_an_earlier_file_stays_when_the_export_fails(self):
        output = self.root / "out.csv"
        output.write_text("earlier")
        run = self.export("broken", "csv", output)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(output.read_text(), "earlier")

    def test_mistakes_in_the_command_are_usage_errors(self):
        base = ["--export", "5А", "Физика", "12.05.2004"]
        out = str(self.root / "x.csv")
        cases = [
            base + ["--output", out],
            base + ["--format", "doc", "--output", out],
            base + ["--format", "csv"],
            ["--export", "5А", "Физика", "--format", "csv", "--output", out],
        ]
        for arguments in cases:
            with self.subTest(arguments=arguments):
                run = subprocess.run([PROGRAM, "--data", str(self.root / "data")] + arguments,
                                     env=environment(), capture_output=True, timeout=TIMEOUT)
                self.assertEqual(run.returncode, 2, run.stderr.decode())
                self.assertIn("--", run.stderr.decode())
                self.assertFalse(Path(out).exists())

    def test_help_tells_of_it(self):
        run = subprocess.run([PROGRAM, "--help"], env=environment(), capture_output=True, timeout=TIMEOUT)
        help_text = " ".join(run.stdout.decode().split())
        self.assertIn("--export GROUP SUBJECT DATE", help_text)
        self.assertIn("writes no file at all", help_text)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
