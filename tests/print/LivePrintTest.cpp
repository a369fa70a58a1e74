/*
 * Prints the live window's table with Ctrl+P, appends a record to the results file behind it,
 * waits for the grid to show it and prints again. The first printout must hold the two original
 * people, the second all three in sorted order.
 */
#include "live/LiveWindow.h"

#include "testkit/Fixture.h"
#include "tests/live/LiveSupport.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"

#include <QTest>

using testkit::Cp;
using testkit::Person;

namespace {

using LivePrint = PdfQueueTest;

// Ctrl+P prints the table as it is at that moment, under the report's title: a record appended since is in the
// next printout, in its place.
TEST_F(LivePrint, PrintsTheTableAsItStandsThenUnderTheReportsTitle) {
    testkit::TempDir tmp;
    const auto file =
        testkit::TreeWriter(tmp.Path()).Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов")});
    LiveWindow window(file, {Cp("5А"), Cp("Физика"), Cp("12.05.2004")});
    ShowAndActivate(window);
    // The header row counts too: two records make three rows, and the appended one makes four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Grid().RowCount() == 3; }, 3000));
    const ModalWatcher watcher;
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    const int first = NewJob();
    ASSERT_NE(first, 0);
    std::string text = printtest::PdfText(spooler_->JobDocument(first));
    ExpectTitleAndHeader(text);
    ExpectInThisOrder(text, {"Абрамов", "Пахомов"});

    // NewJob accepts exactly one id outside jobsBefore_; without this the second call would find
    // two and return 0.
    jobsBefore_.insert(first);
    livetest::Append(file, livetest::BytesOf({Person("Ёлкин")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Grid().RowCount() == 4; }, 3000));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    const int second = NewJob();
    ASSERT_NE(second, 0);
    text = printtest::PdfText(spooler_->JobDocument(second));
    // Ё has a lower character code than А, so the appended record is expected first.
    ExpectInThisOrder(text, {"Ёлкин", "Абрамов", "Пахомов"});
    EXPECT_TRUE(watcher.Boxes().empty());
}

} // namespace
