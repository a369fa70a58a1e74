#!/usr/bin/python3
"""Ends the real program by signal, as a logout (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) do,
with its main window, the report window, the administration window or a message box open.

Run by scripts/e2e-atspi inside a private X display and D-Bus session, with atspi_drive.py's helpers. The program
must close its windows and end with status 128 + the signal's number (a program killed by the signal has none),
leaving its data tree as it was.
"""

import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import TIMEOUT, Failure, Run, drive, press, snapshot  # noqa: E402


def main_window_only(run):
    run.main_window()


def report_open(run):
    run.open_report()


def administration_open(run):
    press(run.button(run.main_window(), "Администрирование"))
    run.wait_shown("Администрирование")


def message_over_report(run):
    report, _, _ = run.open_report()
    press(run.button(report, "Печать"))
    run.wait_shown("Information", alone=False)


CASES = [
    (signal.SIGTERM, main_window_only),
    (signal.SIGHUP, report_open),
    (signal.SIGINT, administration_open),
    (signal.SIGTERM, message_over_report),
    (signal.SIGTERM, administration_open),
]


def ends_cleanly(run, signum, reach):
    reach(run)
    before = snapshot(run.app_dir)
    run.proc.send_signal(signum)
    try:
        code = run.proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {TIMEOUT:.0f} s after {signum.name}") from None
    if code != 128 + signum:
        raise Failure(f"the program ended with code {code} after {signum.name}, not {128 + signum}")
    run.log.flush()
    said = run.log_path.read_text(errors="replace")
    if "did not close" in said:
        raise Failure(f"on {signum.name} a window was left open: {said.strip()}")
    if snapshot(run.app_dir) != before:
        raise Failure(f"the data tree changed on {signum.name}")


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_signals.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    binary = Path(sys.argv[1]).resolve()
    for signum, reach in CASES:
        what = f"{signum.name} with {reach.__name__}"
        with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
            run = Run(binary, Path(work))
            if not drive(run, lambda: ends_cleanly(run, signum, reach), what):
                return 1
            print(f"ok: {what}", flush=True)
    print("e2e-atspi: the program ends cleanly on SIGTERM, SIGHUP and SIGINT")
    return 0


if __name__ == "__main__":
    sys.exit(main())
