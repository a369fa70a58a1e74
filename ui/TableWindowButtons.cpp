/*
 * Builds the button row and gives each action its mouse and keyboard routes. Copy, save and print
 * run through ConnectHandler, which drops them while the program is busy; close goes straight to
 * the dialog.
 */
#include "ui/TableWindowButtons.h"

#include "ui/Handlers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <utility>

QWidget* LayOutTableWindowButtons(QDialog& window, QAbstractItemView& table, const TableWindowButtons& buttons,
                                  const TableWindowActions& actions) {
    auto* row = new QWidget(&window);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {buttons.copy, buttons.save, buttons.print, buttons.close}) {
        // Buttons in a dialog are auto-default, so Enter pressed in the table would otherwise
        // click one of them.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    // ConnectHandler keeps its own copy of the function, so the actions struct need not outlive
    // this call.
    ConnectHandler(buttons.copy, &QPushButton::clicked, &window, actions.copy);
    ConnectHandler(buttons.save, &QPushButton::clicked, &window, actions.save);
    ConnectHandler(buttons.print, &QPushButton::clicked, &window, actions.print);
    QObject::connect(buttons.close, &QPushButton::clicked, &window, &QDialog::accept);

    auto* copy = new QAction(&window);
    copy->setShortcut(QKeySequence::Copy);
    // This context fires only while the table itself has the focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    table.addAction(copy);
    ConnectHandler(copy, &QAction::triggered, &window, actions.copy);
    const std::pair<QKeySequence, QPushButton*> shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_S), buttons.save},
                                                               {QKeySequence(Qt::CTRL | Qt::Key_P), buttons.print}};
    for (const auto& [keys, button] : shortcuts) {
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        window.addAction(action);
        // Going through click() reuses the button's connection, and a disabled button ignores its
        // shortcut too.
        QObject::connect(action, &QAction::triggered, button, &QPushButton::click);
        button->setToolTip(keys.toString(QKeySequence::NativeText));
    }
    return row;
}
