#!/usr/bin/python3
"""Searches the archive and opens a pupil's card, from outside: the real program's "Найти ученика…" (Ctrl+F in
the report window) typed into through the accessibility bus, the list read as it narrows, Enter opening the card,
whose table, means and chart are read the way a screen reader reads them.

Run by scripts/e2e-atspi inside a private X display and D-Bus session, with atspi_drive.py's helpers.
"""

import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import (KEY_CONTROL, KEY_ESCAPE, Atspi, Grid, Run, chord, descendants, drive, expect,  # noqa: E402
                         find, key, press, states, wait_for)

KEY_RETURN = 0xFF0D
CARD = "Карточка ученика: Абрамов Олег Петрович"


def type_text(text):
    """Each character as its Unicode keysym, Cyrillic included. The bus maps each such keysym onto a spare key
    code for the moment of its press: a character typed before the last one arrived would take its key."""
    for char in text:
        key(0x1000000 + ord(char) if ord(char) > 0xFF else ord(char))
        time.sleep(0.15)


def search_and_card(run):
    report, _, _ = run.open_report()
    chord([KEY_CONTROL], ord("f"))
    dialog = run.wait_shown("Найти ученика", alone=False)
    found = Grid(find(dialog, Atspi.Role.TABLE, "Найденные ученики"))
    edit = find(dialog, Atspi.Role.TEXT, "Фамилия")
    type_text("АБ")
    expect("the text typed", lambda: edit.get_text(0, -1), "АБ")
    # In any case, and in byte order of the names: capitals first.
    expect("people found by the first letters", lambda: [row[:5] for row in found.rows()],
           [["Абрамов", "Олег", "Петрович", "5А", "1"], ["абрамов", "Иван", "Сергеевич", "5А", "1"]])
    type_text("рамов о")
    expect("the text typed", lambda: edit.get_text(0, -1), "АБрамов о")
    expect("narrowed by the first name", lambda: [row[0:2] for row in found.rows()], [["Абрамов", "Олег"]])
    key(KEY_RETURN)
    card = run.wait_shown(CARD, alone=False)
    table = Grid(find(card, Atspi.Role.TABLE, "Карточка ученика"))
    expect("the card's columns", table.headers,
           ["Предмет", "Группа", "Дата", "Оценка", "Верных", "Вопросов", "Время"])
    expect("the card's rows", lambda: [row[:6] for row in table.rows()],
           [["Физика", "5А", "14.09.2026", "4", "20", "25"], ["Физика", "", "средняя", "4.00", "", ""],
            ["Все предметы", "", "средняя", "4.00", "", ""]])
    means = Grid(find(card, Atspi.Role.TABLE, "Средняя оценка по предметам"))
    expect("the means", means.rows, [["Физика", "1", "4.00"], ["Все предметы", "1", "4.00"]])
    expect("the chart's text", lambda: [acc.get_description() for acc in descendants(card)
                                        if acc.get_name() == "Диаграмма: оценки по датам"],
           ["Физика: 14.09.2026 — 4"])
    press(run.button(card, "Закрыть"))
    run.wait_hidden(CARD)
    # A key reaches a window only once the window manager has given it back the focus.
    wait_for("the search dialog active again", lambda: states(dialog).contains(Atspi.StateType.ACTIVE))
    key(KEY_ESCAPE)
    run.wait_hidden("Найти ученика")
    wait_for("the report window active again", lambda: states(report).contains(Atspi.StateType.ACTIVE))
    key(KEY_ESCAPE)
    run.wait_hidden("Отчёт")
    run.leave()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_pupils.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
        run = Run(Path(sys.argv[1]).resolve(), Path(work))
        if not drive(run, lambda: search_and_card(run)):
            return 1
    print("e2e-atspi: the search lists as typed and opens the pupil's card, read as a screen reader reads it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
