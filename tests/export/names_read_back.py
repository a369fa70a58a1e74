#!/usr/bin/python3
"""One table of awkward names, written by --export and --gradebook as CSV, XLSX and PDF under each of the users'
locales, read back by Python's readers and, where it is installed, by LibreOffice.

usage: names_read_back.py PATH-TO-VEDATOR WORK-DIR

WORK-DIR (inside the build tree) holds LibreOffice's private profile. Without soffice the LibreOffice cases are
skipped with the reason.
"""

import csv
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

PROGRAM = ""
WORK = Path()
TIMEOUT = 60
SOFFICE = shutil.which("soffice")

WJ = "\u2060"  # keeps a spreadsheet from converting a text
BAD = "\ufffd"  # what a control character is written as

# (surname as stored, what a CSV field holds, what an XLSX cell and the PDF show). The first name is a key.
NAMES = [
    ("Иванов", "Иванов", "Иванов"),
    ("=1+7", "'=1+7", "=1+7"),
    ("\0=1+7", "'" + BAD + "=1+7", BAD + "=1+7"),
    ("\x01=2+3", "'" + BAD + "=2+3", BAD + "=2+3"),
    (" \t-4", "' " + BAD + "-4", " " + BAD + "-4"),
    ("Ива\0нов", "Ива" + BAD + "нов", "Ива" + BAD + "нов"),
    ("Ли\nКим", "Ли" + BAD + "Ким", "Ли" + BAD + "Ким"),
    ("0012", WJ + "0012", "0012"),
    ("1e5", WJ + "1e5", "1e5"),
    ("3/5", WJ + "3/5", "3/5"),
    ("12.05.2004", WJ + "12.05.2004", "12.05.2004"),
    ("Петров, Пётр", "Петров, Пётр", "Петров, Пётр"),
    (" Пробел ", " Пробел ", " Пробел "),
    ("ИСТИНА", WJ + "ИСТИНА", "ИСТИНА"),
]

# The program's locale, and the language LibreOffice imports a CSV in: the teacher's spreadsheet speaks the
# teacher's locale.
LOCALES = [("ru_RU.UTF-8", 1049, "4,00"), ("C.UTF-8", 1033, "4.00"), ("de_DE.UTF-8", 1031, "4,00")]


def cp_field(text, capacity):
    data = text.encode("cp1251")
    return bytes([len(data)]) + data.ljust(capacity, b"\0")


def record(surname, first, mark):
    data = (struct.pack("<d", 0.5) + cp_field(surname, 30) + cp_field(first, 30) + cp_field("Петрович", 37)
            + struct.pack("<iiB", 10, 7, mark))
    return data.ljust(120, b"\0")


def key(index):
    return "Ключ" + "абвгдежзиклмнопрстуф"[index]


def environment(locale):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE") and not k.startswith("LC_")}
    env["LC_ALL"] = locale
    return env


def run_quietly(command, env=None):
    """Runs a command in a session of its own; whatever is left of it at the end is ended."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return process.returncode, out, err


NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def paragraph(element):
    text = element.text or ""
    for child in element:
        if child.tag == q("text", "s"):
            text += " " * int(child.get(q("text", "c"), "1"))
        elif child.tag == q("text", "tab"):
            text += "\t"
        elif child.tag == q("text", "line-break"):
            text += "\n"
        else:
            text += paragraph(child)
        text += child.tail or ""
    return text


def fods_rows(path):
    """The first sheet's rows as lists of (type, value, formula, text)."""
    sheet = next(ET.parse(path).getroot().iter(q("table", "table")))
    rows = []
    for row in sheet.iter(q("table", "table-row")):
        cells = []
        for cell in row.iter(q("table", "table-cell")):
            kind = cell.get(q("office", "value-type"))
            value = cell.get(q("office", "value")) or cell.get(q("office", "time-value"))
            text = "\n".join(paragraph(p) for p in cell.findall(q("text", "p")))
            repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
            cells += [(kind, value, cell.get(q("table", "formula")), text)] * min(repeat, 32)
        rows.append(cells)
    return rows


