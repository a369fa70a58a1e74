#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QWidget;
class TextGrid;

// The result grid's context menu, opened by right click, the Menu key or Shift+F10. Each item is also a
// shortcut of the window (or of the grid alone, for items that act on its cells), and is disabled while the
// table holds no data row.
class ResultGridMenu : public QObject {
    Q_OBJECT

public:
    ResultGridMenu(TextGrid& grid, QWidget& window);
    ~ResultGridMenu() override;

    enum class Reach { Window, Grid };
    // Appends an item; its handler runs as the window's handlers do. enabledWhen, if given, replaces the
    // rule that the table must hold data.
    QAction* AddItem(const QString& text, const QKeySequence& shortcut, Reach reach, std::function<void()> handler,
                     std::function<bool()> enabledWhen = {});
    QMenu& Menu() { return *menu_; }
    // Enables and disables the items afresh; for rules that depend on more than the table.
    void UpdateItems();

private:
    bool HasData() const;

    TextGrid& grid_;
    QWidget& window_;
    QMenu* menu_;
    std::map<QAction*, std::function<bool()>> enabledWhen_;
};
