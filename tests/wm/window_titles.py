"""The windows' titles as window lists and tools read them, whatever locale the program was started in:
the old-style WM_NAME as well as _NET_WM_NAME.

    window_titles.py PATH-TO-VEDATOR

Runs under tests/wm/run-under-wm, which provides the display and the window manager.
"""

import os
import subprocess
import sys
import tempfile
import unittest

from window_placement import find_window, key, run, skip_without_tools, wait_gone

PROGRAM = None
LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_TIME")


class WindowTitles(unittest.TestCase):
    def test_titles_are_found_by_name_from_a_utf8_locale(self):
        cases = {
            "LANG and LC_ALL unset": {},
            "LC_ALL=C": {"LC_ALL": "C"},
            "LANG=C": {"LANG": "C"},
            "LANG=C.UTF-8": {"LANG": "C.UTF-8"},
        }
        for name, locale in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as data:
                env = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
                env.update(locale)
                program = subprocess.Popen([PROGRAM, "--data", data], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                try:
                    main = find_window("Ведатор")  # xdotool matches WM_NAME
                    self.assertIn('"Ведатор"', run("xprop", "-id", str(main), "WM_NAME"))
                    key(main, "Return")
                    report = find_window("Отчёт")
                    self.assertIn('"Отчёт"', run("xprop", "-id", str(report), "WM_NAME"))
                    key(report, "Escape")
                    wait_gone(report)
                finally:
                    program.terminate()
                    program.wait(timeout=10)


if __name__ == "__main__":
    skip_without_tools()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
