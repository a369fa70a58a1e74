#!/usr/bin/python3
"""Runs the built program with command lines and checks its exit status and what it prints.

usage: command_line.py PATH-TO-VEDATOR VERSION

Every run has no display: what ends at once must not need one. A command line that starts the windows runs on
the offscreen platform and is ended by SIGTERM once the program catches it.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

PROGRAM = ""
VERSION = ""
TIMEOUT = 20


def environment():
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["LC_ALL"] = "C.UTF-8"
    return env


def catches_sigterm(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    caught = int(re.search(r"^SigCgt:\s*([0-9a-f]+)$", status, re.M).group(1), 16)
    return caught & (1 << (signal.SIGTERM - 1))


class Tree:
    """A data folder, a file beside it, and a working directory to start the program from."""

    def __init__(self, root):
        self.root = root
        self.data = root / "data"
        for name in ("Результаты", "Справочник"):
            (self.data / name).mkdir(parents=True)
        self.file = root / "plain-file"
        self.file.write_text("")
        self.cwd = root / "cwd"
        self.cwd.mkdir()
        (self.cwd / "here").mkdir()


class CommandLine(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="vedator-cli-")
        self.tree = Tree(Path(self._dir.name))

    def tearDown(self):
        self._dir.cleanup()

    def run_program(self, args):
        return subprocess.run([PROGRAM, *args], cwd=self.tree.cwd, env=environment(), capture_output=True,
                              text=True, timeout=TIMEOUT)

    def test_ends_at_once(self):
        t = self.tree
        help_text = re.compile(r"\AUsage: vedator \[options\]\n(.|\n)*--data <DIR>(.|\n)*working directory")
        version = re.compile(rf"\Avedator {re.escape(VERSION)}\n\Z")
        # (arguments, status, stdout, one line on stderr matching)
        cases = [
            (["--help"], 0, help_text, None),
            (["-h"], 0, help_text, None),
            (["--version"], 0, version, None),
            (["-v"], 0, version, None),
            # Qt's own options are taken beside ours.
            (["-platform", "xcb", "-display", ":77", "--help"], 0, help_text, None),
            (["-style=fusion", "-reverse", "--version"], 0, version, None),
            (["--data"], 2, None, r"missing value after '--data'"),
            # The program's own options keep their mistakes beside arguments it ignores.
            (["-x", "notes.txt", "--data"], 2, None, r"missing value after '--data'"),
            (["--data", str(t.root / "missing")], 2, None, r"--data: '.*/missing' is not a directory"),
            (["--data", str(t.file)], 2, None, r"--data: '.*/plain-file' is not a directory"),
            (["--data", ""], 2, None, r"--data: '' is not a directory"),
            (["--data", str(t.data), "--data", str(t.data)], 2, None, r"--data given more than once"),
            # A bad option is reported even beside one that would start the windows.
            (["-platform", "offscreen", "--data", "nowhere"], 2, None, r"'nowhere' is not a directory"),
        ]
        for args, status, stdout, stderr in cases:
            with self.subTest(args=args):
                result = self.run_program(args)
                self.assertEqual(result.returncode, status, result.stderr)
                if stdout is None:
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertRegex(result.stdout, stdout)
                if stderr is None:
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertRegex(result.stderr, rf"\Avedator: [^\n]*\n\Z")
                    self.assertRegex(result.stderr.lower(), stderr)

    def test_starts_the_windows(self):
        # Ended by SIGTERM, the program closes its windows and reports the signal in its status. Arguments it
        # does not take, as a launcher or a file manager may pass, are named as ignored on standard error.
        # (arguments, standard error)
        cases = [
            (["-platform", "offscreen"], ""),
            (["-platform", "offscreen", "--data", str(self.tree.data)], ""),
            (["--data=here", "-platform", "offscreen", "-reverse"], ""),
            (["-platform", "offscreen", "notes.txt"], "vedator: ignored: 'notes.txt'\n"),
            (["-x", "-platform", "offscreen"], "vedator: ignored: '-x'\n"),
            (["--bogus=1", "-platform", "offscreen", "--data", str(self.tree.data), "5А", "--", "-y"],
             "vedator: ignored: '--bogus=1' '5А' '-y'\n"),
        ]
        for args, ignored in cases:
            with self.subTest(args=args):
                proc = subprocess.Popen([PROGRAM, *args], cwd=self.tree.cwd, env=environment(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    deadline = time.monotonic() + TIMEOUT
                    while proc.poll() is None and not catches_sigterm(proc.pid):
                        self.assertLess(time.monotonic(), deadline, "the program never caught SIGTERM")
                        time.sleep(0.02)
                    self.assertIsNone(proc.poll(), "the program ended by itself")
                    proc.send_signal(signal.SIGTERM)
                    stdout, stderr = proc.communicate(timeout=TIMEOUT)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.communicate()
                self.assertEqual(proc.returncode, 128 + signal.SIGTERM, stderr)
                self.assertEqual(stdout, "")
                # Qt may add lines of its own (an unset runtime folder, say).
                ours = "".join(line for line in stderr.splitlines(True) if line.startswith("vedator:"))
                self.assertEqual(ours, ignored)


if __name__ == "__main__":
    PROGRAM, VERSION = str(Path(sys.argv[1]).resolve()), sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
