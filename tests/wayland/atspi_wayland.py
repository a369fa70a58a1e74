#!/usr/bin/python3
"""The program as a native Wayland client, driven through the accessibility bus with no X11 display of its own.

    atspi_wayland.py PATH-TO-VEDATOR

Run by tests/wayland/run-under-weston (with --headless, the windows alone). The three windows open and close modally, the cascade loads a test, the
table prints to the private scheduler that CUPS_SERVER names (a step skipped, saying so, where none runs), its
menu opens and the gradebook shows. The windows' sizes are read from what the program tells the compositor
(the protocol as WAYLAND_DEBUG shows it): a Wayland client sets its window's size, frame included, never its
place.
"""

import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Without a seat (Weston's headless back end) nothing is ever active and no key arrives: the windows open and
# close by their buttons' actions alone.
SEATED = "VEDATOR_WESTON_X11_DISPLAY" in os.environ
# The accessibility library synthesises keys on the compositor's own display, the program never sees it; with
# WAYLAND_DISPLAY set it takes another way and crashes (AT-SPI 2.46).
WAYLAND_DISPLAY = os.environ.pop("WAYLAND_DISPLAY", "")
if "VEDATOR_WESTON_X11_DISPLAY" in os.environ:
    os.environ["DISPLAY"] = os.environ["VEDATOR_WESTON_X11_DISPLAY"]
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from atspi_drive import (GRADEBOOK_ITEM, GRID_MENU_ITEMS, KEY_DOWN, KEY_ESCAPE, KEY_HOME, KEY_RETURN,  # noqa: E402
                         KEY_SHIFT, Atspi, Failure, Grid, PopupMenus, Run, children, chord, drive, expect, find, key, menu_items, press,
                         showing, states, wait_for)

KEY_TAB = 0xFF09
# Keys in the virtual display's keymap (evdev's codes + 8).
MENU_KEYCODE, F4_KEYCODE = 135, 70
OUTER_SIZES = {"Ведатор": (341, 375), "Отчёт": (791, 511), "Администрирование": (544, 375)}
# As far as text extraction reads cups-pdf's pages back (it loses some digits).
TITLE = "Отчёт по тестированию группы 5А по предмету Физика"


def held_key(keycode):
    """A key pressed and let go as a hand does: a popup opened at the press keeps its grab only while the press
    is the seat's latest input, which a release synthesised at once would not leave it."""
    Atspi.generate_keyboard_event(keycode, None, Atspi.KeySynthType.PRESS)
    time.sleep(0.15)
    Atspi.generate_keyboard_event(keycode, None, Atspi.KeySynthType.RELEASE)


def pick(drop_down, name):
    """Picks an item as a keyboard user does: into the list, F4 drops it down, Home, Down to the item, Return."""
    items = drop_down.items()
    if name not in items:
        raise Failure(f"list {drop_down.label!r} has no item {name!r} (has {items})")
    drop_down.enter()
    held_key(F4_KEYCODE)
    wait_for(f"popup of list {drop_down.label!r}", lambda: showing(drop_down.popup))
    key(KEY_HOME)
    for _ in range(items.index(name)):
        key(KEY_DOWN)
    key(KEY_RETURN)
    drop_down.wait_popup_closed()
    expect(f"text of list {drop_down.label!r} after picking {name!r}", drop_down.text, name)


def window_geometries(log_text):
    """Each toplevel's title and the window geometry it last gave the compositor, from a WAYLAND_DEBUG log."""
    toplevel_of = dict(re.findall(r"-> (xdg_surface@\d+)\.get_toplevel\(new id (xdg_toplevel@\d+)\)", log_text))
    titles = dict(re.findall(r'-> (xdg_toplevel@\d+)\.set_title\("(.*)"\)', log_text))
    sizes = {}
    for surface, width, height in re.findall(
            r"-> (xdg_surface@\d+)\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)", log_text):
        title = titles.get(toplevel_of.get(surface))
        if title is not None:
            sizes[title] = (int(width), int(height))
    return sizes


class WaylandRun(Run):
    def start(self):
        self.desktop = Atspi.get_desktop(0)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="wayland",
                   WAYLAND_DISPLAY=WAYLAND_DISPLAY, WAYLAND_DEBUG="1")
        # Nothing of X11 to reach: a call into it would fail, not fall back.
        for name in ("DISPLAY", "XAUTHORITY", "VEDATOR_WESTON_X11_DISPLAY"):
            env.pop(name, None)
        if not SEATED:
            # Qt 6.4's Wayland text input dereferences the seat's input device, which a seatless compositor
            # lacks, when a text field paints its cursor: Qt's compose input stays off that path.
            env["QT_IM_MODULE"] = "compose"
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([str(self.app_dir / "vedator")], cwd=self.app_dir.parent, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app, timeout=20)
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def wait_shown(self, name, alone=True):
        if SEATED:
            return super().wait_shown(name, alone)
        # Without a seat no window is ever active: shown, and alone, is all there is to see.
        window = wait_for(f"window {name!r} shown", lambda: (w := self.window(name)) is not None and showing(w) and w)
        others = [w.get_name() for w in children(self.app) if w.get_name() != name and showing(w)]
        if alone and others:
            raise Failure(f"window {name!r} is shown beside {others}")
        return window

    def sizes(self):
        return window_geometries(self.log_path.read_text(errors="replace"))

    def expect_size(self, name):
        expect(f"outer size of {name!r} as the compositor has it", lambda: self.sizes().get(name), OUTER_SIZES[name])

    def close_report(self):
        press(self.button(self.window("Отчёт"), "Закрыть"))
        self.wait_hidden("Отчёт")
        self.main_window()

    def windows(self):
        self.main_window()
        self.expect_size("Ведатор")
        for _ in range(2):
            report, lists, grid = self.open_report()  # the main window hidden meanwhile
            self.expect_size("Отчёт")
            self.close_report()
        press(self.button(self.main_window(), "Администрирование"))
        self.wait_shown("Администрирование")
        self.wait_hidden("Ведатор")
        self.expect_size("Администрирование")
        press(self.button(self.window("Администрирование"), "Закрыть"))
        self.wait_hidden("Администрирование")
        self.main_window()

    def load(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists
        # A popup needs a recent input event under Wayland: one opened by an accessibility action alone the
        # compositor may refuse, so the lists drop down by their key.
        pick(group, "5А")
        self.wait_active(report)
        subject.enter()
        expect("subjects of 5А", subject.items, ["История", "Физика"])
        pick(subject, "Физика")
        self.wait_active(report)
        date.enter()
        expect("dates of 5А / Физика", date.items, ["14.09.2026", "21.09.2026"])
        pick(date, "14.09.2026")
        expect("rows of 14.09.2026", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])
        return report, lists, grid

    def wait_active(self, window):
        # A popup list that closes hands the activation back to its window a moment later.
        wait_for(f"window {window.get_name()!r} active again", lambda: states(window).contains(Atspi.StateType.ACTIVE))

    def print_and_menus(self):
        report, lists, grid = self.load()
        self.print_table(report)

        menus = PopupMenus()
        chord([KEY_SHIFT], KEY_TAB)  # from the date list back to the grid
        wait_for("the grid focused", lambda: states(grid.table).contains(Atspi.StateType.FOCUSED))
        held_key(MENU_KEYCODE)
        menu = wait_for("the grid's context menu by the Menu key", menus.shown)
        items = menu_items(menu)
        enabled = [name for name, on in items if on]
        for name in GRID_MENU_ITEMS + [GRADEBOOK_ITEM]:
            if name not in enabled:
                raise Failure(f"the grid's menu lacks an enabled {name!r}: {items}")
        for _ in range(enabled.index(GRADEBOOK_ITEM) + 1):  # Down skips the disabled items
            key(KEY_DOWN)
        key(KEY_RETURN)
        window = self.wait_shown("Сводная ведомость: 5А, Физика", alone=False)
        book = Grid(find(window, Atspi.Role.TABLE, "Сводная ведомость"))
        expect("gradebook people and totals", lambda: [row[0] for row in book.rows()],
               ["Ёлкин", "Абрамов", "Петров", "Сидоров", "абрамов", "Человек", "Средний балл"])
        press(self.button(window, "Закрыть"))
        self.wait_hidden("Сводная ведомость: 5А, Физика")
        wait_for("the report window active again", lambda: states(report).contains(Atspi.StateType.ACTIVE))
        key(KEY_ESCAPE)
        self.wait_hidden("Отчёт")
        self.main_window()

    def print_table(self, report):
        socket = os.environ.get("CUPS_SERVER", "")
        out = Path(socket).parent.parent / "out"
        if not socket or not Path(socket).exists():
            print("skipped: printing: no private scheduler at CUPS_SERVER (it needs root)", flush=True)
            return
        before = set(out.glob("*.pdf"))
        press(self.button(report, "Печать"))

        def printed():
            new = set(out.glob("*.pdf")) - before
            if len(new) != 1:
                return None
            text = subprocess.run(["pdftotext", "-layout", str(next(iter(new))), "-"], capture_output=True,
                                  text=True).stdout
            return text if TITLE in text else None

        text = wait_for("the table printed to the scheduler's PDF queue", printed, timeout=60)
        for surname in ("Ёлкин", "Абрамов", "Петров", "абрамов"):
            if surname not in text:
                raise Failure(f"the printout lacks {surname!r}")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vedator-wayland-") as work:
        run = WaylandRun(Path(sys.argv[1]).resolve(), Path(work))

        if not SEATED:
            print("headless: the cascade, the print and the menus need a seat; only the windows are driven", flush=True)

        def steps():
            for step in (run.windows, run.print_and_menus, run.leave) if SEATED else (run.windows, run.leave):
                step()
                print(f"ok: {step.__name__}", flush=True)
            # The log of a run that went well is not printed: look at it now.
            started = [line for line in run.log_path.read_text(errors="replace").splitlines()
                       if "xcb" in line.lower() and "wl_" not in line]
            if started:
                raise Failure(f"the program reached for X11: {started[:3]}")

        if not drive(run, steps):
            return 1
    print("wayland: the program runs as a Wayland client, its windows at their sizes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
