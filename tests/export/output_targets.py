#!/usr/bin/python3
"""Runs the built program's --export and --gradebook against hostile output targets: the data tree itself, links,
read-only files, a full disk, signals while writing. Each run in the users' locale and in C.UTF-8.

usage: output_targets.py PATH-TO-VEDATOR
"""

import errno
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

PROGRAM = ""
TIMEOUT = 60
LOCALES = ("ru_RU.UTF-8", "C.UTF-8")
FORMATS = ("csv", "xlsx", "pdf")
INSIDE_NAMESPACE = "VEDATOR_FULL_DISK_NAMESPACE"
MAGIC = {"csv": b"\xef\xbb\xbf", "xlsx": b"PK", "pdf": b"%PDF"}


def record(surname, first="Иван", patronymic="Петрович", time_of_day=45000.5, mark=4):
    def slot(text, size):
        data = text.encode("cp1251")
        return bytes([len(data)]) + data.ljust(size - 1, b"\0")

    return (struct.pack("<d", time_of_day) + slot(surname, 31) + slot(first, 31) + slot(patronymic, 38)
            + struct.pack("<iiB", 10, 7, mark) + b"\0\0\0")


def environment(locale):
    # No runtime folder, as under cron or ssh: Qt would say so on standard error.
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "LANGUAGE")}
    env["LC_ALL"] = locale
    env["LANG"] = locale
    return env


def system_reason(number, locale):
    """strerror's text for errno value `number` in the locale, as the program's C library gives it."""
    return subprocess.run(["/usr/bin/python3", "-c", "import locale, os, sys; locale.setlocale(locale.LC_ALL, '');"
                           f"sys.stdout.buffer.write(os.strerror({number}).encode())"],
                          env=environment(locale), capture_output=True, check=True).stdout.decode()


def snapshot(root):
    """Every entry under root: links as their text, files as their bytes."""
    entries = {}
    for path in sorted(Path(root).rglob("*")):
        key = str(path.relative_to(root))
        if path.is_symlink():
            entries[key] = "-> " + os.readlink(path)
        elif path.is_dir():
            entries[key] = "/"
        else:
            entries[key] = path.read_bytes()
    return entries


