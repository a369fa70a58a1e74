/*
 * Drives the real report window over a small results tree on disk, by mouse, keyboard and
 * accessibility interface, and checks its layout, its cascade of group, subject and date, and how
 * it opens and closes. SetUp writes the tree before it shows the form, because the groups are read
 * on showing. Tests choose through ChooseTest and read the outcome back with Items and Surnames.
 * Those that loop over cases and need a clean start hide the window and show it again, which
 * empties the choice.
 */
#include "report/ReportFrmUnt.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Typing.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using testkit::Cp;
using testkit::Person;

namespace {

// Group "5А" has two subjects, one of them with three dates, and "10Б" has none, so picking it
// shows what an empty group leaves behind.
class ReportForm : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004", {Person("Петров"), Person("Абрамов"), Person("Ёлкин")});
        tree.Results("5А", "Физика", "19.05.2004", {Person("Сидоров")});
        tree.Results("5А", "История", "01.09.2004", {Person("Ильин")});
        auto broken = testkit::TreeWriter::Concat({Person("Яковлев"), Person("Абрамов"), Person("Борисов")});
        // 250 bytes hold two whole records and a part of the third, so reading fails after
        // "Абрамов".
        broken.resize(250);
        testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "broken.res", broken);
        tree.Group("10Б");
        ShowAndActivate(form);
    }

    // Row 0 of the grid holds the headings, so names start at row 1. A cleared table keeps one
    // blank row, which is why the tests expect a list with one empty string and not an empty list.
    QStringList Surnames() {
        QStringList names;
        for (int row = 1; row < form.Grid().RowCount(); ++row) {
            names << QString::fromStdString(std::string(form.Grid().Cell(0, row)));
        }
        return names;
    }
    // Expected names take the same way as the cells in Surnames: the bytes Cp gives, made into a
    // QString by fromStdString.
    static QString U(const char* utf8) { return QString::fromStdString(Cp(utf8)); }

    // The order of these members matters: the tree and the form are built from the directory's
    // path, and the form is destroyed before the directory.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

TEST_F(ReportForm, LaysOutItsControlsAsDesigned) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Отчёт"));
    EXPECT_EQ(form.frameGeometry().size(), QSize(791, 511));
    const std::tuple<QWidget*, QRect, QString> controls[] = {
        {form.Label1, {8, 0, 70, 13}, "Класс/группа"},
        {form.sg1_, {168, 0, 45, 13}, "Предмет"},
        {form.Label2, {328, 0, 25, 13}, "Dата"},
        {form.GroupCB, {8, 16, 121, 21}, ""},
        {form.sg1, {8, 48, 769, 425}, ""},
        {form.DateCB, {328, 16, 121, 21}, ""},
        {form.SubjCB, {168, 16, 121, 21}, ""},
        {form.PrnBtn, {576, 14, 75, 25}, "Печать"},
        {form.BitBtn1, {696, 14, 75, 25}, "Закрыть"},
    };
    for (const auto& [widget, rect, caption] : controls) {
        // A label is held to its corner and its text. Its width depends on the font, so the size
        // in the table is not compared; the label must merely be wide enough for its text.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->pos(), rect.topLeft()) << caption.toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << caption.toStdString(); // never clipped
            EXPECT_EQ(label->text(), caption);
            continue;
        }
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), caption);
        }
    }
    // The order is not that of the screen: the grid follows the group, and the date comes before
    // the subject to its left. Six presses go round once: the first expects index 1, the grid, and
    // the sixth 6 % 6 = 0, the group list again.
    QWidget* tabOrder[] = {form.GroupCB, form.sg1, form.DateCB, form.SubjCB, form.PrnBtn, form.BitBtn1};
    EXPECT_EQ(QApplication::focusWidget(), form.GroupCB);
    for (std::size_t i = 1; i <= std::size(tabOrder); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tabOrder[i % std::size(tabOrder)]) << i;
    }
    EXPECT_EQ(form.sg1->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_EQ(form.sg1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.sg1->columnWidth(0), 160);
    EXPECT_EQ(form.sg1->columnWidth(3), 118);

    // The widths are fixed: a header border dragged wider springs nothing.
    QHeaderView* header = form.sg1->horizontalHeader();
    QWidget* strip = header->viewport();
    // The last pixel of column 0, where a header with movable borders would be gripped: 159 for a
    // column 160 wide.
    const int border = header->sectionViewportPosition(1) - 1;
    const int y = header->height() / 2;
    // The events go straight to the header's viewport, which is where a header takes its mouse
    // input. A full drag is played: hover, press, moves in steps of 10, release. Had the border
    // followed, column 0 would end about 60 wider than 160.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), strip->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(strip, &event);
    };
    send(QEvent::MouseMove, border, Qt::NoButton);
    send(QEvent::MouseButtonPress, border, Qt::LeftButton);
    for (int x = border; x <= border + 60; x += 10) {
        send(QEvent::MouseMove, x, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, border + 60, Qt::NoButton);
    EXPECT_EQ(form.sg1->columnWidth(0), 160);
    EXPECT_EQ(form.sg1->columnWidth(1), 160);
}

