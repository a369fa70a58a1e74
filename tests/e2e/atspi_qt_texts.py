#!/usr/bin/python3
"""Qt's own texts in the user's language, the program's own as written, read through the accessibility bus.

Under ru_RU.UTF-8 the save dialog, its overwrite question and a text field's menu speak Russian; under
C.UTF-8 English. In both, the three windows, the table's menu and the message box show exactly their own
texts, the box's button "OK" included. Run by scripts/e2e-atspi like atspi_drive.py.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from atspi_drive import (SKIP, GRADEBOOK_ITEM, GRID_MENU_ITEMS, KEY_CONTROL, KEY_ESCAPE, KEY_RETURN, KEY_SHIFT,  # noqa: E402
                         KEY_F10, Atspi, Failure, PopupMenus, Run, children, chord, click, descendants, drive,
                         expect, extents, find, key, menu_items, press, showing, states, stays, wait_for)

QT_RUSSIAN = "/usr/share/qt6/translations/qtbase_ru.qm"
# What Qt says, per locale.
QT_TEXTS = {
    "ru_RU.UTF-8": {
        "dialog labels": ["Перейти к:", "Имя файла:", "Типы файлов:"],
        "dialog buttons": ["Назад", "Вперёд", "Родительский каталог", "Создать папку", "Список", "Подробный вид",
                           "Сохранить", "Отмена"],
        "question": "{name} уже существует.\nЗаменить его?",
        "yes": "Да",
        "no": "Нет",
        "edit menu": ["Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить", "Удалить",
                      "Выделить всё"],
    },
    "C.UTF-8": {
        "dialog labels": ["Look in:", "File name:", "Files of type:"],
        "dialog buttons": ["Back", "Forward", "Parent Directory", "Create New Folder", "List View", "Detail View",
                           "Save", "Cancel"],
        "question": "{name} already exists.\nDo you want to replace it?",
        "yes": "Yes",
        "no": "No",
        "edit menu": ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"],
    },
}

# The program's own, the same in every locale.
FILTERS = ["Таблица CSV (*.csv)", "Книга Excel (*.xlsx)", "Документ PDF, как при печати (*.pdf)"]
WINDOW_TEXTS = {
    "Ведатор": {"labels": [], "buttons": ["Отчёт", "Администрирование", "Выход"]},
    "Отчёт": {"labels": ["Класс/группа", "Предмет", "Dата"], "buttons": ["Печать", "Закрыть"]},
    "Администрирование": {"labels": ["Группа", "Группа"], "buttons": ["Удалить", "Удалить", "Закрыть"]},
}
GRID_HEADERS = ["Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"]


def names(window, role):
    return [acc.get_name() for acc in descendants(window) if acc.get_role() == role]


def without_shortcut(name):
    return name.partition("\t")[0]


class LocaleRun(Run):
    def __init__(self, binary, work, locale):
        super().__init__(binary, work)
        self.LOCALE = locale
        self.qt = QT_TEXTS[locale]
        self.work = work

    def expect_own_texts(self, window, name):
        expected = WINDOW_TEXTS[name]
        expect(f"labels of {name!r}", lambda: names(window, Atspi.Role.LABEL), expected["labels"])
        expect(f"buttons of {name!r}", lambda: names(window, Atspi.Role.PUSH_BUTTON), expected["buttons"])

    def windows_and_message(self):
        main = self.main_window()
        self.expect_own_texts(main, "Ведатор")
        report, lists, grid = self.open_report()
        self.expect_own_texts(report, "Отчёт")
        expect("grid headers", grid.headers, GRID_HEADERS)
        press(self.button(report, "Печать"))
        box = self.wait_shown("Information", alone=False)
        expect("the message box's text", lambda: names(box, Atspi.Role.LABEL), ["Нет информации для вывода на печать."])
        expect("the message box's one button", lambda: names(box, Atspi.Role.PUSH_BUTTON), ["OK"])
        press(self.button(box, "OK"))
        self.wait_hidden("Information")
        key_escape_closes(self, "Отчёт")
        press(self.button(self.main_window(), "Администрирование"))
        admin = self.wait_shown("Администрирование")
        self.expect_own_texts(admin, "Администрирование")
        expect("frames of 'Администрирование'",
               lambda: [n for n in names(admin, Atspi.Role.PANEL) if n], ["Справочник", "Отчёт"])
        press(self.button(admin, "Закрыть"))
        self.wait_hidden("Администрирование")

    def edit_menu_and_save_dialog(self):
        report, lists, grid = self.open_report()
        group, subject, date = lists
        group.pick_by_keyboard("5А")
        subject.enter()
        subject.pick_by_keyboard("Физика")
        click(date.edit)
        expect("dates of 5А / Физика", date.items, ["14.09.2026", "21.09.2026"])
        date.pick_by_keyboard("14.09.2026")
        expect("rows of 14.09.2026", grid.surnames, ["Ёлкин", "Абрамов", "Петров", "абрамов"])

        # A text field's menu is Qt's; the table's is ours.
        menus = PopupMenus()
        box = extents(group.edit)
        Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b3c")
        menu = wait_for("the group list's text menu", menus.shown)
        expect("items of a text field's menu", lambda: [without_shortcut(n) for n, _ in menu_items(menu)],
               self.qt["edit menu"])
        key(KEY_ESCAPE)
        wait_for("the text menu closed", lambda: menus.shown() is None)
        click(grid.table.get_accessible_at(1, 0))
        wait_for("the grid focused", lambda: states(grid.table).contains(Atspi.StateType.FOCUSED))
        chord([KEY_SHIFT], KEY_F10)
        menu = wait_for("the grid's menu", menus.shown)
        ours = GRID_MENU_ITEMS + [GRADEBOOK_ITEM]
        expect("items of the table's menu", lambda: [n for n, _ in menu_items(menu) if n in ours], ours)
        key(KEY_ESCAPE)
        wait_for("the grid's menu closed", lambda: menus.shown() is None)

        target = self.work / "saved.csv"
        target.write_text("kept")
        # Refused first, then allowed: the question's answers do what they say.
        for answer, content in ((self.qt["no"], "kept"), (self.qt["yes"], None)):
            chord([KEY_CONTROL], ord("s"))
            dialog = self.wait_shown("Сохранить как", alone=False)
            for label in self.qt["dialog labels"]:
                find(dialog, Atspi.Role.LABEL, label)
            expect("the save dialog's buttons", lambda: [n for n in names(dialog, Atspi.Role.PUSH_BUTTON)
                                                         if n in self.qt["dialog buttons"]], self.qt["dialog buttons"])
            expect("the save dialog's file types",
                   lambda: [i.get_name() for i in children(find(find(dialog, Atspi.Role.COMBO_BOX, FILTERS[0]),
                                                                Atspi.Role.LIST))], FILTERS)
            name_field = next(a for a in descendants(dialog)
                              if a.get_role() == Atspi.Role.TEXT and states(a).contains(Atspi.StateType.FOCUSED))
            if not name_field.set_text_contents(str(target)):
                raise Failure("the file name field refused EditableText.SetTextContents")
            key(KEY_RETURN)
            question = wait_for("the overwrite question", lambda: next(
                (w for w in children(self.app) if w.get_role() == Atspi.Role.ALERT and showing(w)), None))
            expect("the overwrite question", lambda: names(question, Atspi.Role.LABEL),
                   [self.qt["question"].format(name=target.name)])
            expect("the question's buttons", lambda: names(question, Atspi.Role.PUSH_BUTTON),
                   [self.qt["yes"], self.qt["no"]])
            press(find(question, Atspi.Role.PUSH_BUTTON, answer))
            if content is not None:
                wait_for("the question closed", lambda: not showing(question))
                press(self.button(dialog, self.qt["dialog buttons"][-1]))  # cancel
                self.wait_hidden("Сохранить как")
                if target.read_text() != content:
                    raise Failure(f"answering {answer!r} changed the file")
            else:
                self.wait_hidden("Сохранить как")
                wait_for("the table saved over the file", lambda: target.read_bytes().startswith(b"\xef\xbb\xbf"))
                # The window manager may leave the focus nowhere once the question and the dialog are gone.
                if stays(lambda: states(report).contains(Atspi.StateType.ACTIVE), False):
                    click(find(report, Atspi.Role.LABEL, "Предмет"))
        key_escape_closes(self, "Отчёт")


def key_escape_closes(run, name):
    window = run.window(name)
    wait_for(f"window {name!r} active", lambda: states(window).contains(Atspi.StateType.ACTIVE))
    key(KEY_ESCAPE)
    run.wait_hidden(name)
    run.main_window()


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_qt_texts.py PATH-TO-VEDATOR", file=sys.stderr)
        return 2
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    missing = [what for what, there in (("the locale ru_RU.UTF-8", "ru_RU.utf8" in locales),
                                        (QT_RUSSIAN, Path(QT_RUSSIAN).exists())) if not there]
    if missing:
        print(f"e2e-atspi: skipped: missing {' and '.join(missing)} (scripts/install-deps installs them)")
        return SKIP
    for locale in QT_TEXTS:
        with tempfile.TemporaryDirectory(prefix="vedator-e2e-") as work:
            run = LocaleRun(Path(sys.argv[1]).resolve(), Path(work), locale)

            def steps():
                for step in (run.windows_and_message, run.edit_menu_and_save_dialog, run.leave):
                    step()
                    print(f"ok: {locale}: {step.__name__}", flush=True)

            if not drive(run, steps, locale):
                return 1
    print("e2e-atspi: Qt's texts follow the locale, the program's own stay as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
