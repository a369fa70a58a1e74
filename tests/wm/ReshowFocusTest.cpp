// The report window shown again under a real window manager, where activation and focus come from the
// X server: the list that had the focus gets it back without being entered.
#include "report/ReportFrmUnt.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Active by the window manager's doing; one that is slow to give a new window the focus is asked to.
bool WaitActive(QWidget& window) {
    if (!QTest::qWaitForWindowActive(&window, 2000)) {
        window.activateWindow();
    }
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000);
}

} // namespace

TEST(ReportWindowUnderAWindowManager, ShowingItAgainEntersNoList) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testkit::TempDir tmp;
    testkit::TreeWriter tree(tmp.Path());
    tree.Results("5А", "Физика", "12.05.2004", {testkit::Person("Петров")});
    TReportForm form(DataDirs::At(tmp.Path()));
    form.show();
    ASSERT_TRUE(WaitActive(form));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.list; })) << c.name;
        QTest::keyClick(c.list, Qt::Key_Escape); // closes the window
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); })) << c.name;
        QTest::qWait(50);
        QSignalSpy entered(c.list, &DropDownList::Entered);
        QWidget* focusShown = nullptr;
        if (c.modal) {
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(WaitActive(form)) << c.name;
                QTest::qWait(100); // the window manager's own focus events come in
                focusShown = QApplication::focusWidget();
                form.BitBtn1->click();
            });
            form.exec();
            form.show();
        } else {
            form.show();
        }
        ASSERT_TRUE(WaitActive(form)) << c.name;
        QTest::qWait(100);
        if (!c.modal) {
            focusShown = QApplication::focusWidget();
        }
        EXPECT_EQ(entered.count(), 0) << c.name;
        EXPECT_EQ(focusShown, c.list) << c.name;
    }
}
