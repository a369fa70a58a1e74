/*
 * Drives forms through simulated keys and clicks, waiting after activation and popup changes until
 * the window system has caught up. PickItem relies on ClickInto for the focus, and ClickInto aims
 * at the child widget that really takes the mouse.
 */
#include "tests/support/FormDriver.h"

#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

void ShowAndActivate(QWidget& window) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    Activate(window);
}

void PickItem(DropDownList* list, const QString& item) {
    const int index = list->findText(item, Qt::MatchExactly);
    ASSERT_GE(index, 0) << item.toStdString();
    // A list that already has the focus gets no further click, so no needless mouse events reach
    // it.
    if (!list->hasFocus()) {
        ClickInto(list);
    }
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }));
    // This only moves the highlight in the popup; the Return that follows makes the pick.
    list->view()->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->view()->isVisible(); }));
}

void ClickInto(QWidget* control) {
    QWidget* target = control;
    if (auto* list = qobject_cast<DropDownList*>(control)) {
        target = list->lineEdit();
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        target = area->viewport();
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
}

QStringList Items(const DropDownList* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}