TEST_F(ReportForm, TheMouseCascadeShowsTheTestSortedBySurname) {
    // Names are ordered by character code, not by number, so "10Б" precedes "5А".
    EXPECT_EQ(Items(form.GroupCB), QStringList({"10Б", "5А"}));
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    EXPECT_EQ(Items(form.SubjCB), QStringList({"История", "Физика"}));
    EXPECT_EQ(Items(form.DateCB), QStringList({"12.05.2004", "19.05.2004", "broken"}));
    // Ё comes ahead of А here, where the alphabet would put it after Е: the sort goes by code.
    EXPECT_EQ(Surnames(), QStringList({U("Ёлкин"), U("Абрамов"), U("Петров")}));
    // The model leaves the heading row out, so its row 1 is row 2 of Cell, the second person. This
    // also checks that the name is shown as readable text.
    EXPECT_EQ(form.Grid().data(form.Grid().index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Абрамов"));

    PickItem(form.DateCB, "19.05.2004");
    EXPECT_EQ(Surnames(), QStringList({U("Сидоров")}));
    PickItem(form.GroupCB, "10Б"); // a new group clears everything after it
    EXPECT_EQ(form.SubjCB->count(), 0);
    EXPECT_EQ(form.DateCB->count(), 0);
    EXPECT_EQ(Surnames(), QStringList({""}));
}

TEST_F(ReportForm, TabFromAListedGroupWalksGridDateThenSubject) {
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, "5А");
    QTest::keyClick(form.GroupCB, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.sg1);
    QTest::keyClick(form.sg1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.DateCB);
    EXPECT_EQ(form.DateCB->count(), 0); // the subject text is empty and not listed
    QTest::keyClick(form.DateCB, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.SubjCB);
    // Entering by Tab fills the list just as a click does, from the group picked at the start.
    EXPECT_EQ(Items(form.SubjCB), QStringList({"История", "Физика"}));
    EXPECT_EQ(form.GroupCB->currentText(), "5А");
}

TEST_F(ReportForm, TypedTextThatIsNotListedIsClearedWhereTheCascadeChecksIt) {
    // `act` starts with "5А", "Физика", "12.05.2004" chosen and three people shown. The three
    // texts are what the lists must hold afterwards. `rows` leaves out the heading but counts the
    // blank row of a cleared table, so 1 means cleared and 3 means kept.
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* group;
        const char* subject;
        const char* date;
        int rows;
    };
    const Case cases[] = {
        {"typed date is cleared at once, table kept",
         [&] {
             ClickInto(form.DateCB);
             // Entering the list has already emptied the date, as the last case shows, so "x" is
             // the whole text.
             TypeText(form.DateCB, "x");
         },
         "5А", "Физика", "", 3},
        {"typed group, entering the date list clears group and subject",
         [&] {
             ClickInto(form.GroupCB);
             // Selecting first makes the typing replace "5А". What is typed, "5", begins a listed
             // name and still counts as not listed: the whole text has to match.
             form.GroupCB->lineEdit()->selectAll();
             TypeText(form.GroupCB, "5");
             ClickInto(form.DateCB);
         },
         "", "", "", 1},
        {"typed group, entering the subject list clears the group",
         [&] {
             ClickInto(form.GroupCB);
             form.GroupCB->lineEdit()->selectAll();
             TypeText(form.GroupCB, "нет");
             ClickInto(form.SubjCB);
         },
         "", "", "", 1},
        {"typed subject, entering the date list clears it",
         [&] {
             ClickInto(form.SubjCB);
             // The pick puts a listed subject in place before it is overtyped with "Физ", the
             // beginning of another listed one. The group is still valid, so it stays.
             PickItem(form.SubjCB, "История");
             form.SubjCB->lineEdit()->selectAll();
             TypeText(form.SubjCB, "Физ");
             ClickInto(form.DateCB);
         },
         "5А", "", "", 1},
        {"leaving the group list empties subject and date but keeps the table",
         [&] {
             // The group's text does not change here; leaving its list is enough to empty the two
             // after it.
             ClickInto(form.GroupCB);
             ClickInto(form.sg1);
         },
         "5А", "", "", 3},
        {"entering the date list again relists dates and empties the date",
         [&] {
             // The grid takes the focus first, so the click on the date list is an entering,
             // wherever the choice left the focus.
             ClickInto(form.sg1);
             ClickInto(form.DateCB);
         },
         "5А", "Физика", "", 3},
    };
    for (const auto& c : cases) {
        form.hide();
        ShowAndActivate(form);
        ChooseTest(form, "5А", "Физика", "12.05.2004");
        // The heading and three people; without this check a table that was never filled could
        // pass for a cleared one.
        ASSERT_EQ(form.Grid().RowCount(), 4) << c.name;
        c.act();
        EXPECT_EQ(form.GroupCB->currentText(), c.group) << c.name;
        EXPECT_EQ(form.SubjCB->currentText(), c.subject) << c.name;
        EXPECT_EQ(form.DateCB->currentText(), c.date) << c.name;
        EXPECT_EQ(form.Grid().RowCount(), c.rows + 1) << c.name;
    }
}

