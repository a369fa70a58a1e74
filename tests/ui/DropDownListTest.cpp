/*
 * Tests the editable drop-down list as a user meets it: typing, picking, stepping with arrows and
 * moving the focus. The fixture turns the signals of two lists into one ordered log, and the tests
 * compare that log with the exact sequence or number of notices expected. Most of them clear it
 * after their preparation, so only the action under test is counted. Short waits before a
 * comparison let late or doubled signals arrive, and changes made by code must leave the log
 * empty.
 */
#include "ui/DropDownList.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Typing.h"
#include "ui/MessageBoxes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using testkit::Cp;

namespace {

// Two lists and a button in a shown, active window; every event of the lists is logged in order.
class ListsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (auto* list : {a, b}) {
            // The layout gives the lists to the window, which deletes them; window is a member and
            // goes with the fixture.
            layout->addWidget(list);
            const QString name = list == a ? "a" : "b";
            QObject::connect(list, &DropDownList::Changed, [this, name] { log << name + ".change"; });
            QObject::connect(list, &DropDownList::Entered, [this, name] { log << name + ".enter"; });
            QObject::connect(list, &DropDownList::Left, [this, name] { log << name + ".leave"; });
        }
        layout->addWidget(button);
        a->AddItems({Cp("банан"), Cp("Банан"), Cp("абрикос")});
        window.show();
        QApplication::setActiveWindow(&window);
        // Without an active window the lists would get no real focus, and key and focus tests
        // would mean nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        a->setFocus(Qt::OtherFocusReason);
        // Drops the entry that giving a the focus has just made, so tests start with a focused and
        // an empty log.
        log.clear();
    }

    QWidget window;
    DropDownList* a = new DropDownList;
    DropDownList* b = new DropDownList;
    QPushButton* button = new QPushButton("x");
    QStringList log;
};

} // namespace

TEST_F(ListsWindow, TypedTextStaysAsTypedAndEveryEditIsOneChange) {
    TypeText(a, QStringLiteral("ба"));
    EXPECT_EQ(a->Text(), Cp("ба")); // no completion to "банан"
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::keyClick(a, Qt::Key_Return); // no new item from Enter
    EXPECT_EQ(a->Text(), Cp("б"));
    EXPECT_EQ(a->ItemCount(), 3);
    // Two characters and one Backspace make three changes; Return adds none.
    EXPECT_EQ(log, QStringList({"a.change", "a.change", "a.change"}));
}

TEST_F(ListsWindow, EveryKindOfUserEditIsExactlyOneChange) {
    struct Case {
        const char* name;
        std::function<void()> edit; // on a, holding "ба" with the cursor at its end
    };
    const Case cases[] = {
        {"one character typed", [&] { TypeText(a, "н"); }},
        {"Backspace", [&] { QTest::keyClick(a, Qt::Key_Backspace); }},
        {"Delete",
         [&] {
             a->lineEdit()->setCursorPosition(0);
             QTest::keyClick(a, Qt::Key_Delete);
         }},
        {"paste",
         [&] {
             QApplication::clipboard()->setText("нан");
             QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
         }},
        {"undo",
         [&] {
             // Gives undo something to take back. The wait and the clearing keep this preparatory
             // edit out of the count.
             TypeText(a, "н");
             QTest::qWait(10);
             log.clear();
             QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
         }},
    };
    for (const auto& c : cases) {
        // The list is shared by the cases, so text and cursor are set anew; SetText itself logs
        // nothing.
        a->SetText(Cp("ба"));
        a->lineEdit()->end(false);
        log.clear();
        c.edit();
        QTest::qWait(10); // an edit told late would show here
        EXPECT_EQ(log, QStringList({"a.change"})) << c.name;
    }
}

