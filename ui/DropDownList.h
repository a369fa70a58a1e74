#pragma once

#include <QComboBox>
#include <string>
#include <string_view>
#include <vector>

class QStringListModel;

// An editable drop-down list whose text and items are Windows-1251. Typed text stays exactly as typed.
// Changed fires only for a user's pick (the text is the item by then) or a user's edit, once per edit,
// whether typed or made through an assistive technology; never for changes made by code. Entered and
// Left fire only when the keyboard focus really moves in or out, by mouse or Tab. No item is current
// after the items are set, so the first Down picks the first item, and the popup highlights only an
// item equal to the text.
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

    void showPopup() override;

signals:
    void Changed();
    void Entered();
    void Left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Runs a change of the program's own, which no one is told of.
    template <class Change> void ByCode(Change change);
    void OnTextChanged();

    QStringListModel* items_;
    bool sorted_ = false;
    int codeChanges_ = 0;
    bool typedEditTold_ = false;        // a keystroke's edit already told; its textChanged follows
    bool assistiveEditPending_ = false; // an edit with no keystroke, unless a pick turns out to have made it
};

// True when the list's text equals one of its items, byte for byte.
bool IsListedText(const DropDownList& list);
// The first item equal to the list's text, byte for byte; -1 when there is none.
int ListedTextIndex(const DropDownList& list);
