#include "ui/DropDownList.h"

#include "text/Cp1251.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QStringListModel>
#include <algorithm>
#include <utility>

namespace {

bool IsRealFocusMove(const QWidget& list, const QFocusEvent& event) {
    // A dialog shown again hands the focus back to the control that had it by sending that control a
    // focus-in of its own, reason Tab, while the focus is still elsewhere: that is no move.
    if ((event.type() == QEvent::FocusIn) != list.hasFocus()) {
        return false;
    }
    switch (event.reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        // Opening or closing the popup moves the focus too, but is neither entering nor leaving.
        return QApplication::activePopupWidget() == nullptr;
    default:
        // Popup, ActiveWindow (window shown again, message box closed) and the rest.
        return false;
    }
}

const QCollator& RussianCollator() {
    static const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    return collator;
}

} // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent), items_(new QStringListModel(this)) {
    // Items as plain strings: a listing of thousands goes in as one reset, not one item object each.
    setModel(items_);
    view()->installEventFilter(this);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    setDuplicatesEnabled(true);
    // Qt 6.4 turns finishing an edit into an "activated" when the text equals an item; that is no pick.
    if (!QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, SLOT(_q_editingFinished()))) {
        qWarning("DropDownList: this Qt version may report finished edits as picks");
    }
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The text becomes the item before anyone hears of the pick.
        assistiveEditPending_ = false;
        ByCode([&] { lineEdit()->setText(itemText(index)); });
        emit Changed();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        typedEditTold_ = true;
        emit Changed();
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, &DropDownList::OnTextChanged);
}

template <class Change> void DropDownList::ByCode(Change change) {
    ++codeChanges_;
    try {
        change();
    } catch (...) {
        --codeChanges_;
        throw;
    }
    --codeChanges_;
}

void DropDownList::OnTextChanged() {
    if (codeChanges_ > 0) {
        return;
    }
    if (typedEditTold_) {
        typedEditTold_ = false;
        return;
    }
    // A pick sets the text first and is told by "activated" right after, in the same call; what is not
    // followed by one is an edit that came through the accessibility interface, a user's edit too.
    assistiveEditPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(assistiveEditPending_, false)) {
                emit Changed();
            }
        },
        Qt::QueuedConnection);
}

void DropDownList::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted_ && count() > 1) {
        std::vector<std::string> items;
        for (int i = 0; i < count(); ++i) {
            items.push_back(Item(i));
        }
        const std::string text = Text();
        ByCode([&] { QComboBox::clear(); });
        AddItems(items);
        SetText(text);
    }
}

std::string DropDownList::Text() const {
    return EncodeCp1251(currentText());
}

void DropDownList::SetText(std::string_view text) {
    ByCode([&] { lineEdit()->setText(DecodeCp1251(text)); });
}

std::string DropDownList::Item(int index) const {
    return EncodeCp1251(itemText(index));
}

void DropDownList::AddItems(const std::vector<std::string>& items) {
    const QString text = currentText();
    QStringList all = items_->stringList();
    all.reserve(all.size() + static_cast<qsizetype>(items.size()));
    for (const auto& item : items) {
        all.push_back(DecodeCp1251(item));
    }
    if (sorted_) {
        // Compared in place: listings arrive in byte order, mostly close to the collation's, where a merge
        // sort needs few comparisons and each stops at the first difference, far cheaper than a sort key
        // for every item.
        const QCollator& collator = RussianCollator();
        std::stable_sort(all.begin(), all.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    }
    ByCode([&] {
        const QSignalBlocker quiet(this);
        items_->setStringList(all);
        // Qt makes the first item current; the user has picked none.
        setCurrentIndex(-1);
        // Adding items must not change what the user sees typed.
        lineEdit()->setText(text);
    });
}

void DropDownList::RemoveItem(int index) {
    const QString text = currentText();
    // Qt makes the next item current when the current one goes; then none is.
    const int current = currentIndex();
    const int currentAfter = current == index ? -1 : current - (index < current ? 1 : 0);
    ByCode([&] {
        removeItem(index);
        setCurrentIndex(currentAfter);
        lineEdit()->setText(text);
    });
}

void DropDownList::showPopup() {
    QComboBox::showPopup();
    // Qt highlights the current item, which the text may no longer be; of equal items, the current one.
    const int listed = currentIndex() >= 0 && Item(currentIndex()) == Text() ? currentIndex() : ListedTextIndex(*this);
    if (QItemSelectionModel* selection = view()->selectionModel()) {
        if (listed >= 0) {
            selection->setCurrentIndex(model()->index(listed, 0), QItemSelectionModel::ClearAndSelect);
        } else {
            selection->clear();
        }
    }
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the popup with no item highlighted closes it, picking nothing; Qt would keep it open.
    if (watched == view() && event->type() == QEvent::KeyPress && !view()->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void DropDownList::Empty() {
    ByCode([&] {
        QComboBox::clear();
        lineEdit()->clear();
    });
}

void DropDownList::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (IsRealFocusMove(*this, *event)) {
        emit Entered();
    }
}

void DropDownList::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (IsRealFocusMove(*this, *event)) {
        emit Left();
    }
}

int ListedTextIndex(const DropDownList& list) {
    const std::string text = list.Text();
    for (int i = 0; i < list.ItemCount(); ++i) {
        if (list.Item(i) == text) {
            return i;
        }
    }
    return -1;
}

bool IsListedText(const DropDownList& list) {
    return ListedTextIndex(list) >= 0;
}