def libreoffice(paths, infilter, outdir):
    """LibreOffice's reading of the files, converted to flat ODF spreadsheets with a profile of our own."""
    profile = (WORK / "libreoffice-profile").resolve()
    command = [SOFFICE, f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore"]
    if infilter:
        command.append(f"--infilter={infilter}")
    command += ["--convert-to", "fods", "--outdir", str(outdir), *map(str, paths)]
    code, out, err = run_quietly(command)
    return code, out + err


class Names(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._dir = tempfile.TemporaryDirectory(prefix="vedator-names-", dir=WORK)
        cls.root = Path(cls._dir.name)
        subject = cls.root / "data" / "Результаты" / "5А" / "Физика"
        subject.mkdir(parents=True)
        (cls.root / "data" / "Справочник").mkdir()
        (subject / "12.05.2004.res").write_bytes(
            b"".join(record(name, key(i), 4) for i, (name, _, _) in enumerate(NAMES)))
        cls.files = {}
        for locale, _, _ in LOCALES:
            for command in ("--export", "--gradebook"):
                for fmt in ("csv", "xlsx", "pdf"):
                    out = cls.root / f"{command[2:]}-{locale}.{fmt}"
                    args = ["5А", "Физика"] + (["12.05.2004"] if command == "--export" else [])
                    code, _, err = run_quietly([PROGRAM, "--data", str(cls.root / "data"), command, *args,
                                                "--format", fmt, "--output", str(out)], env=environment(locale))
                    cls.files[(locale, command, fmt)] = (code, err.decode(errors="replace"), out)

    @classmethod
    def tearDownClass(cls):
        cls._dir.cleanup()

    def written(self, locale, command, fmt):
        code, err, out = self.files[(locale, command, fmt)]
        self.assertEqual(code, 0, err)
        return out

    def by_key(self, rows, key_column):
        """Data rows by the key in the first-name column, each the row's cells from the surname on."""
        found = {}
        for row in rows:
            if len(row) > key_column:
                text = row[key_column][3] if isinstance(row[key_column], tuple) else row[key_column]
                if isinstance(text, str) and text.startswith("Ключ"):
                    found[text] = row
        return found

    def test_python_readers_see_each_name_as_the_table_says(self):
        import openpyxl
        for locale, _, mean in LOCALES:
            for command in ("--export", "--gradebook"):
                with self.subTest(locale=locale, command=command):
                    with open(self.written(locale, command, "csv"), newline="", encoding="utf-8-sig") as f:
                        rows = self.by_key([[c for c in r] for r in csv.reader(f, delimiter=";", strict=True)], 1)
                    sheet = openpyxl.load_workbook(self.written(locale, command, "xlsx")).worksheets[0]
                    cells = self.by_key([[c.value for c in r] for r in sheet.iter_rows()], 1)
                    text = subprocess.run(["pdftotext", "-layout", str(self.written(locale, command, "pdf")), "-"],
                                          capture_output=True, check=True, timeout=TIMEOUT).stdout.decode()
                    for i, (_, in_csv, shown) in enumerate(NAMES):
                        self.assertEqual(rows[key(i)][0], in_csv, i)
                        self.assertEqual(cells[key(i)][0], shown, i)
                        self.assertIn(shown.strip() + " ", text, i)
                        if command == "--export":
                            self.assertEqual(rows[key(i)][4:], ["10", "7", "4"])
                            self.assertEqual(cells[key(i)][4:], [10, 7, 4])
                        else:
                            self.assertEqual(rows[key(i)][-1], mean)
                            self.assertEqual(cells[key(i)][-1], 4)

    @unittest.skipIf(SOFFICE is None, "LibreOffice (soffice, Debian's libreoffice-calc-nogui) is not installed")
    def test_libreoffice_reads_numbers_as_numbers_and_names_as_the_window_shows_them(self):
        # The import dialog's defaults (separators , ; tab; UTF-8 by the mark), then with special numbers
        # detected and formulas evaluated, as a teacher may have set it.
        settings = {"defaults": "false", "detecting": "true"}
        for locale, language, _ in LOCALES:
            for name, on in settings.items():
                detect = on == "true"
                infilter = f"CSV:44/59/9,34,76,1,,{language},false,{on},false,false,false,-1,{on}"
                outdir = self.root / f"lo-{locale}-{name}"
                sources = [self.written(locale, c, "csv") for c in ("--export", "--gradebook")]
                code, said = libreoffice(sources, infilter, outdir)
                self.assertEqual(code, 0, said)
                for command, source in zip(("--export", "--gradebook"), sources):
                    with self.subTest(locale=locale, settings=name, command=command, fmt="csv"):
                        rows = self.by_key(fods_rows(outdir / (source.stem + ".fods")), 1)
                        self.check_libreoffice_rows(rows, command, shown_in_csv=True,
                                                    time_kind="time" if detect else "string")
        outdir = self.root / "lo-xlsx"
        sources = [self.written(locale, c, "xlsx") for locale, _, _ in LOCALES for c in ("--export", "--gradebook")]
        code, said = libreoffice(sources, None, outdir)
        self.assertEqual(code, 0, said)
        for source in sources:
            with self.subTest(file=source.name):
                command = "--export" if source.name.startswith("export") else "--gradebook"
                rows = self.by_key(fods_rows(outdir / (source.stem + ".fods")), 1)
                self.check_libreoffice_rows(rows, command, shown_in_csv=False, time_kind="time")

    def check_libreoffice_rows(self, rows, command, shown_in_csv, time_kind):
        for i, (_, in_csv, shown) in enumerate(NAMES):
            row = rows[key(i)]
            self.assertEqual(row[0][:3], ("string", None, None), i)
            self.assertEqual(row[0][3], in_csv if shown_in_csv else shown, i)
            self.assertTrue(all(cell[2] is None for cell in row), f"a formula in {row}")
            if command == "--export":
                self.assertEqual(row[3][0], time_kind, row)
                self.assertEqual([cell[:2] for cell in row[4:7]], [("float", "10"), ("float", "7"), ("float", "4")])
            else:
                self.assertEqual(row[3][:2], ("float", "4"), row)
                means = [cell for cell in row[4:] if cell[0] is not None]
                self.assertEqual(means[-1][:2], ("float", "4"), row)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    WORK = Path(sys.argv.pop(1))
    WORK.mkdir(parents=True, exist_ok=True)
    unittest.main()
