#!/usr/bin/python3
"""The installed program, tried as a teacher and as another user would, through the accessibility bus.

usage: atspi_package.py PROGRAM write-tree DATA        writes the sample tree into DATA (no display needed)
       atspi_package.py PROGRAM member DATA            lists, loads a table, and deletes: the deletions work
       atspi_package.py PROGRAM outsider DATA          lists, loads a table; its deletions fail, nothing lost
       atspi_package.py PROGRAM second-tree [DATA]     --data with a relative folder of its own; DATA untouched

PROGRAM is started as it is (the installed /usr/bin/vedator, say), from a working directory of its own; DATA is
the folder that holds the data directories the program finds beside itself. Run by scripts/e2e-atspi inside a
private X display and D-Bus session (except write-tree), as the user whose rights are tried.
"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import (PHYSICS_0914, PHYSICS_0921, REFERENCE, RESULTS, TIMEOUT, Atspi, Failure,  # noqa: E402
                         Run, drive, drop_down_in_frame, expect, find, press, record, snapshot, stays, wait_for)

SAMPLE = {
    ("5А", "Физика", "14.09.2026"): PHYSICS_0914,
    ("5А", "Физика", "21.09.2026"): PHYSICS_0921,
    ("5Б", "Химия", "02.10.2026"): PHYSICS_0921,
    ("7В", "Алгебра", "03.10.2026"): PHYSICS_0921,
}
SAMPLE_REFERENCE = ("5А", "5Б", "7В")
SECOND = {("9Д", "Физика", "14.09.2026"): PHYSICS_0914}
SURNAMES_0914 = ["Ёлкин", "Абрамов", "Петров", "абрамов"]


def write_tree(data, results, references):
    """Writes into existing or new data directories, as the testing software adds to them."""
    for (group, subject, date), rows in results.items():
        folder = data / RESULTS / group / subject
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{date}.res").write_bytes(b"".join(record(*row) for row in rows))
    (data / REFERENCE).mkdir(parents=True, exist_ok=True)
    for group in references:
        (data / REFERENCE / f"{group}.gro").write_bytes(b"")


class InstalledRun(Run):
    """The program as installed: started by its command, not copied beside a tree."""

    def __init__(self, command, data, work):
        self.command, self.app_dir, self.work = command, data, work
        self.gaps = None
        self.log_path = work / "vedator.log"
        self.proc = None

    def start(self):
        self.desktop = Atspi.get_desktop(0)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(self.command, cwd=self.work, env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app, timeout=20)
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def load_table(self, groups):
        """Lists the groups, picks 5А / Физика / 14.09.2026 (or 9Д's) and reads the table."""
        report, lists, grid = self.open_report()
        group, subject, date = lists
        expect("groups offered", group.items, groups)
        group.pick_by_mouse(groups[0])
        subject.enter()
        expect(f"subjects of {groups[0]}", lambda: "Физика" in subject.items(), True)
        subject.pick_by_keyboard("Физика")
        date.enter()
        date.pick_by_keyboard("14.09.2026")
        expect("surnames of the loaded table", grid.surnames, SURNAMES_0914)
        press(self.button(report, "Закрыть"))
        self.wait_hidden("Отчёт")

    def administration(self):
        press(self.button(self.main_window(), "Администрирование"))
        admin = self.wait_shown("Администрирование")
        frames = {name: find(admin, Atspi.Role.PANEL, name) for name in ("Справочник", "Отчёт")}
        lists = {name: drop_down_in_frame(admin, name) for name in frames}
        buttons = {name: self.button(frame, "Удалить") for name, frame in frames.items()}
        return admin, lists["Справочник"], buttons["Справочник"], lists["Отчёт"], buttons["Отчёт"]

    def close_administration(self, admin):
        press(self.button(admin, "Закрыть"))
        self.wait_hidden("Администрирование")

    def leave(self):
        press(self.button(self.main_window(), "Выход"))
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after 'Выход'") from None
        if code != 0:
            raise Failure(f"the program ended with code {code} after 'Выход'")


def member(run):
    run.load_table(["5А", "5Б", "7В"])
    admin, reference, delete_reference, results, delete_results = run.administration()
    results.pick_by_keyboard("5Б")
    press(delete_results)
    wait_for("the results of 5Б deleted", lambda: not (run.app_dir / RESULTS / "5Б").exists())
    expect("result groups after deleting 5Б", lambda: sorted(results.items()), ["5А", "7В"])
    reference.pick_by_mouse("5А")
    press(delete_reference)
    wait_for("5А.gro deleted", lambda: not (run.app_dir / REFERENCE / "5А.gro").exists())
    expect("reference groups after deleting 5А", lambda: sorted(reference.items()), ["5Б", "7В"])
    run.close_administration(admin)


def outsider(run):
    run.load_table(["5А", "5Б", "7В"])
    admin, reference, delete_reference, results, delete_results = run.administration()
    before = snapshot(run.app_dir)
    for drop_down, delete in ((results, delete_results), (reference, delete_reference)):
        drop_down.pick_by_keyboard("7В")
        press(delete)
        if not stays(lambda: snapshot(run.app_dir), before):
            raise Failure(f"a user outside the group changed the tree through list {drop_down.label!r}")
        # The deletion fails as the program's deletions fail: silently, the window stays as it was.
        if not stays(lambda: run.window("Администрирование") is not None, True):
            raise Failure("the administration window went away after a failed deletion")
        expect(f"list {drop_down.label!r} after the failed deletion", lambda: "7В" in drop_down.items(), True)
    for name in ("Warning", "Information", "Error"):
        window = run.window(name)
        if window is not None and window.get_state_set().contains(Atspi.StateType.SHOWING):
            raise Failure(f"a failed deletion showed a message box {name!r}")
    run.close_administration(admin)


def second_tree(run):
    run.load_table(["9Д"])
    admin, reference, delete_reference, results, delete_results = run.administration()
    results.pick_by_keyboard("9Д")
    press(delete_results)
    wait_for("the results of 9Д deleted from the second tree",
             lambda: not (run.app_dir / RESULTS / "9Д").exists())
    run.close_administration(admin)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, mode = sys.argv[1], sys.argv[2]
    data = Path(sys.argv[3]) if len(sys.argv) > 3 else None
    if mode == "write-tree":
        write_tree(data, SAMPLE, SAMPLE_REFERENCE)
        return 0
    scenarios = {"member": member, "outsider": outsider, "second-tree": second_tree}
    if mode not in scenarios:
        print(f"unknown mode {mode!r}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vedator-package-") as work:
        work = Path(work)
        system_before = snapshot(data) if data is not None else None
        if mode == "second-tree":
            # Relative, from the working directory the program starts in.
            write_tree(work / "second", SECOND, ("9Д",))
            run = InstalledRun([program, "--data", "second"], work / "second", work)
        else:
            run = InstalledRun([program], data, work)

        def scenario():
            scenarios[mode](run)
            run.leave()
            if mode == "second-tree" and system_before is not None and snapshot(data) != system_before:
                raise Failure("a run with --data changed the tree beside the program")

        if not drive(run, scenario, mode):
            return 1
    print(f"ok: {mode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