// Moving into the subject list, or a subject picked while the focus stays elsewhere (through the
// accessibility interface, which opens the popup without moving the focus), empties the date list and the
// table, from wherever the focus was once the results are shown.
TEST_F(ReportForm, TheSubjectListResetsDatesAndTableWhereverTheFocusComesFrom) {
    // An ASSERT in here ends just this lambda, so the checks of the case still run after it fails.
    const auto pickSubjectFromOutside = [&] {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.SubjCB);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->actionInterface(), nullptr);
        list->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.SubjCB->view()->isVisible(); }));
        // Row 0 is "История", the first of the two subjects in order, hence the subject these
        // cases expect.
        form.SubjCB->view()->setCurrentIndex(form.SubjCB->model()->index(0, 0));
        QTest::keyClick(form.SubjCB->view(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.SubjCB->view()->isVisible(); }));
    };
    // `from` has the focus before `act`, and `focus` must have it afterwards. A click or Tab ends
    // in the subject list with nothing chosen, while a pick from outside leaves the focus where it
    // was.
    struct Case {
        const char* name;
        QWidget* from;
        std::function<void()> act;
        const char* subject;
        QWidget* focus;
    };
    const Case cases[] = {
        {"date list, click into the subject list", form.DateCB, [&] { ClickInto(form.SubjCB); }, "", form.SubjCB},
        {"date list, Tab", form.DateCB, [&] { QTest::keyClick(form.DateCB, Qt::Key_Tab); }, "", form.SubjCB},
        {"grid, click into the subject list", form.sg1, [&] { ClickInto(form.SubjCB); }, "", form.SubjCB},
        {"grid, Tab twice", form.sg1,
         [&] {
             QTest::keyClick(form.sg1, Qt::Key_Tab);
             QTest::keyClick(form.DateCB, Qt::Key_Tab);
         },
         "", form.SubjCB},
        {"date list, a subject picked from outside", form.DateCB, pickSubjectFromOutside, "История", form.DateCB},
        {"grid, a subject picked from outside", form.sg1, pickSubjectFromOutside, "История", form.sg1},
    };
    for (const auto& c : cases) {
        form.hide();
        ShowAndActivate(form);
        ChooseTest(form, "5А", "Физика", "12.05.2004");
        ClickInto(c.from);
        ASSERT_EQ(QApplication::focusWidget(), c.from) << c.name;
        // Going to the date list or the grid must not touch the table; only then is the clearing
        // checked below the work of `act`.
        ASSERT_EQ(Surnames().size(), 3) << c.name;
        c.act();
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.name;
        EXPECT_EQ(form.SubjCB->currentText(), c.subject) << c.name;
        EXPECT_EQ(Items(form.SubjCB), QStringList({"История", "Физика"})) << c.name;
        EXPECT_EQ(form.DateCB->currentText(), "") << c.name;
        // The count is checked besides the text, as an empty text could still have the old dates
        // listed under it.
        EXPECT_EQ(form.DateCB->count(), 0) << c.name;
        EXPECT_EQ(Surnames(), QStringList({""})) << c.name;
        EXPECT_EQ(form.GroupCB->currentText(), "5А") << c.name;
    }
}

// The focus going back to the list that had it, when the window is shown again, is no entering.
TEST_F(ReportForm, ShowingTheWindowAgainEntersNoList) {
    struct Case {
        const char* name;
        DropDownList* list;
        bool modal;
    };
    const Case cases[] = {
        {"date list, show", form.DateCB, false},
        {"date list, exec", form.DateCB, true},
        {"subject list, show", form.SubjCB, false},
        {"subject list, exec", form.SubjCB, true},
    };
    for (const auto& c : cases) {
        ClickInto(c.list);
        ASSERT_EQ(QApplication::focusWidget(), c.list) << c.name;
        form.hide();
        // Created after the click above, so the entering that click causes is not counted.
        QSignalSpy entered(c.list, &DropDownList::Entered);
        QWidget* focusShown = nullptr;
        if (c.modal) {
            // exec blocks until the dialog closes, so this is queued beforehand and runs inside
            // its loop. The focus is noted before the click on "Закрыть", which hides the window
            // and lets exec return.
            QTimer::singleShot(0, [&] {
                Activate(form);
                focusShown = QApplication::focusWidget();
                form.BitBtn1->click();
            });
            form.exec();
        } else {
            ShowAndActivate(form);
            focusShown = QApplication::focusWidget();
        }
        EXPECT_EQ(entered.count(), 0) << c.name;
        EXPECT_EQ(focusShown, c.list) << c.name;
        // The exec cases end with the window hidden, and the next case starts with a click into
        // it.
        if (!form.isVisible()) {
            ShowAndActivate(form);
        }
    }
}

