#!/usr/bin/python3
"""Follows a test as it is taken, from outside: the real program's "Ход тестирования…" window, opened with
Ctrl+Shift+L from the report window, read through the accessibility bus while this script appends records to
the test's file at random moments, some in two writes with a pause between, then removes the file and puts it
back. The table must show exactly the file's whole records in the report window's order, and the figures the
same records.

Run by scripts/e2e-atspi inside a private X display and D-Bus session, with atspi_drive.py's helpers.
"""

import random
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import (KEY_CONTROL, KEY_ESCAPE, KEY_SHIFT, PHYSICS_0914, RESULTS, Atspi, Run,  # noqa: E402
                         chord, descendants, drive, expect, figure, find, key, press, record)

WINDOW = "Ход тестирования: 5А, Физика, 14.09.2026"
ARRIVALS = [("Борисова", "Анна", "Ивановна", 12 * 3600 + i * 60, 20, 10 + i, 2 + i % 4) for i in range(4)] + [
    ("Абрамов", "Лев", "Львович", 12 * 3600 + 300, 20, 20, 5),
    ("", "Безымянный", "", 12 * 3600 + 360, 20, 0, 2),
    ("Яковлев", "Ян", "Янович", 12 * 3600 + 420, 20, 15, 4),
]


def ordered(rows):
    """The report window's order: by the surname's Windows-1251 bytes, equal surnames as in the file."""
    return [row[0] for row in sorted(rows, key=lambda row: row[0].encode("cp1251"))]


def surnames(table):
    """The first column as the bus gives it; nothing while rows come and go between two of its answers."""
    cells = [table.get_accessible_at(row, 0) for row in range(table.get_n_rows())]
    return None if None in cells else [cell.get_name() for cell in cells]


def follow(run):
    report, lists, _ = run.open_report()
    group, subject, date = lists
    group.pick_by_keyboard("5А")
    subject.enter()
    subject.pick_by_keyboard("Физика")
    date.enter()
    date.pick_by_keyboard("14.09.2026")
    chord([KEY_CONTROL, KEY_SHIFT], ord("l"))
    window = run.wait_shown(WINDOW, alone=False)
    table = find(window, Atspi.Role.TABLE, "Результаты")
    expect("rows at opening", lambda: surnames(table), ordered(PHYSICS_0914))
    expect("finished at opening", lambda: figure(window, "Завершили"), "4")

    file = run.app_dir / RESULTS / "5А" / "Физика" / "14.09.2026.res"
    written = list(PHYSICS_0914)
    chance = random.Random(25)
    for row in ARRIVALS:
        time.sleep(chance.uniform(0, 0.4))
        data = record(*row)
        with open(file, "ab", buffering=0) as out:
            if chance.random() < 0.4:
                cut = chance.randrange(1, 120)
                out.write(data[:cut])
                time.sleep(chance.uniform(0.05, 0.4))
                out.write(data[cut:])
            else:
                out.write(data)
        written.append(row)
    expect("rows after the arrivals", lambda: surnames(table), ordered(written))
    expect("finished after the arrivals", lambda: figure(window, "Завершили"), str(len(written)))
    marks = [row[6] for row in written]
    expect("mean mark", lambda: figure(window, "Средняя оценка").replace(",", "."),
           f"{sum(marks) / len(marks):.2f}")
    expect("last result", lambda: figure(window, "Последний результат").split(", ", 1)[-1], "Яковлев Ян")
    # The bar chart is read out as its figures, the highest mark first.
    counts = {mark: marks.count(mark) for mark in marks}
    spoken = "; ".join(f"оценка {mark}: {counts[mark]}" for mark in sorted(counts, reverse=True))
    expect("the bar chart's text", lambda: [acc.get_description() for acc in descendants(window)
                                            if acc.get_name() == "Человек по оценкам"], [spoken])

    saved = file.read_bytes()
    file.unlink()
    expect("rows once the file is removed", lambda: surnames(table), [])
    expect("the line saying so", lambda: "удалён" in figure(window, "Состояние"), True)
    file.write_bytes(saved)
    expect("rows once the file is back", lambda: surnames(table), ordered(written))

    press(run.button(window, "Закрыть"))
    run.wait_hidden(WINDOW)
    key(KEY_ESCAPE)
    run.wait_hidden("Отчёт")
    run.leave()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_live.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
        run = Run(Path(sys.argv[1]).resolve(), Path(work))
        if not drive(run, lambda: follow(run)):
            return 1
    print("e2e-atspi: a test followed as it is taken shows the file's records as they are appended")
    return 0


if __name__ == "__main__":
    sys.exit(main())
