#!/usr/bin/python3
"""Runs the built program's --find with no display, against a tree edited between the searches.

usage: find_command.py PATH-TO-VEDATOR
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

PROGRAM = ""
TIMEOUT = 30


def cp_field(data, capacity):
    return bytes([len(data)]) + data.ljust(capacity, b"\0")


def record(surname, first="Иван", patronymic="", mark=4):
    name = [n if isinstance(n, bytes) else n.encode("cp1251") for n in (surname, first, patronymic)]
    data = (struct.pack("<d", 46000.5) + cp_field(name[0], 30) + cp_field(name[1], 30) + cp_field(name[2], 37)
            + struct.pack("<iiB", 10, 7, mark))
    return data.ljust(120, b"\0")


def snapshot(root):
    """Every entry below root with its size and times."""
    entries = []
    for path in sorted(root.rglob("*")):
        info = path.lstat()
        entries.append((str(path), info.st_size, info.st_mtime_ns, info.st_ctime_ns))
    return entries


class Find(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-find-")
        self.root = Path(self._dir.name)
        self.data = self.root / "data"
        self.cache = self.root / "cache"
        self.results = self.data / "Результаты"
        self.write("5А", "Физика", "1.09.2024", record("Семёнов", "Пётр", "Ильич"), record("Петрова", "Анна"))
        self.write("5А", "Химия", "2.09.2024", record("Семёнов", "Пётр", "Ильич"), record("семенова", "Ольга"))
        self.write("6Б", "Физика", "1.09.2024", record("Семёнов", "Пётр", "Ильич"), record("Семёнов", "Павел"))

    def tearDown(self):
        self._dir.cleanup()

    def write(self, group, subject, date, *records):
        folder = self.results / group / subject
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / f"{date}.res"
        path.write_bytes(b"".join(records))
        return path

    def run_program(self, *arguments, locale="C.UTF-8"):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["LC_ALL"] = locale
        env["XDG_CACHE_HOME"] = str(self.cache)
        return subprocess.run([PROGRAM, "--data", str(self.data), *arguments], env=env, capture_output=True,
                              text=True, timeout=TIMEOUT)

    def find(self, text, **options):
        done = self.run_program("--find", text, **options)
        self.assertIn(done.returncode, (0, 1), done.stderr)
        return done.stdout.splitlines()

    def test_finds_by_the_first_letters_in_any_case_and_with_yo_as_ye(self):
        # In byte order of the Windows-1251 names: "ё" before "а", capitals before small letters.
        semenov = ["Семёнов\tПётр\tИльич\t5А, 6Б\t3", "Семёнов\tПавел\t\t6Б\t1", "семенова\tОльга\t\t5А\t1"]
        for text in ("сем", "СЕМЕН", "Семён", "  семе  "):
            for locale in ("C.UTF-8", "ru_RU.UTF-8"):
                with self.subTest(text=text, locale=locale):
                    self.assertEqual(self.find(text, locale=locale), semenov)
        self.assertEqual(self.find("семенов п"), semenov[:2])
        self.assertEqual(self.find("семёнов пё и"), semenov[:1])
        self.assertEqual(self.find("семенова"), semenov[2:])

    def test_no_one_found_is_status_one_and_no_output(self):
        done = self.run_program("--find", "Ким")
        self.assertEqual((done.returncode, done.stdout), (1, ""))

    def test_a_wrong_command_line_is_status_two_and_writes_nothing(self):
        for arguments in (["--find", ""], ["--find", "  "], ["--find", "сем", "лишнее"],
                          ["--find", "сем", "--format", "csv"], ["--find", "сем", "--find", "пет"],
                          ["--find", "сем", "--output", "x"]):
            with self.subTest(arguments=arguments):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertTrue(done.stderr.startswith("vedator: "), done.stderr)

    def test_keeps_its_index_in_the_cache_and_writes_nothing_into_the_tree(self):
        before = snapshot(self.data)
        self.find("сем")
        self.find("пет")
        self.assertEqual(snapshot(self.data), before)
        indexes = list((self.cache / "vedator").iterdir())
        self.assertEqual([p.suffix for p in indexes if p.suffix == ".sqlite"], [".sqlite"], indexes)

    def test_every_answer_shows_the_files_as_they_are_now(self):
        self.assertEqual(self.find("пет"), ["Петрова\tАнна\t\t5А\t1"])
        time.sleep(3.2)  # the files are old enough for the index to trust their signatures
        self.assertEqual(self.find("пет"), ["Петрова\tАнна\t\t5А\t1"])
        physics = self.results / "5А" / "Физика" / "1.09.2024.res"
        # Rewritten in place: the same size, the modification time put back.
        times = physics.stat()
        with open(physics, "r+b") as f:
            f.seek(120)
            f.write(record("Петров", "Антон"))
        os.utime(physics, ns=(times.st_atime_ns, times.st_mtime_ns))
        self.assertEqual(self.find("пет"), ["Петров\tАнтон\t\t5А\t1"])
        with open(self.results / "6Б" / "Физика" / "1.09.2024.res", "ab") as f:
            f.write(record("Петрова", "Анна"))
        self.assertEqual(self.find("пет"), ["Петров\tАнтон\t\t5А\t1", "Петрова\tАнна\t\t6Б\t1"])
        physics.unlink()
        self.assertEqual(self.find("пет"), ["Петрова\tАнна\t\t6Б\t1"])
        (self.results / "6Б").rename(self.results / "7Б")
        self.assertEqual(self.find("пет"), ["Петрова\tАнна\t\t7Б\t1"])

    def test_a_damaged_index_gives_the_same_answer(self):
        expected = self.find("сем")
        for index in (self.cache / "vedator").glob("*.sqlite"):
            index.write_bytes(b"garbage" * 1000)
        self.assertEqual(self.find("сем"), expected)
        self.assertEqual(self.find("сем"), expected)

    def test_programs_searching_at_once_all_give_the_whole_answer(self):
        expected = self.find("сем")
        for index in (self.cache / "vedator").glob("*"):
            index.unlink()
        with ThreadPoolExecutor(max_workers=6) as pool:
            answers = list(pool.map(lambda _: self.run_program("--find", "сем"), range(12)))
        for done in answers:
            self.assertEqual((done.returncode, done.stdout.splitlines()), (0, expected), done.stderr)

    def test_a_user_who_may_only_read_the_tree_gets_the_same_answer(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to run the program as another user")
        as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        if subprocess.run([*as_nobody, PROGRAM, "--version"], capture_output=True, timeout=TIMEOUT).returncode != 0:
            self.skipTest("the built program lies where the other user cannot reach it")
        expected = self.find("сем")
        # Readable by everyone, writable by no one but root; the other user's cache is a folder of its own.
        for path in [self.root, *self.root.rglob("*")]:
            path.chmod(0o755 if path.is_dir() else 0o644)
        cache = self.root / "nobody-cache"
        cache.mkdir()
        os.chown(cache, 65534, 65534)
        before = snapshot(self.data)
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
        env.update(LC_ALL="C.UTF-8", XDG_CACHE_HOME=str(cache), HOME=str(cache))
        done = subprocess.run([*as_nobody, PROGRAM, "--data", str(self.data), "--find", "сем"], env=env,
                              capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual((done.returncode, done.stdout.splitlines()), (0, expected), done.stderr)
        self.assertEqual(snapshot(self.data), before)
        self.assertTrue(list((cache / "vedator").glob("*.sqlite")))

    def test_a_name_with_a_tab_or_a_line_break_stays_one_line_of_five_fields(self):
        self.write("5А", "Физика", "3.09.2024", record(b"\xd1\xe5\xec\tX", "\nY".encode()))
        lines = [line.split("\t") for line in self.find("сем")]
        self.assertIn(["Сем\ufffdX", "\ufffdY", "", "5А", "1"], lines)
        self.assertTrue(all(len(fields) == 5 for fields in lines), lines)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