TEST_F(ReportForm, EveryShowingStartsCleanWithTheGroupsReadAfresh) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    // While the window stays open its group list is not read again, wherever the focus goes.
    tree.Group("11А");
    for (QWidget* control : std::initializer_list<QWidget*>{form.SubjCB, form.sg1, form.DateCB, form.GroupCB}) {
        ClickInto(control);
    }
    // Opening the popup is one more moment at which the list might be read again, so it is tried
    // as well as the focus.
    QTest::keyClick(form.GroupCB, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.GroupCB->view()->isVisible(); }));
    // Sent to the popup's view, Esc closes the popup alone; sent to the form's own controls it
    // would press "Закрыть" and hide the window.
    QTest::keyClick(form.GroupCB->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.GroupCB->view()->isVisible(); }));
    EXPECT_EQ(Items(form.GroupCB), QStringList({"10Б", "5А"}));
    form.hide();
    tree.Group("11А");
    ShowAndActivate(form);
    // The new group appears between the old ones, since the list is sorted: "10Б", "11А", "5А".
    EXPECT_EQ(Items(form.GroupCB), QStringList({"10Б", "11А", "5А"}));
    EXPECT_EQ(form.GroupCB->currentText(), "");
    EXPECT_EQ(form.SubjCB->count(), 0);
    EXPECT_EQ(form.DateCB->count(), 0);
    EXPECT_EQ(Surnames(), QStringList({""}));
    EXPECT_EQ(form.Grid().Cell(0, 0), Cp("Фамилия"));
}

TEST_F(ReportForm, ATruncatedFileShowsTheErrorReportAndKeepsTheRowsRead) {
    // The watcher has to exist before the choice is made: the message box opens during it and
    // would otherwise wait for an answer.
    ModalWatcher watcher;
    ChooseTest(form, "5А", "Физика", "broken");
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Read beyond end of file.");
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    // The names stand in the file's order, "Яковлев" first, so rows from a failed reading are left
    // unsorted. The cut third record adds no row.
    EXPECT_EQ(Surnames(), QStringList({U("Яковлев"), U("Абрамов")}));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ReportForm, AMissingResultsDirectoryGivesEmptyListsAndNoMessage) {
    testkit::TempDir empty;
    TReportForm other(DataDirs::At(empty.Path()));
    // Set up before the window is shown, so a box raised while the groups are read would be seen
    // too, not just one from entering the lists.
    ModalWatcher watcher;
    ShowAndActivate(other);
    ClickInto(other.SubjCB);
    ClickInto(other.DateCB);
    EXPECT_EQ(other.GroupCB->count(), 0);
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(ReportForm, EscAndTheCloseButtonBothPressClose) {
    int closes = 0;
    QObject::connect(form.BitBtn1, &QPushButton::clicked, [&] { ++closes; });
    // Esc presses "Закрыть" wherever the focus is: a list, the grid, a button.
    QWidget* const focused[] = {form.GroupCB, form.sg1, form.DateCB, form.SubjCB, form.PrnBtn, form.BitBtn1};
    for (QWidget* control : focused) {
        ShowAndActivate(form);
        ChooseTest(form, "5А", "Физика", "12.05.2004");
        // The focus is set directly because a click on either button would press it, and one on
        // "Закрыть" would end the case early.
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible()) << control->objectName().toStdString();
    }
    ShowAndActivate(form);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    ShowAndActivate(form);
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Six presses of Esc, one click and one close() make eight, so closing the window by its frame
    // has to go through the button's click as well.
    EXPECT_EQ(closes, static_cast<int>(std::size(focused)) + 2);
}

TEST_F(ReportForm, OpensCentredFirstAndWhereItWasLeftAfterwards) {
    const QRect screen = form.screen()->availableGeometry();
    // One pixel is allowed for rounding, as a window and a screen whose sizes are not both odd or
    // both even cannot share a centre exactly.
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form.frameGeometry().center().y() - screen.center().y()), 1);
    form.move(40, 30);
    form.hide();
    ShowAndActivate(form);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(form.frameGeometry().size(), QSize(791, 511));
}
