"""The program's three windows as the window manager shows them, measured from outside: the outer size
(frame included), the place at the first showing, and that a move by the user stays.

    window_placement.py PATH-TO-VEDATOR

Runs under tests/wm/run-under-wm, which provides the display and the window manager.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
# xdotool matches window names in the locale's encoding: a UTF-8 one, whatever the caller had.
TOOL_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run(*args, timeout=10):
    return subprocess.run(args, check=True, capture_output=True, text=True, env=TOOL_ENV, timeout=timeout).stdout


def find_window(name, timeout=10.0):
    """The id of the visible top-level window with exactly this name."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               capture_output=True, text=True, env=TOOL_ENV).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    raise AssertionError(f"no visible window named {name}")


def wait_gone(window, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        state = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, env=TOOL_ENV)
        if state.returncode != 0 or "IsViewable" not in state.stdout:
            return
        time.sleep(0.05)
    raise AssertionError(f"window {window} still shown")


def frame_extents(window):
    """left, right, top, bottom of the frame the window manager drew, or None before it said."""
    text = run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    numbers = [int(n) for n in re.findall(r"\d+", text.partition("=")[2])]
    return tuple(numbers) if len(numbers) == 4 else None


def outer_geometry(window):
    """(x, y, width, height) of the window with its frame, in root coordinates."""
    info = run("xwininfo", "-id", str(window))

    def field(label):
        return int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))

    extents = frame_extents(window) or (0, 0, 0, 0)
    left, right, top, bottom = extents
    return (field("Absolute upper-left X") - left, field("Absolute upper-left Y") - top,
            field("Width") + left + right, field("Height") + top + bottom)


def client_geometry(window):
    info = run("xwininfo", "-id", str(window))
    return tuple(int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))
                 for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def settled_geometry(window, quiet=0.5, timeout=10.0, seen=None):
    """The outer geometry once it has not changed for `quiet` seconds (late corrections show here). Each
    place and size the window itself had on the way is added to `seen`."""
    deadline = time.monotonic() + timeout
    last = outer_geometry(window)
    since = time.monotonic()
    while time.monotonic() < deadline:
        if seen is not None:
            seen.add(client_geometry(window))
        time.sleep(0.02)
        now = outer_geometry(window)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet and frame_extents(window):
            return now
    raise AssertionError(f"window {window} kept changing: {last}")