TEST_F(ListsWindow, EnterOrLeavingOnTextThatEqualsAnItemIsNoPick) {
    TypeText(a, QStringLiteral("Банан"));
    log.clear();
    QTest::keyClick(a, Qt::Key_Return);
    QTest::keyClick(a, Qt::Key_Tab);
    // Neither Return nor Tab reports a change, though the typed text equals the second item: only
    // the move of the focus is logged.
    EXPECT_EQ(log, QStringList({"a.leave", "b.enter"}));
    EXPECT_EQ(a->Text(), Cp("Банан"));
}

TEST_F(ListsWindow, APickFromThePopupIsOneChangeWithTheItemAsText) {
    QString textAtChange;
    // Reads the text during the signal, to show that a handler already sees the picked item and
    // not the text before it.
    QObject::connect(a, &DropDownList::Changed, [&] { textAtChange = a->currentText(); });
    QTest::keyClick(a, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->view()->isVisible(); }));
    QTest::keyClick(a->view(), Qt::Key_Down);
    QTest::keyClick(a->view(), Qt::Key_Return);
    EXPECT_EQ(log, QStringList({"a.change"})); // opening and closing the popup is no leaving
    EXPECT_EQ(textAtChange, a->currentText());
    EXPECT_EQ(a->Text(), a->Item(a->currentIndex()));
}

TEST_F(ListsWindow, EditsThroughTheAccessibilityInterfaceAreUserEditsToo) {
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(a->lineEdit());
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->editableTextInterface(), nullptr);
    // Each arrives as its own call from the accessibility bus, and is told once it has been made.
    edit->setText(QAccessible::Value, QStringLiteral("Банан"));
    // The notice comes after the call has returned, so the test waits for it before making the
    // next edit; otherwise two edits could no longer be told apart.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(a->Text(), Cp("Банан"));
    edit->editableTextInterface()->insertText(0, QStringLiteral("x"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }));
    edit->editableTextInterface()->deleteText(0, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 3; }));
    // Leaves time for a surplus fourth notice to show up.
    QTest::qWait(20);
    EXPECT_EQ(log, QStringList({"a.change", "a.change", "a.change"}));
}

TEST_F(ListsWindow, PickingTheItemAlreadyCurrentIsOneChange) {
    // Right after the items come in, the first one is current though the text is empty.
    b->AddItems({Cp("первый"), Cp("второй")});
    PickItem(b, QStringLiteral("второй"));
    PickItem(b, QStringLiteral("первый"));
    ClickInto(b);
    // Refilling follows a pick of the first item, so the pick below lands on the same row and text
    // as the last one. It must still be reported, exactly once.
    b->Empty();
    b->AddItems({Cp("первый"), Cp("второй")});
    log.clear();
    PickItem(b, QStringLiteral("первый"));
    QTest::qWait(20);
    EXPECT_EQ(log, QStringList({"b.change"}));
}

TEST_F(ListsWindow, SteppingThroughItemsWithTheArrowKeysIsOnePickEach) {
    QString textAtChange;
    QObject::connect(a, &DropDownList::Changed, [&] { textAtChange = a->currentText(); });
    QTest::keyClick(a, Qt::Key_Down);
    // The text has to match the new current item already when the change is told, and not just
    // after the key has been handled.
    EXPECT_EQ(textAtChange, a->itemText(a->currentIndex()));
    QTest::keyClick(a, Qt::Key_Down);
    EXPECT_EQ(log, QStringList({"a.change", "a.change"}));
    EXPECT_EQ(a->currentText(), a->itemText(a->currentIndex()));
}

