#!/usr/bin/python3
"""Runs the built program's --compare with no display and reads what it wrote with Python's own readers.

usage: compare_command.py PATH-TO-VEDATOR
"""

import csv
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


def record(surname, mark):
    data = (struct.pack("<d", 46000.5) + cp_field(surname, 30) + cp_field("Ан", 30) + cp_field("", 37)
            + struct.pack("<iiB", 20, 15, mark))
    return data.ljust(120, b"\0")


class Compare(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-compare-")
        self.root = Path(self._dir.name)
        results = self.root / "data" / "Результаты"
        (self.root / "data" / "Справочник").mkdir(parents=True)
        for group, files in {"7А": {"1.09.2024": [record("Ли", 4), record("Ким", 5)]},
                             "7Б": {"01.09.2024": [record("Орлов", 3)], "8.09.2024": [record("Орлов", 5)[:50]]}}.items():
            subject = results / group / "Физика"
            subject.mkdir(parents=True)
            for date, records in files.items():
                (subject / f"{date}.res").write_bytes(b"".join(records))

    def tearDown(self):
        self._dir.cleanup()

    def run_program(self, *arguments):
        return subprocess.run([PROGRAM, "--data", str(self.root / "data"), *arguments], env=environment(),
                              capture_output=True, text=True, timeout=TIMEOUT)

    def test_csv_has_a_row_per_group_and_names_each_failed_file(self):
        output = self.root / "out.csv"
        done = self.run_program("--compare", "Физика", "--format", "csv", "--output", str(output))
        self.assertEqual(done.returncode, 0, done.stderr)
        failures = [line for line in done.stderr.splitlines() if line.startswith("vedator: ")]
        self.assertEqual(len(failures), 1, done.stderr)
        self.assertTrue(failures[0].startswith("vedator: 7Б, 8.09.2024: the file was read only in part"), failures[0])
        with open(output, newline="", encoding="utf-8-sig") as f:
            # The export layer's mark on text a spreadsheet would convert is its own concern.
            rows = [[cell.replace("\u2060", "") for cell in row] for row in csv.reader(f, delimiter=";", strict=True)]
        header = ["Группа", "Человек", "Тестов", "Средняя оценка", "Оценка 3", "Оценка 4", "Оценка 5",
                  "Средняя оценка 01.09.2024"]
        self.assertEqual(rows[rows.index(header):], [header, ["7А", "2", "1", mean("4.50"), "0", "1", "1", mean("4.50")],
                                                     ["7Б", "1", "2", mean("3.00"), "1", "0", "0", mean("3.00")]])

    def test_a_subject_no_group_lists_writes_nothing(self):
        output = self.root / "out.pdf"
        done = self.run_program("--compare", "Химия", "--format", "pdf", "--output", str(output))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "vedator: no group lists a subject «Химия»\n")
        self.assertFalse(output.exists())

    def test_a_malformed_command_is_a_usage_error(self):
        x = str(self.root / "x")
        cases = [(["--compare", "--format", "csv", "--output", x + ".csv"], "--compare takes a subject"),
                 (["--compare", "Физика", "--format", "ods", "--output", x + ".ods"],
                  "--format 'ods' is none of csv, xlsx, pdf"),
                 (["--compare", "Физика", "--format", "csv"], "--compare needs one --output FILE")]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr)
        self.assertEqual(list(self.root.glob("x.*")), [])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
