/*
 * Checks that a BusyScope suppresses form handlers and shows the wait pointer while it lives, that
 * nested scopes count as one until the outermost ends, and that painting goes on meanwhile.
 */
#include "ui/BusyScope.h"
#include "ui/Handlers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Empty when no override pointer is set, which tells that state from an ordinary arrow.
std::optional<Qt::CursorShape> OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(BusyScope, DropsHandlersAndShowsTheWaitPointerUntilTheOutermostScopeEnds) {
    QPushButton button;
    int clicks = 0;
    ConnectHandler(&button, &QPushButton::clicked, &button, [&] { ++clicks; });

    EXPECT_FALSE(BusyScope::Active());
    EXPECT_EQ(OverrideShape(), std::nullopt);
    {
        // Held by pointer so that reset() can end it at a chosen moment.
        auto outer = std::make_unique<BusyScope>();
        {
            const BusyScope inner;
            button.click();
        }
        // The inner scope's end does not end the outer one.
        EXPECT_TRUE(BusyScope::Active());
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        button.click();
        RunFormHandler([&] { ++clicks; });
        // Covers three attempts: a click in the inner scope, one after it, and a handler run
        // directly. None is made up for later, as the final count of 1 shows.
        EXPECT_EQ(clicks, 0);
        outer.reset();
    }
    EXPECT_FALSE(BusyScope::Active());
    EXPECT_EQ(OverrideShape(), std::nullopt);
    button.click();
    EXPECT_EQ(clicks, 1);
}

TEST(BusyScope, WindowsGoOnPainting) {
    PaintCounter widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const BusyScope busy;
    const int before = widget.paints;
    // Paints before it returns, so the counter can be read at once.
    widget.repaint();
    EXPECT_GT(widget.paints, before);
}
