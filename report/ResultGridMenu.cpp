/*
 * Builds the grid's context menu and keeps its items enabled or disabled as the table changes.
 * AddItem registers an action with both the menu and the widget where its shortcut works.
 * UpdateItems then decides its state, by the item's own rule or else by HasData, on changes of the
 * model and before the menu opens.
 */
#include "report/ResultGridMenu.h"

#include "ui/Handlers.h"
#include "ui/TextGrid.h"

#include <QAction>
#include <QMenu>

ResultGridMenu::ResultGridMenu(TextGrid& grid, QWidget& window)
    : QObject(&window), grid_(grid), window_(window), menu_(new QMenu(&grid)) {
    menu_->setAccessibleName(QStringLiteral("Результаты"));
    connect(&grid_, &TextGrid::ContextMenuWanted, this, [this](QPoint at) {
        // Refreshed here as well, because an item's own rule may depend on things that send no
        // model signal.
        UpdateItems();
        menu_->popup(at);
    });
    const auto watch = [this](auto signal) { connect(grid_.GridModel(), signal, this, &ResultGridMenu::UpdateItems); };
    watch(&QAbstractItemModel::modelReset);
    watch(&QAbstractItemModel::dataChanged);
    watch(&QAbstractItemModel::rowsInserted);
    watch(&QAbstractItemModel::rowsRemoved);
    watch(&QAbstractItemModel::layoutChanged);
}

ResultGridMenu::~ResultGridMenu() = default;

QAction* ResultGridMenu::AddItem(const QString& text, const QKeySequence& shortcut, Reach reach,
                                 std::function<void()> handler, std::function<bool()> enabledWhen) {
    auto* action = new QAction(text, menu_);
    action->setShortcut(shortcut);
    // The shortcut works only while the grid itself has the focus, so other widgets can use the
    // same keys.
    if (reach == Reach::Grid) {
        action->setShortcutContext(Qt::WidgetShortcut);
        grid_.addAction(action);
    } else {
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action);
    }
    menu_->addAction(action);
    ConnectHandler(action, &QAction::triggered, this, std::move(handler));
    if (enabledWhen) {
        enabledWhen_[action] = std::move(enabledWhen);
    }
    action->setEnabled(enabledWhen_.count(action) ? enabledWhen_[action]() : HasData());
    return action;
}

bool ResultGridMenu::HasData() const {
    const TextGridModel* grid = grid_.GridModel();
    // Row 0 holds the headings, and an empty table still keeps one blank row, so the row count
    // alone does not tell whether there is data.
    if (grid == nullptr || grid->RowCount() < 2) {
        return false;
    }
    for (int col = 0; col < grid->ColCount(); ++col) {
        if (!grid->Cell(col, 1).empty()) {
            return true;
        }
    }
    return false;
}

void ResultGridMenu::UpdateItems() {
    const bool enabled = HasData();
    for (QAction* action : menu_->actions()) {
        const auto own = enabledWhen_.find(action);
        action->setEnabled(own != enabledWhen_.end() ? own->second() : enabled);
    }
}