class Targets(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="vedator-targets-")
        self.addCleanup(directory.cleanup)
        self.root = Path(directory.name)
        self.data = self.root / "data"
        subject = self.data / "Результаты" / "5А" / "Физика"
        subject.mkdir(parents=True)
        (subject / "12.05.2004.res").write_bytes(record("Петров") + record("Абрамов", mark=5))
        other = self.data / "Результаты" / "5Б" / "Химия"
        other.mkdir(parents=True)
        (other / "1.09.2024.res").write_bytes(record("Сидоров"))
        (self.data / "Справочник").mkdir()
        (self.data / "Справочник" / "5А.gro").write_bytes(b"reference")
        self.out = self.root / "out"
        self.out.mkdir()

    def run_program(self, command, fmt, output, locale="C.UTF-8"):
        names = ["5А", "Физика", "12.05.2004"] if command == "--export" else ["5А", "Физика"]
        return subprocess.run([PROGRAM, "--data", str(self.data), command, *names, "--format", fmt,
                               "--output", str(output)], env=environment(locale), capture_output=True,
                              timeout=TIMEOUT)

    def assertOnlyOurLines(self, stderr, allowed=()):
        for line in stderr.decode().splitlines():
            self.assertTrue(line.startswith(("vedator: ",) + allowed), f"a line not ours: {line!r}")

    def each_run(self):
        for locale in LOCALES:
            for command in ("--export", "--gradebook"):
                for fmt in FORMATS:
                    yield locale, command, fmt

    def test_nothing_inside_the_data_is_written_whatever_path_leads_there(self):
        results = self.data / "Результаты"
        (self.out / "to-own.res").symlink_to(results / "5А" / "Физика" / "12.05.2004.res")
        (self.out / "to-group").symlink_to(Path("..") / "data" / "Результаты" / "5А")
        targets = [
            results / "5А" / "Физика" / "12.05.2004.res",
            results / "5Б" / "Химия" / "1.09.2024.res",
            self.data / "Справочник" / "5А.gro",
            results / "5А" / "Физика",
            results / "5А" / "новый.csv",
            self.out / "to-own.res",
            self.out / "to-group" / "Физика" / "новый.pdf",
        ]
        before = snapshot(self.root)
        for locale, command, fmt in self.each_run():
            for target in targets:
                with self.subTest(locale=locale, command=command, fmt=fmt, target=str(target)):
                    run = self.run_program(command, fmt, target, locale)
                    self.assertEqual(run.returncode, 1, run.stderr.decode())
                    self.assertIn(f"vedator: cannot write '{target}': ", run.stderr.decode())
                    self.assertOnlyOurLines(run.stderr)
                    self.assertEqual(snapshot(self.root), before)

    def test_a_link_is_followed_and_stays_and_a_read_only_file_is_refused(self):
        real = self.out / "real"
        real.mkdir()
        for locale, command, fmt in self.each_run():
            with self.subTest(locale=locale, command=command, fmt=fmt):
                target = real / f"report.{fmt}"
                target.write_bytes(b"earlier")
                link = self.out / f"link.{fmt}"
                link.unlink(missing_ok=True)
                link.symlink_to(Path("real") / f"report.{fmt}")
                run = self.run_program(command, fmt, link, locale)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                self.assertEqual(run.stderr, b"")
                self.assertTrue(link.is_symlink())
                self.assertTrue(target.read_bytes().startswith(MAGIC[fmt]))

                read_only = self.out / f"read-only.{fmt}"
                # The one of the run before is read-only: only root could write over it.
                read_only.unlink(missing_ok=True)
                read_only.write_bytes(b"earlier")
                read_only.chmod(0o444)
                run = self.run_program(command, fmt, read_only, locale)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), f"vedator: cannot write '{read_only}': the file is read-only\n")
                self.assertEqual(read_only.read_bytes(), b"earlier")
                self.assertEqual(sorted(p.name for p in self.out.iterdir() if p.name.startswith(".")), [])

    def test_a_signal_while_writing_ends_with_128_plus_it_and_leaves_the_earlier_file(self):
        # Enough records that the file is written for a while.
        subject = self.data / "Результаты" / "5А" / "Физика"
        (subject / "большой.res").write_bytes(b"".join(record(f"Фамилия{i:06}") for i in range(150000)))
        # The spreadsheet library names its temporary files and unlinks them only once open: they go in a
        # folder of ours, which a signal removes too.
        temporary = self.root / "tmp"
        temporary.mkdir()
        cases = [(number, fmt) for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT) for fmt in ("xlsx", "pdf")]
        for index, (number, fmt) in enumerate(cases):
            locale = LOCALES[index % len(LOCALES)]
            with self.subTest(signal=number.name, fmt=fmt, locale=locale):
                for entry in self.out.iterdir():
                    entry.unlink()
                output = self.out / f"sig.{fmt}"
                output.write_bytes(b"earlier")
                process = subprocess.Popen(
                    [PROGRAM, "--data", str(self.data), "--export", "5А", "Физика", "большой", "--format", fmt,
                     "--output", str(output)], env={**environment(locale), "TMPDIR": str(temporary)},
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    self.assertTrue(self.wait_until_writing(process.pid), "the export never began to write")
                    process.send_signal(number)
                    stdout, stderr = process.communicate(timeout=TIMEOUT)
                finally:
                    process.kill()
                    process.wait()
                self.assertEqual(process.returncode, 128 + number, stderr.decode())
                self.assertOnlyOurLines(stderr)
                self.assertEqual(sorted(p.name for p in self.out.iterdir()), [output.name])
                self.assertEqual(output.read_bytes(), b"earlier")
                # Qt makes a runtime folder there when XDG_RUNTIME_DIR is unset, to stay.
                self.assertEqual(sorted(p.name for p in temporary.iterdir() if not p.name.startswith("runtime-")), [])

    def wait_until_writing(self, pid):
        """Whether the process came to hold a file of the output folder open (named or not)."""
        deadline = time.monotonic() + TIMEOUT
        folder = str(self.out)
        while time.monotonic() < deadline:
            try:
                descriptors = os.listdir(f"/proc/{pid}/fd")
            except OSError:
                return False  # it has ended
            links = []
            for fd in descriptors:
                try:
                    links.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
                except OSError:
                    pass  # closed meanwhile
            if any(link.startswith(folder + "/") for link in links):
                return True
            time.sleep(0.002)
        return False

    @unittest.skipUnless(os.geteuid() == 0, "mounting a small file system for a full disk needs root")
    def test_a_full_disk_fails_with_the_systems_reason_or_writes_the_whole_file(self):
        # Run again in a mount namespace of its own: its small disk goes with it, however the run ends.
        if os.environ.get(INSIDE_NAMESPACE) != "1":
            name = f"{type(self).__name__}.{self._testMethodName}"
            run = subprocess.run(["unshare", "--mount", "--propagation", "private", "/usr/bin/python3", __file__,
                                  PROGRAM, name], env={**os.environ, INSIDE_NAMESPACE: "1"},
                                 capture_output=True, timeout=240)
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            return
        references = {}
        for locale, command, fmt in self.each_run():
            reference = self.root / f"reference-{locale}{command}.{fmt}"
            run = self.run_program(command, fmt, reference, locale)
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            references[locale, command, fmt] = reference
        disk = self.root / "disk"
        disk.mkdir()
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "vedator-full-disk", str(disk)],
                       check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", str(disk)], check=False)
        outcomes = set()
        for free in (0, 4096, 8192, 16384, 65536):
            for locale, command, fmt in self.each_run():
                with self.subTest(free=free, locale=locale, command=command, fmt=fmt):
                    for entry in disk.iterdir():
                        entry.unlink()
                    output = disk / f"out.{fmt}"
                    output.write_bytes(b"earlier")
                    filler = disk / "filler"
                    stat = os.statvfs(disk)
                    with open(filler, "wb") as f:
                        f.write(b"\0" * (stat.f_bavail * stat.f_frsize - free))
                    run = self.run_program(command, fmt, output, locale)
                    self.assertEqual(sorted(p.name for p in disk.iterdir()), ["filler", "out." + fmt])
                    # The spreadsheet library tells its own failures on standard error.
                    self.assertOnlyOurLines(run.stderr, allowed=("[ERROR]",))
                    if run.returncode == 0:
                        outcomes.add("written")
                        self.assertWhole(fmt, output, references[locale, command, fmt])
                    else:
                        outcomes.add("failed")
                        self.assertEqual(run.returncode, 1)
                        reason = system_reason(errno.ENOSPC, locale)
                        self.assertIn(f"vedator: cannot write '{output}': {reason}\n", run.stderr.decode())
                        self.assertEqual(output.read_bytes(), b"earlier")
        self.assertEqual(outcomes, {"written", "failed"})

    def assertWhole(self, fmt, output, reference):
        if fmt == "csv":
            self.assertEqual(output.read_bytes(), reference.read_bytes())
        elif fmt == "xlsx":
            def parts(path):
                with zipfile.ZipFile(path) as book:
                    return {name: book.read(name) for name in book.namelist() if name != "docProps/core.xml"}
            self.assertEqual(parts(output), parts(reference))
        else:
            def text(path):
                return subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                                      check=True).stdout
            self.assertEqual(text(output), text(reference))

    def test_both_commands_read_the_format_alike(self):
        for command in ("--export", "--gradebook"):
            for fmt, magic in (("CSV", MAGIC["csv"]), ("Xlsx", MAGIC["xlsx"]), ("pdF", MAGIC["pdf"])):
                with self.subTest(command=command, fmt=fmt):
                    output = self.out / f"case.{fmt}"
                    run = self.run_program(command, fmt, output)
                    self.assertEqual(run.returncode, 0, run.stderr.decode())
                    self.assertTrue(output.read_bytes().startswith(magic))
            with self.subTest(command=command, fmt="doc"):
                run = self.run_program(command, "doc", self.out / "x.doc")
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stderr.decode(),
                                 "vedator: --format 'doc' is none of csv, xlsx, pdf (see vedator --help)\n")
            with self.subTest(command=command, output="in a missing folder"):
                missing = self.out / "no such folder" / "x.csv"
                run = self.run_program(command, "csv", missing)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(),
                                 f"vedator: cannot write '{missing}': No such file or directory\n")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