TEST_F(ListsWindow, AfterTheItemsAreSetNoItemIsCurrentSoTheFirstDownPicksTheFirst) {
    struct Case {
        const char* name;
        std::function<void()> act; // on b, filled with "первый", "второй", "третий" and focused
        std::string text;
        int changes;
    };
    const Case cases[] = {
        {"Down", [&] { QTest::keyClick(b, Qt::Key_Down); }, "первый", 1},
        {"Down twice",
         [&] {
             QTest::keyClick(b, Qt::Key_Down);
             QTest::keyClick(b, Qt::Key_Down);
         },
         "второй", 2},
        {"Up with no current item", [&] { QTest::keyClick(b, Qt::Key_Up); }, "", 0},
        {"Down after the current item was removed",
         [&] {
             PickItem(b, "второй");
             // Removing the current item leaves none current, so Down starts again at the first.
             // The pick and the step make the two changes; RemoveItem and SetText add nothing.
             b->RemoveItem(1);
             b->SetText({});
             QTest::keyClick(b, Qt::Key_Down);
         },
         "первый", 2},
        {"Down after an item before the current one was removed",
         [&] {
             PickItem(b, "второй");
             // The current item slides from row 1 to row 0 and remains current, so Down goes to
             // its neighbour "третий" and not back to the start.
             b->RemoveItem(0);
             QTest::keyClick(b, Qt::Key_Down);
         },
         "третий", 2},
        {"Down in the popup, then Return",
         [&] {
             QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(QTest::qWaitFor([&] { return b->view()->isVisible(); }));
             QTest::keyClick(b->view(), Qt::Key_Down);
             QTest::keyClick(b->view(), Qt::Key_Return);
         },
         "первый", 1},
        {"filled again after a pick",
         [&] {
             PickItem(b, "третий");
             // Emptying the list forgets the position too: Down picks the first item although the
             // third was picked before.
             b->Empty();
             b->AddItems({Cp("первый"), Cp("второй"), Cp("третий")});
             QTest::keyClick(b, Qt::Key_Down);
         },
         "первый", 2},
    };
    for (const auto& c : cases) {
        // Starts each case from the same three items with none current, whatever the case before
        // did to the list.
        b->Empty();
        b->AddItems({Cp("первый"), Cp("второй"), Cp("третий")});
        ClickInto(b);
        EXPECT_EQ(b->currentIndex(), -1) << c.name;
        // Comes after the click, whose focus change would otherwise be in the log.
        log.clear();
        c.act();
        QTest::qWait(10);
        EXPECT_EQ(b->currentText().toStdString(), c.text) << c.name;
        // Counts the changes alone, so focus entries made while picking do not matter.
        EXPECT_EQ(log.count("b.change"), c.changes) << c.name << ": " << log.join(' ').toStdString();
    }
}

TEST_F(ListsWindow, ThePopupHighlightsOnlyAnItemEqualToTheText) {
    struct Case {
        const char* name;
        std::function<void()> before; // on b, filled with "x", "y", "x" and focused
        int highlighted;
    };
    // The highlight follows the text. With "x" at rows 0 and 2 the first is taken, unless the
    // current item itself equals the text, in which case row 2 keeps it. Text that matches no item
    // highlights nothing, even right after a pick.
    const Case cases[] = {
        {"freshly filled", [] {}, -1},
        {"text equal to an item", [&] { b->SetText("y"); }, 1},
        {"text equal to two items", [&] { b->SetText("x"); }, 0},
        {"the current one of two equal items",
         [&] {
             PickItem(b, "x");
             // PickItem finds the first "x", row 0; this moves on to its twin at row 2, which the
             // text alone could not tell apart.
             b->setCurrentIndex(2);
         },
         2},
        {"an item picked, then the text edited",
         [&] {
             PickItem(b, "y");
             TypeText(b, "z");
         },
         -1},
    };
    for (const auto& c : cases) {
        b->Empty();
        b->AddItems({"x", "y", "x"});
        ClickInto(b);
        c.before();
        // Kept from before the popup opens, so that a change made by opening it would be noticed
        // as well.
        const std::string text = b->Text();
        QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->view()->isVisible(); })) << c.name;
        EXPECT_EQ(b->view()->currentIndex().row(), c.highlighted) << c.name;
        if (c.highlighted < 0) {
            // Enter with nothing highlighted closes the popup and picks nothing.
            log.clear();
            QTest::keyClick(b->view(), Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !b->view()->isVisible(); })) << c.name;
            EXPECT_EQ(b->Text(), text) << c.name;
            EXPECT_TRUE(log.isEmpty()) << c.name;
        } else {
            // Closes the popup without a pick.
            QTest::keyClick(b->view(), Qt::Key_Escape);
        }
        // The next case refills the same list and must not find its popup still open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !b->view()->isVisible(); })) << c.name;
    }
}