def work_area():
    """The manager's work area, or the whole screen where it keeps none."""
    numbers = [int(n) for n in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").partition("=")[2])]
    if len(numbers) >= 4:
        return tuple(numbers[:4])
    info = run("xwininfo", "-root")
    return (0, 0, int(re.search(r"Width:\s+(\d+)", info).group(1)), int(re.search(r"Height:\s+(\d+)", info).group(1)))


def key(window, *keys):
    run("xdotool", "windowactivate", "--sync", str(window))
    run("xdotool", "key", "--clearmodifiers", "--delay", "50", *keys)


def move(window, x, y):
    run("xdotool", "windowmove", "--sync", str(window), str(x), str(y))


def drag_title_bar(window, dx, dy):
    """Drags the window by its title bar with the mouse, as a user does."""
    x, y, width, _ = outer_geometry(window)
    _, _, top, _ = frame_extents(window)
    grab_x, grab_y = x + width // 3, y + top // 2
    run("xdotool", "mousemove", "--sync", str(grab_x), str(grab_y), "mousedown", "1")
    for step in range(1, 6):
        run("xdotool", "mousemove", "--sync", str(grab_x + dx * step // 5), str(grab_y + dy * step // 5))
    run("xdotool", "mouseup", "1")


class WindowPlacement(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.TemporaryDirectory()
        self.program = subprocess.Popen([PROGRAM, "--data", self.data.name], env=dict(os.environ),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.main = find_window("Ведатор")

    def tearDown(self):
        if self.program.poll() is None:
            self.program.terminate()
        try:
            self.program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.program.kill()
        self.program.stderr.close()
        self.data.cleanup()

    def assertCentred(self, geometry, size, what):
        x, y, width, height = geometry
        ax, ay, aw, ah = work_area()
        self.assertEqual((width, height), size, what)
        # Centred on the work area to the pixel; odd differences may round either way.
        self.assertLessEqual(abs((2 * x + width) - (2 * ax + aw)), 2, f"{what}: {geometry} in {aw}x{ah}+{ax}+{ay}")
        self.assertLessEqual(abs((2 * y + height) - (2 * ay + ah)), 2, f"{what}: {geometry} in {aw}x{ah}+{ax}+{ay}")

    def assertMovedTo(self, window, x, y, size, what):
        """Moves the window as a user's tool does; it stays where that put it (the frame's or the client's corner at x, y, as the window
        manager takes the request), at its size."""
        move(window, x, y)
        geometry = settled_geometry(window)
        left, _, top, _ = frame_extents(window)
        self.assertEqual(geometry[2:], size, what)
        self.assertTrue(x - left <= geometry[0] <= x and y - top <= geometry[1] <= y,
                        f"{what}: {geometry}, moved to {x},{y}")
        return geometry

    def open_report(self):
        key(self.main, "Return")  # the focus is on "Отчёт" at start
        report = find_window("Отчёт")
        wait_gone(self.main)
        return report

    def close_report(self, report):
        key(report, "Escape")
        wait_gone(report)
        find_window("Ведатор")

    def open_admin(self, *keys):
        key(self.main, *keys)
        admin = find_window("Администрирование")
        wait_gone(self.main)
        return admin

    def close_admin(self, admin, *keys):
        key(admin, *keys)
        wait_gone(admin)
        find_window("Ведатор")

    def test_main_window_is_centred_at_its_size_and_a_move_stays(self):
        seen = set()
        placed = settled_geometry(self.main, seen=seen)
        self.assertCentred(placed, (341, 375), "main window")
        # Where the manager tells the frame only once the window shows, the window is fitted once.
        self.assertLessEqual(len(seen), 2, f"main window shown at each of {sorted(seen)}")
        drag_title_bar(self.main, -150, -80)
        dragged = settled_geometry(self.main)
        # Where it lands is the manager's affair (fluxbox lags the pointer by its drag threshold); that it is
        # not put back is the program's.
        self.assertEqual(dragged[2:], (341, 375), "main window dragged")
        self.assertTrue(placed[0] - 150 <= dragged[0] <= placed[0] - 100 and placed[1] - 80 <= dragged[1] <= placed[1] - 50,
                        f"main window dragged by -150, -80 from {placed}: {dragged}")
        moved = self.assertMovedTo(self.main, 120, 90, (341, 375), "main window moved")
        self.close_report(self.open_report())
        self.assertEqual(settled_geometry(self.main), moved, "main window after the report window")

    def test_report_window_is_centred_at_its_size_and_reopens_where_it_was_left(self):
        report = self.open_report()
        self.assertCentred(settled_geometry(report), (791, 511), "report window")
        moved = self.assertMovedTo(report, 70, 60, (791, 511), "report window moved")
        self.close_report(report)
        report = self.open_report()
        self.assertEqual(settled_geometry(report), moved, "report window shown again")
        self.close_report(report)

    def test_administration_window_is_placed_at_its_size_and_reopens_where_it_was_left(self):
        admin = self.open_admin("Tab", "Return")  # from "Отчёт" to "Администрирование"
        self.assertEqual(settled_geometry(admin), (200, 107, 544, 375), "administration window")
        moved = self.assertMovedTo(admin, 300, 200, (544, 375), "administration window moved")
        self.close_admin(admin, "Tab", "Tab", "Tab", "Tab", "Return")  # from the first list to "Закрыть"
        admin = self.open_admin("Return")  # the focus came back to "Администрирование"
        self.assertEqual(settled_geometry(admin), moved, "administration window shown again")
        self.close_admin(admin, "Return")  # and here to "Закрыть"


def skip_without_tools():
    missing = [tool for tool in ("xdotool", "xwininfo", "xprop") if shutil.which(tool) is None]
    if missing:
        print(f"{sys.argv[0]}: skipped: missing {' '.join(missing)} (scripts/install-deps installs them)")
        sys.exit(77)


if __name__ == "__main__":
    skip_without_tools()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
