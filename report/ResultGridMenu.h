#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>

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
    // Appends an item; its handler runs as the window's handlers do.
    QAction* AddItem(const QString& text, const QKeySequence& shortcut, Reach reach, std::function<void()> handler);
    QMenu& Menu() { return *menu_; }

private:
    bool HasData() const;
    void UpdateItems();

    TextGrid& grid_;
    QWidget& window_;
    QMenu* menu_;
};