TEST_F(ListsWindow, ChangesMadeByCodeFireNothing) {
    // The calls cover setting text, adding, removing, sorting and emptying, and the last one fills
    // a list that had no items.
    a->SetText(Cp("абрикос"));
    a->AddItems({Cp("вишня")});
    a->RemoveItem(0);
    a->SetSorted(true);
    a->Empty();
    b->AddItems({Cp("x")});
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
    EXPECT_EQ(a->Text(), "");
    EXPECT_EQ(a->ItemCount(), 0);
}

TEST_F(ListsWindow, AddingItemsKeepsTheTextAsItWas) {
    b->AddItems({Cp("первый"), Cp("второй")});
    EXPECT_EQ(b->Text(), ""); // a list that had no items shows no item on its own
    b->SetText(Cp("набрано"));
    b->AddItems({Cp("третий")});
    EXPECT_EQ(b->Text(), Cp("набрано"));
}

TEST_F(ListsWindow, FocusMovesByTabAndMouseEnterAndLeaveInOrder) {
    QTest::keyClick(a, Qt::Key_Tab);
    QTest::mouseClick(a->lineEdit(), Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(b->lineEdit(), Qt::LeftButton);
    QTest::keyClick(b, Qt::Key_Backtab);
    // A leave comes before the matching enter. The click on the button logs only "a.leave", since
    // the button is not watched, and the next click then logs only "b.enter".
    EXPECT_EQ(log,
              QStringList({"a.leave", "b.enter", "b.leave", "a.enter", "a.leave", "b.enter", "b.leave", "a.enter"}));
}

TEST_F(ListsWindow, AMessageBoxOrShowingTheWindowAgainIsNoEnteringOrLeaving) {
    {
        // Must exist before the warning opens, as the call blocks until the box is answered. The
        // inner block ends the polling once that is done.
        ModalWatcher watcher;
        ShowWarning(QStringLiteral("x"));
        ASSERT_EQ(watcher.Boxes().size(), 1u);
    }
    QApplication::setActiveWindow(&window);
    // Waits until the window is active again, so that focus events caused by the return are in the
    // log before it is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    window.hide();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
    // An empty log alone would also fit a list that lost the focus silently.
    EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST(DropDownList, SortedListsUseRussianCollationAndIsListedTextComparesBytes) {
    DropDownList list;
    list.SetSorted(true);
    list.AddItems({Cp("в"), Cp("Ж"), Cp("Б"), Cp("а")});
    // A second batch has to be merged into the sorted items, not appended after them.
    list.AddItems({Cp("Ё"), Cp("е"), Cp("10"), Cp("9")});
    QStringList items;
    for (int i = 0; i < list.ItemCount(); ++i) {
        items << list.itemText(i);
    }
    // Letters sort by alphabet before case, giving а, Б, в, with Ё beside е and ahead of Ж.
    // Numbers compare as text, so "10" comes before "9".
    EXPECT_EQ(items, QStringList({"10", "9", "а", "Б", "в", "е", "Ё", "Ж"}));
    EXPECT_EQ(list.maxVisibleItems(), 8);

    EXPECT_FALSE(IsListedText(list)); // an empty text is listed only where an item is empty
    list.SetText(Cp("ж"));
    // Case counts here: "ж" does not match the listed "Ж".
    EXPECT_FALSE(IsListedText(list));
    list.SetText(Cp("Ж"));
    EXPECT_TRUE(IsListedText(list));
    list.AddItems({""});
    list.SetText("");
    EXPECT_TRUE(IsListedText(list));
    list.Empty();
    // The text is empty as before, but the empty item that made it listed is gone.
    EXPECT_FALSE(IsListedText(list));
}
