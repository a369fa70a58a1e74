#pragma once

#include <QComboBox>
#include <string>
#include <string_view>
#include <vector>

class QStringListModel;

// An editable drop-down list whose text and items are Windows-1251. Typed text stays exactly as typed.
// Changed fires only for a user's pick (the text is the item by then) or a user's edit, once per edit;
// Entered and Left only when the keyboard focus really moves in or out, by mouse or Tab.
class DropDownList : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownList(QWidget* parent = nullptr);

    // Sorted lists keep their items in Russian collation order.
    void SetSorted(bool sorted);
    bool Sorted() const { return sorted_; }

    std::string Text() const;
    void SetText(std::string_view text);

    int ItemCount() const { return count(); }
    std::string Item(int index) const;
    void AddItems(const std::vector<std::string>& items);
    void RemoveItem(int index);
    // Removes the items and empties the text.
    void Empty();

signals:
    void Changed();
    void Entered();
    void Left();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStringListModel* items_;
    bool sorted_ = false;
};

// True when the list's text equals one of its items, byte for byte.
bool IsListedText(const DropDownList& list);
