#!/usr/bin/python3
"""Drives the built vedator from outside, through the accessibility bus, as a tester at the desktop would.

Run by scripts/e2e-atspi inside a private X display and D-Bus session. Writes its own data tree beside a
copy of the program, finds windows and controls by role and accessible name, presses buttons through their
actions, picks list items with the mouse and the keyboard, and reads the grid through the Table interface.

Exits 0 when every check holds, 1 on the first failure, 77 when the machine lacks what it needs. What the
program does not offer through the bus is printed as "gap:" lines; VEDATOR_E2E_STRICT=1 makes them fail.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

SKIP = 77

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(f"e2e-atspi: skipped: no AT-SPI bindings for Python ({error})")
    sys.exit(SKIP)

# Its successor, Action.get_name, is not in the bindings of AT-SPI 2.46.
warnings.filterwarnings("ignore", message=".*get_action_name is deprecated")

TIMEOUT = 10.0
# How long the program gets to react before "nothing happened" is believed.
SETTLE = 1.0

KEY_RETURN, KEY_ESCAPE, KEY_HOME, KEY_DOWN = 0xFF0D, 0xFF1B, 0xFF50, 0xFF54

RESULTS, REFERENCE = "Результаты", "Справочник"


class Failure(Exception):
    pass


# --- the data tree --------------------------------------------------------------------------------------


def cp_field(text, chars):
    data = text.encode("cp1251")
    return bytes([len(data)]) + data.ljust(chars, b"\0")


def record(surname, first, patronymic, seconds, questions, correct, mark):
    """One 120-byte result record; the test ran on some day at `seconds` past midnight."""
    test_time = 46000 + seconds / 86400
    data = (struct.pack("<d", test_time) + cp_field(surname, 30) + cp_field(first, 30)
            + cp_field(patronymic, 37) + struct.pack("<iiB", questions, correct, mark))
    return data.ljust(120, b"\0")


# Stored out of order; byte order of Windows-1251 puts "Ё" before "А" and small letters after capitals.
PHYSICS_0914 = [
    ("Петров", "Пётр", "Ильич", 9 * 3600 + 30 * 60 + 15, 20, 17, 5),
    ("абрамов", "Иван", "Сергеевич", 10 * 3600, 20, 9, 3),
    ("Абрамов", "Олег", "Петрович", 11 * 3600 + 5, 25, 20, 4),
    ("Ёлкин", "Савва", "Ильич", 8 * 3600 + 59 * 60 + 59, 30, 30, 255),
]
PHYSICS_0921 = [("Сидоров", "Антон", "Павлович", 13 * 3600, 10, 5, 3)]


def write_tree(app_dir):
    def results(group, subject, date, rows):
        folder = app_dir / RESULTS / group / subject
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{date}.res").write_bytes(b"".join(record(*row) for row in rows))

    results("5А", "Физика", "14.09.2026", PHYSICS_0914)
    results("5А", "Физика", "21.09.2026", PHYSICS_0921)
    results("5А", "История", "01.10.2026", PHYSICS_0921)
    results("5Б", "Химия", "02.10.2026", PHYSICS_0921)
    results("5Б", "Химия", "09.10.2026", PHYSICS_0921)
    results("7В", "Алгебра", "03.10.2026", PHYSICS_0921)
    (app_dir / REFERENCE).mkdir()
    for name in ("5А.gro", "5Б.gro", "7В.gro", "8Г.GRO"):
        (app_dir / REFERENCE / name).write_bytes(b"")


def snapshot(app_dir):
    return sorted(str(p.relative_to(app_dir)) for p in app_dir.rglob("*") if p.name != "vedator")


# --- talking to the bus ---------------------------------------------------------------------------------


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it gives something true; returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        pump()
        try:
            last = probe()
        except GLib.Error as error:  # an object that went away or is not there yet
            last = error
        if last and not isinstance(last, GLib.Error):
            return last
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what} (last seen: {last!r})")
        time.sleep(0.05)


def expect(what, getter, expected, timeout=TIMEOUT):
    seen = []

    def probe():
        seen[:] = [getter()]
        return seen[0] == expected

    try:
        wait_for(what, probe, timeout)
    except Failure:
        raise Failure(f"{what}: expected {expected!r}, got {seen[0] if seen else None!r}") from None


def stays(getter, expected):
    """True when getter() still gives expected after the program had its chance to react."""
    deadline = time.monotonic() + SETTLE
    while time.monotonic() < deadline:
        pump()
        if getter() != expected:
            return False
        time.sleep(0.05)
    return True


def children(acc):
    return [c for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count())) if c is not None]


def descendants(acc):
    for child in children(acc):
        yield child
        yield from descendants(child)


def states(acc):
    return acc.get_state_set()


def showing(acc):
    return states(acc).contains(Atspi.StateType.SHOWING)


def find(root, role, name=None):
    for acc in descendants(root):
        if acc.get_role() == role and (name is None or acc.get_name() == name):
            return acc
    raise Failure(f"no {role.value_nick} named {name!r} under {root.get_name()!r}")


def do_action(acc, action):
    names = [acc.get_action_name(i) for i in range(acc.get_n_actions())]
    if action not in names:
        raise Failure(f"{acc.get_role_name()} {acc.get_name()!r} has no action {action!r} (has {names})")
    acc.do_action(names.index(action))


def press(button):
    # The action only pushes the button down; it comes up and clicks 100 ms later, on a timer.
    do_action(button, "Press")
    wait_for(f"button {button.get_name()!r} clicked",
             lambda: not states(button).contains(Atspi.StateType.PRESSED))


def extents(acc):
    return acc.get_extents(Atspi.CoordType.SCREEN)


def click(acc):
    box = extents(acc)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


class TextEvents:
    """Text inserted anywhere in the program, as the bus announces it."""

    def __init__(self):
        self.inserted = []
        self._listener = Atspi.EventListener.new(lambda event: self.inserted.append(event.any_data))
        self._listener.register("object:text-changed:insert")

    def clear(self):
        pump()
        self.inserted.clear()


# --- the program's controls -----------------------------------------------------------------------------


class Gaps:
    def __init__(self):
        self.found = []

    def note(self, text):
        if text not in self.found:
            self.found.append(text)
            print(f"gap: {text}", flush=True)


class DropDown:
    """A drop-down list: the combo box, its popup list and its line edit."""

    def __init__(self, combo, label):
        self.combo, self.label = combo, label
        self.popup = next(c for c in children(combo) if c.get_role() == Atspi.Role.LIST)
        self.edit = next(c for c in children(combo) if c.get_role() == Atspi.Role.TEXT)

    def text(self):
        return self.edit.get_text(0, -1)

    def items(self):
        return [item.get_name() for item in children(self.popup)]

    def item(self, name):
        for item in children(self.popup):
            if item.get_name() == name:
                return item
        raise Failure(f"list {self.label!r} has no item {name!r} (has {self.items()})")

    def enter(self):
        # The combo box has no focus action of its own; its line edit does.
        if not self.edit.grab_focus():
            raise Failure(f"list {self.label!r}: its line edit refused the focus")
        wait_for(f"focus in list {self.label!r}", lambda: states(self.edit).contains(Atspi.StateType.FOCUSED))

    def open_popup(self):
        do_action(self.combo, "ShowMenu")
        wait_for(f"popup of list {self.label!r}", lambda: showing(self.popup) and extents(self.popup).height > 0)

    def wait_popup_closed(self):
        # The pick is told before the popup is seen gone.
        wait_for(f"popup of list {self.label!r} closed", lambda: not showing(self.popup))

    def pick_by_mouse(self, name):
        # A click on the arrow takes the focus and drops the list down.
        box = extents(self.combo)
        Atspi.generate_mouse_event(box.x + box.width - 8, box.y + box.height // 2, "b1c")
        wait_for(f"popup of list {self.label!r}", lambda: showing(self.popup) and extents(self.popup).height > 0)
        item = self.item(name)
        wait_for(f"item {name!r} on screen", lambda: extents(item).height > 0 and extents(item).y > 0)
        click(item)
        self.wait_popup_closed()
        expect(f"text of list {self.label!r} after clicking {name!r}", self.text, name)

    def pick_by_keyboard(self, name):
        items = self.items()
        if name not in items:
            raise Failure(f"list {self.label!r} has no item {name!r} (has {items})")
        index = items.index(name)
        self.enter()
        self.open_popup()
        key(KEY_HOME)
        for _ in range(index):
            key(KEY_DOWN)
        key(KEY_RETURN)
        self.wait_popup_closed()
        expect(f"text of list {self.label!r} after picking {name!r} by keyboard", self.text, name)

    def type_at_end(self, chars):
        self.edit.set_caret_offset(self.edit.get_character_count())
        for char in chars:
            key(ord(char))


def set_text(drop_down, text):
    if not drop_down.edit.set_text_contents(text):
        raise Failure(f"list {drop_down.label!r} refused EditableText.SetTextContents")


def labelled_by(combo):
    for relation in combo.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            return [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return []


def drop_down_under_label(window, label_text, gaps):
    """The list a label names: by accessible name, by a labelled-by relation, or else by standing under it."""
    combos = [a for a in descendants(window) if a.get_role() == Atspi.Role.COMBO_BOX]
    for combo in combos:
        if combo.get_name() == label_text or label_text in labelled_by(combo):
            return DropDown(combo, label_text)
    gaps.note(f"window {window.get_name()!r}: the list under label {label_text!r} has no accessible name "
              f"and no labelled-by relation (name {combos[0].get_name()!r} seen); found by its position")
    label = extents(find(window, Atspi.Role.LABEL, label_text))
    for combo in combos:
        box = extents(combo)
        if abs(box.x - label.x) <= 2 and label.y < box.y <= label.y + 40:
            return DropDown(combo, label_text)
    raise Failure(f"no list under label {label_text!r}")


def drop_down_in_frame(window, frame_title):
    frame = find(window, Atspi.Role.PANEL, frame_title)
    return DropDown(find(frame, Atspi.Role.COMBO_BOX), frame_title)


class Grid:
    def __init__(self, table):
        self.table = table

    def headers(self):
        return [self.table.get_column_header(c).get_name() for c in range(self.table.get_n_columns())]

    def rows(self):
        return [[self.table.get_accessible_at(r, c).get_name() for c in range(self.table.get_n_columns())]
                for r in range(self.table.get_n_rows())]

    def surnames(self):
        return [row[0] for row in self.rows()]


# --- the result grid's context menu and what it opens ---------------------------------------------------

KEY_MENU, KEY_F10, KEY_END = 0xFF67, 0xFFC7, 0xFF57
# Modifier masks, held through the registry's modifier lock.
KEY_SHIFT, KEY_CONTROL = 1 << 0, 1 << 2
GRID_MENU_ITEMS = ["Копировать", "Сохранить как…", "Предварительный просмотр…", "Статистика…"]
# Enabled by the group and subject lists, not by the table.
GRADEBOOK_ITEM = "Сводная ведомость…"
# Enabled by the three lists, not by the table.
LIVE_ITEM = "Ход тестирования…"
# The search is open whatever the table holds; the card is of the table's current row.
FIND_ITEM = "Найти ученика…"
CARD_ITEM = "Карточка ученика…"
# Enabled by the subject list.
COMPARISON_ITEM = "Сравнение классов…"


def chord(modifiers, keysym):
    """Keys pressed together, as a user holds a modifier."""
    mask = 0
    for modifier in modifiers:
        mask |= modifier
    Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        key(keysym)
    finally:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


class PopupMenus:
    """Popup menus as the bus announces their showing: they are no children of the application."""

    def __init__(self):
        self.seen = []
        self._listener = Atspi.EventListener.new(self._note)
        self._listener.register("object:state-changed:showing")

    def _note(self, event):
        try:
            if event.detail1 and event.source.get_role() in (Atspi.Role.POPUP_MENU, Atspi.Role.MENU):
                self.seen.append(event.source)
        except GLib.Error:
            pass  # gone before it could be asked

    def shown(self):
        pump()
        for menu in reversed(self.seen):
            try:
                if showing(menu):
                    return menu
            except GLib.Error:
                continue
        return None


def menu_items(menu):
    return [(item.get_name(), states(item).contains(Atspi.StateType.ENABLED))
            for item in children(menu) if item.get_role() == Atspi.Role.MENU_ITEM]


def figure(window, caption):
    """A labelled figure of a dialog: the label named by its caption, its value as its description."""
    for acc in descendants(window):
        if acc.get_role() == Atspi.Role.LABEL and acc.get_name() == caption and acc.get_description():
            return acc.get_description()
    raise Failure(f"window {window.get_name()!r} shows no figure {caption!r}")


# --- the run --------------------------------------------------------------------------------------------


class Run:
    # The program's locale; the locale-dependent texts are checked in C.UTF-8 unless a driver says otherwise.
    LOCALE = "C.UTF-8"

    def __init__(self, binary, work):
        self.app_dir = work / "app"
        self.app_dir.mkdir()
        shutil.copy2(binary, self.app_dir / "vedator")
        # The modules the program loads on first use lie beside it.
        for module in Path(binary).parent.glob("vedator-*.so"):
            shutil.copy2(module, self.app_dir / module.name)
        write_tree(self.app_dir)
        self.gaps = Gaps()
        self.log_path = work / "vedator.log"
        self.proc = None

    def start(self):
        # Starts the accessibility bus before the program, so the program finds it at once.
        self.desktop = Atspi.get_desktop(0)
        self.events = TextEvents()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL=self.LOCALE)
        env.pop("QT_QPA_PLATFORM", None)
        self.log = open(self.log_path, "wb")
        # Started from elsewhere: the program finds its data beside itself, not in the working directory.
        self.proc = subprocess.Popen([str(self.app_dir / "vedator")], cwd=self.app_dir.parent, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app, timeout=20)
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def _find_app(self):
        if self.proc.poll() is not None:
            raise Failure(f"the program ended at start with code {self.proc.returncode}")
        self.desktop.clear_cache()
        for app in children(self.desktop):
            if app.get_process_id() == self.proc.pid:
                return app
        return None

    def window(self, name):
        # A window joins the bus only once it has been shown.
        return next((acc for acc in children(self.app) if acc.get_name() == name), None)

    def wait_shown(self, name, alone=True):
        def shown():
            window = self.window(name)
            return window if window is not None and showing(window) else None

        window = wait_for(f"window {name!r} shown", shown)
        wait_for(f"window {name!r} active", lambda: states(window).contains(Atspi.StateType.ACTIVE))
        others = [w.get_name() for w in children(self.app) if w.get_name() != name and showing(w)]
        if alone and others:
            raise Failure(f"window {name!r} is shown beside {others}")
        return window

    def wait_hidden(self, name):
        def hidden():
            window = self.window(name)  # a message box leaves the bus once closed
            return window is None or not showing(window)

        wait_for(f"window {name!r} hidden", hidden)

    def button(self, window, name):
        return find(window, Atspi.Role.PUSH_BUTTON, name)

    def close(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    # --- the checks ---

    def main_window(self):
        main = self.wait_shown("Ведатор")
        if main.get_role() not in (Atspi.Role.FRAME, Atspi.Role.WINDOW):
            self.gaps.note(f"main window 'Ведатор' has role {main.get_role_name()!r}, not 'frame'")
        for name in ("Отчёт", "Администрирование", "Выход"):
            self.button(main, name)
        return main

    def open_report(self):
        press(self.button(self.main_window(), "Отчёт"))
        report = self.wait_shown("Отчёт")
        self.wait_hidden("Ведатор")
        lists = [drop_down_under_label(report, label, self.gaps) for label in ("Класс/группа", "Предмет", "Dата")]
        for name in ("Печать", "Закрыть"):
            self.button(report, name)
        return report, lists, Grid(find(report, Atspi.Role.TABLE))

    def expect_fresh_report(self, lists, grid, groups):
        group, subject, date = lists
        for drop_down in lists:
            expect(f"text of list {drop_down.label!r} on opening", drop_down.text, "")
        expect("groups offered", group.items, groups)
        expect("subjects before entering the list", subject.items, [])
        expect("dates before entering the list", date.items, [])
        expect("grid on opening", grid.rows, [[""] * 7])

    def report_cascade(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists
        expect("grid headers", grid.headers, ["Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"])
        self.expect_fresh_report(lists, grid, ["5А", "5Б", "7В"])

        # Typed text stays as typed; moving on to the subject list clears a group that is not listed.
        group.enter()
        group.type_at_end("5")
        expect("typed group text", group.text, "5")
        subject.enter()
        expect("typed unlisted group after entering the subject list", group.text, "")
        expect("subjects of an unlisted group", subject.items, [])

        self.probe_toggle_picks(group)
        group.pick_by_mouse("5А")
        subject.enter()
        expect("subjects of 5А", subject.items, ["История", "Физика"])
        subject.pick_by_keyboard("Физика")
        click(date.edit)  # into the date list with the mouse, as a user would
        expect("dates of 5А / Физика", date.items, ["14.09.2026", "21.09.2026"])
        date.pick_by_mouse("14.09.2026")
        expect("rows of 14.09.2026 by surname bytes, time aside", lambda: [r[:3] + r[4:] for r in grid.rows()], [
            ["Ёлкин", "Савва", "Ильич", "30", "30", "255"],
            ["Абрамов", "Олег", "Петрович", "25", "20", "4"],
            ["Петров", "Пётр", "Ильич", "20", "17", "5"],
            ["абрамов", "Иван", "Сергеевич", "20", "9", "3"],
        ])
        times = [row[3] for row in grid.rows()]
        for shown, stored in zip(times, ("08:59:59", "11:00:05", "09:30:15", "10:00:00")):
            if not (shown.startswith(stored) or shown.startswith(stored.lstrip("0"))):
                raise Failure(f"time column: {shown!r} does not show {stored}")

        # An edit through the accessibility interface is a user's edit: a listed date loads its test,
        # and the shorter test leaves nothing of the longer one.
        set_text(date, "21.09.2026")
        expect("rows after setting the date text through EditableText", grid.surnames, ["Сидоров"])
        date.pick_by_keyboard("14.09.2026")
        expect("rows of 14.09.2026 picked by keyboard", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])

        # A typed character that makes the date unlisted clears it at once; the grid keeps its rows.
        date.type_at_end("7")
        expect("date text after typing into it", date.text, "")
        expect("grid after an unlisted date", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])

        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")
        self.main_window()

        # Every showing starts afresh; "Закрыть" closes as Esc does.
        report, lists, grid = self.open_report()
        self.expect_fresh_report(lists, grid, ["5А", "5Б", "7В"])
        press(self.button(report, "Печать"))
        self.answer_message("Information", "Нет информации для вывода на печать.")
        self.wait_shown("Отчёт")
        press(self.button(report, "Закрыть"))
        self.wait_hidden("Отчёт")
        self.main_window()

    def report_grid_menu(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists
        table = grid.table

        # With no data row every item is there but disabled.
        menus = PopupMenus()
        click(table.get_accessible_at(0, 0))
        wait_for("the grid focused by the click", lambda: states(table).contains(Atspi.StateType.FOCUSED))
        key(KEY_MENU)
        menu = wait_for("the grid's context menu by the Menu key", menus.shown)
        expect("items of the empty table's menu", lambda: menu_items(menu),
               [(name, False) for name in GRID_MENU_ITEMS + [GRADEBOOK_ITEM, LIVE_ITEM]]
               + [(FIND_ITEM, True), (CARD_ITEM, False), (COMPARISON_ITEM, False)])
        key(KEY_ESCAPE)
        wait_for("the menu closed", lambda: menus.shown() is None)

        group.pick_by_keyboard("5А")
        subject.enter()
        subject.pick_by_keyboard("Физика")
        click(date.edit)
        expect("dates of 5А / Физика", date.items, ["14.09.2026", "21.09.2026"])
        date.pick_by_keyboard("14.09.2026")
        expect("rows of 14.09.2026", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])

        # Shortcuts while the date list has the focus: the dialogs close and give the focus back to the list,
        # which is no entering (that would empty its text).
        chord([KEY_CONTROL, KEY_SHIFT], ord("i"))
        statistics = self.wait_shown("Статистика", alone=False)
        expect("people", lambda: figure(statistics, "Человек"), "4")
        expect("mean mark", lambda: figure(statistics, "Средняя оценка").replace(",", "."), "66.75")
        expect("median mark", lambda: figure(statistics, "Медиана оценок").replace(",", "."), "4.50")
        find(statistics, Atspi.Role.TABLE, "Человек по оценкам")
        # The chart comes from a module loaded now, beside the program; without it a line says why.
        charts = [acc for acc in descendants(statistics) if acc.get_name() == "Диаграмма: человек по оценкам"]
        expect("the chart drawn by its module",
               lambda: [acc.get_description().startswith("оценка ") for acc in charts], [True])
        key(KEY_ESCAPE)
        self.wait_hidden("Статистика")
        chord([KEY_CONTROL], ord("s"))
        self.wait_shown("Сохранить как", alone=False)
        key(KEY_ESCAPE)
        self.wait_hidden("Сохранить как")
        wait_for("the report window active again", lambda: states(report).contains(Atspi.StateType.ACTIVE))
        if not stays(date.text, "14.09.2026"):
            raise Failure(f"closing a dialog emptied the date list as entering it does: {date.text()!r}")

        # Shift+F10 on a cell: Копировать copies that cell; a paste into the group list shows it.
        click(table.get_accessible_at(1, 0))
        wait_for("the grid focused by the click", lambda: states(table).contains(Atspi.StateType.FOCUSED))
        chord([KEY_SHIFT], KEY_F10)
        menu = wait_for("the grid's context menu by Shift+F10", menus.shown)
        expect("items of the loaded table's menu", lambda: menu_items(menu),
               [(n, True) for n in GRID_MENU_ITEMS + [GRADEBOOK_ITEM, LIVE_ITEM, FIND_ITEM, CARD_ITEM, COMPARISON_ITEM]])
        key(KEY_DOWN)
        key(KEY_RETURN)
        wait_for("the menu closed", lambda: menus.shown() is None)
        expect("cells kept by selecting and copying", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])
        group.enter()
        chord([KEY_CONTROL], ord("a"))
        chord([KEY_CONTROL], ord("v"))
        expect("group list after pasting the copied cell", group.text, "Абрамов")

        # Ctrl+C inside a list's text copies that text, not the grid.
        chord([KEY_CONTROL], ord("a"))
        chord([KEY_CONTROL], ord("c"))
        key(KEY_END)
        chord([KEY_CONTROL], ord("v"))
        expect("group list after copying its own text and pasting it", group.text, "АбрамовАбрамов")

        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")
        self.main_window()

    def gradebook(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists

        # A group and a subject are enough: no date chosen, the table empty.
        group.pick_by_keyboard("5А")
        subject.enter()
        subject.pick_by_keyboard("Физика")
        menus = PopupMenus()
        click(grid.table.get_accessible_at(0, 0))
        chord([KEY_SHIFT], KEY_F10)
        menu = wait_for("the grid's context menu by Shift+F10", menus.shown)
        items = menu_items(menu)
        if (GRADEBOOK_ITEM, True) not in items:
            raise Failure(f"the gradebook's item is not enabled with group and subject listed: {items}")
        if (LIVE_ITEM, False) not in items:
            raise Failure(f"the live item is enabled without a date: {items}")
        # Up: from no item to the last enabled one, then on past the enabled ones after the gradebook's.
        after = items[items.index((GRADEBOOK_ITEM, True)) + 1:]
        for _ in range(1 + sum(1 for _, enabled in after if enabled)):
            key(0xFF52)
        key(KEY_RETURN)
        window = self.wait_shown("Сводная ведомость: 5А, Физика", alone=False)
        book = Grid(find(window, Atspi.Role.TABLE, "Сводная ведомость"))
        expect("gradebook columns", book.headers,
               ["Фамилия", "Имя", "Отчество", "14.09.2026", "21.09.2026", "Тестов", "Средний балл"])
        expect("gradebook people and totals", lambda: [row[0] for row in book.rows()],
               ["Ёлкин", "Абрамов", "Петров", "Сидоров", "абрамов", "Человек", "Средний балл"])
        first = book.rows()[0]
        if not (first[3].startswith("оценка 255: верных 30 из 30, время ") and first[4] == "нет результата"):
            raise Failure(f"the first person's cells tell {first[3]!r} and {first[4]!r}")
        expect("people per test", lambda: book.rows()[5][3:5], ["4", "1"])
        press(self.button(window, "Закрыть"))
        self.wait_hidden("Сводная ведомость: 5А, Физика")
        wait_for("the report window active again", lambda: states(report).contains(Atspi.StateType.ACTIVE))
        expect("subject list kept", subject.text, "Физика")

        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")
        self.main_window()

    def class_comparison(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists

        # The subject is enough: the window reads it in every group that has it.
        group.pick_by_keyboard("5А")
        subject.enter()
        subject.pick_by_keyboard("Физика")
        chord([KEY_CONTROL, KEY_SHIFT], ord("c"))
        window = self.wait_shown("Сравнение классов: Физика", alone=False)
        table = Grid(find(window, Atspi.Role.TABLE, "Сравнение классов"))
        expect("comparison columns", lambda: table.headers()[:4], ["Группа", "Человек", "Тестов", "Средняя оценка"])
        expect("a row per group with its people and tests", lambda: [row[:3] for row in table.rows()],
               [["5А", "5", "2"]])
        press(self.button(window, "Закрыть"))
        self.wait_hidden("Сравнение классов: Физика")
        wait_for("the report window active again", lambda: states(report).contains(Atspi.StateType.ACTIVE))
        expect("subject list kept", subject.text, "Физика")

        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")
        self.main_window()

    def answer_message(self, caption, text):
        box = self.wait_shown(caption, alone=False)
        texts = [a.get_name() for a in descendants(box) if a.get_role() == Atspi.Role.LABEL]
        if text not in texts:
            raise Failure(f"message box {caption!r} says {texts}, not {text!r}")
        press(self.button(box, "OK"))
        self.wait_hidden(caption)

    def probe_toggle_picks(self, group):
        item = group.item("5Б")
        do_action(item, "Toggle")
        if stays(group.text, ""):
            self.gaps.note("a list item's 'Toggle' action selects it in the hidden popup but does not pick it: "
                           "the list's text and the program stay unchanged")
        else:
            set_text(group, "")  # back to where the cascade starts

    def administration(self):
        press(self.button(self.main_window(), "Администрирование"))
        admin = self.wait_shown("Администрирование")
        reference, results = drop_down_in_frame(admin, "Справочник"), drop_down_in_frame(admin, "Отчёт")
        for frame in ("Справочник", "Отчёт"):
            find(find(admin, Atspi.Role.PANEL, frame), Atspi.Role.LABEL, "Группа")
        expect("reference groups offered", lambda: sorted(reference.items()), ["5А", "5Б", "7В"])
        expect("result groups offered", lambda: sorted(results.items()), ["5А", "5Б", "7В"])
        delete_reference = self.button(find(admin, Atspi.Role.PANEL, "Справочник"), "Удалить")
        delete_results = self.button(find(admin, Atspi.Role.PANEL, "Отчёт"), "Удалить")
        before = snapshot(self.app_dir)

        # A typed "5" names no group: cleared at once, and "Удалить" then deletes nothing.
        for drop_down, delete in ((reference, delete_reference), (results, delete_results)):
            drop_down.enter()
            self.events.clear()
            drop_down.type_at_end("5")
            wait_for(f"'5' typed into list {drop_down.label!r}", lambda: "5" in self.events.inserted)
            expect(f"list {drop_down.label!r} after typing '5'", drop_down.text, "")
            press(delete)
        # Edits through the accessibility interface are cleared the same way.
        set_text(reference, "5")
        expect("reference list after SetTextContents('5')", reference.text, "")
        if not reference.edit.insert_text(0, "5", 1):
            raise Failure("the reference list refused EditableText.InsertText")
        expect("reference list after InsertText(0, '5')", reference.text, "")
        if snapshot(self.app_dir) != before:
            raise Failure("'Удалить' with no group picked changed the disk")
        key(KEY_ESCAPE)
        if not stays(lambda: showing(admin), True):
            raise Failure("Esc closed the administration window")

        reference.pick_by_mouse("5А")
        press(delete_reference)
        wait_for("5А.gro deleted", lambda: not (self.app_dir / REFERENCE / "5А.gro").exists())
        expect("reference list after deleting 5А", lambda: sorted(reference.items()), ["5Б", "7В"])
        expect("reference list text after deleting", reference.text, "")
        if not (self.app_dir / RESULTS / "5А" / "Физика" / "14.09.2026.res").exists():
            raise Failure("deleting the reference file of 5А touched its results")

        results.pick_by_keyboard("5Б")
        press(delete_results)
        wait_for("results of 5Б deleted", lambda: not (self.app_dir / RESULTS / "5Б").exists())
        expect("result list after deleting 5Б", lambda: sorted(results.items()), ["5А", "7В"])
        expect("result list text after deleting", results.text, "")
        if not (self.app_dir / REFERENCE / "5Б.gro").exists():
            raise Failure("deleting the results of 5Б touched its reference file")

        press(self.button(admin, "Закрыть"))
        self.wait_hidden("Администрирование")

        # The report window sees the deletion at its next showing.
        report, lists, grid = self.open_report()
        expect("groups offered after deleting 5Б", lists[0].items, ["5А", "7В"])
        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")

    def leave(self):
        do_action(self.button(self.main_window(), "Выход"), "Press")
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after 'Выход'") from None
        if code != 0:
            raise Failure(f"the program ended with code {code} after 'Выход'")


def drive(run, body, what=None):
    """Starts the program, runs body() and closes the program whatever happens. A failure is printed, with the
    program's log; the answer is whether body ran through."""
    try:
        run.start()
        body()
        return True
    except (Failure, GLib.Error) as error:
        print(f"FAILED: {what}: {error}" if what else f"FAILED: {error}", flush=True)
        run.close()
        if run.log_path.exists():
            print(run.log_path.read_text(errors="replace"), end="")
        return False
    finally:
        run.close()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_drive.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    strict = os.environ.get("VEDATOR_E2E_STRICT") == "1"
    with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
        run = Run(Path(sys.argv[1]).resolve(), Path(work))

        def steps():
            for step in (run.report_cascade, run.report_grid_menu, run.gradebook, run.class_comparison,
                         run.administration, run.leave):
                step()
                print(f"ok: {step.__name__}", flush=True)

        if not drive(run, steps):
            return 1
        if run.gaps.found and strict:
            print(f"FAILED: {len(run.gaps.found)} gap(s) in what the program offers through the bus")
            return 1
        print("e2e-atspi: the program behaves as expected when driven through the accessibility bus")
        return 0


if __name__ == "__main__":
    sys.exit(main())
