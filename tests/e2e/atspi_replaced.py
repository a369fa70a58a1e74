#!/usr/bin/python3
"""Replaces the real program's file while it runs, the way a package upgrade does (cp vedator vedator.new &&
mv vedator.new vedator), with one tree beside the program and another in its working directory holding groups of
the same names; then lists and deletes through the report and administration windows. Only the tree beside the
program may be shown and changed.

Run by scripts/e2e-atspi inside a private X display and D-Bus session, with atspi_drive.py's helpers.
"""

import os
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import (KEY_ESCAPE, REFERENCE, RESULTS, Failure, Run, drive, drop_down_in_frame,  # noqa: E402
                         expect, find, key, press, snapshot, wait_for, Atspi)


def write_other_tree(folder):
    for group in ("5А", "9Д"):
        subject = folder / RESULTS / group / "Физика"
        subject.mkdir(parents=True)
        (subject / "01.09.2026.res").write_bytes(b"\0" * 120)
    (folder / REFERENCE).mkdir()
    for name in ("5А.gro", "9Д.gro"):
        (folder / REFERENCE / name).write_bytes(b"")


def working_directory_tree(folder):
    return sorted(str(p.relative_to(folder)) for top in (RESULTS, REFERENCE) for p in (folder / top).rglob("*"))


def replaced_while_running(run):
    work = run.app_dir.parent
    write_other_tree(work)
    elsewhere = working_directory_tree(work)
    run.main_window()
    program = run.app_dir / "vedator"
    shutil.copy2(program, run.app_dir / "vedator.new")
    os.rename(run.app_dir / "vedator.new", program)

    _, lists, _ = run.open_report()
    expect("groups offered after the replacement", lists[0].items, ["5А", "5Б", "7В"])
    key(KEY_ESCAPE)
    run.wait_hidden("Отчёт")

    press(run.button(run.main_window(), "Администрирование"))
    admin = run.wait_shown("Администрирование")
    reference, results = drop_down_in_frame(admin, "Справочник"), drop_down_in_frame(admin, "Отчёт")
    expect("reference groups offered", lambda: sorted(reference.items()), ["5А", "5Б", "7В"])
    expect("result groups offered", lambda: sorted(results.items()), ["5А", "5Б", "7В"])
    beside = snapshot(run.app_dir)

    reference.pick_by_mouse("5А")
    press(run.button(find(admin, Atspi.Role.PANEL, "Справочник"), "Удалить"))
    wait_for("5А.gro deleted beside the program", lambda: not (run.app_dir / REFERENCE / "5А.gro").exists())
    results.pick_by_mouse("5А")
    press(run.button(find(admin, Atspi.Role.PANEL, "Отчёт"), "Удалить"))
    wait_for("results of 5А deleted beside the program", lambda: not (run.app_dir / RESULTS / "5А").exists())
    gone = [p for p in beside if p == f"{REFERENCE}/5А.gro" or p.startswith(f"{RESULTS}/5А")]
    if snapshot(run.app_dir) != [p for p in beside if p not in gone]:
        raise Failure("deleting 5А changed more than 5А beside the program")
    if working_directory_tree(work) != elsewhere:
        raise Failure("the working directory's tree changed")
    press(run.button(admin, "Закрыть"))
    run.wait_hidden("Администрирование")
    run.leave()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_replaced.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
        run = Run(Path(sys.argv[1]).resolve(), Path(work))
        if not drive(run, lambda: replaced_while_running(run)):
            return 1
    print("e2e-atspi: a program replaced on disk while it runs keeps to the tree beside where it started")
    return 0


if __name__ == "__main__":
    sys.exit(main())
