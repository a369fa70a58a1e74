/*
 * Shows laid-out pages one at a time and leaves printing to a callback. The page buttons and keys
 * go through ShowPage, which limits the index, stores it in current_, hands it to the page view
 * and brings the label and buttons into line. The view then repaints, asking PlaceOfPaper where
 * the paper goes and scaling the painter to fit.
 */
#include "report/PrintPreviewDialog.h"

#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// One page on white paper, as large as the widget allows, with its proportions kept.
class PrintPreviewDialog::PageView : public QWidget {
public:
    explicit PageView(const LaidOutLines& pages) : pages_(pages) {
        setMinimumSize(300, 400);
        setAccessibleName(QStringLiteral("Страница"));
    }
    void SetPage(std::size_t index) {
        index_ = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        const QRect paper = pages_.Page().fullRectPixels(kPrintResolution);
        // Paper of no size would make PlaceOfPaper divide by zero, so only the dark background is
        // drawn.
        if (paper.isEmpty()) {
            return;
        }
        const PaperPlace place = PlaceOfPaper(rect(), paper);
        painter.fillRect(QRectF(place.corner, QSizeF(paper.size()) * place.scale), Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The corner is in widget pixels, so the move comes before the scaling. After both, Paint
        // can work in print pixels: at a scale of 0.1, a point at 500 lands 50 pixels from the
        // corner.
        painter.translate(place.corner);
        painter.scale(place.scale, place.scale);
        pages_.Paint(painter, index_);
    }

private:
    // Only a reference: the dialog's pages_ is destroyed before its child widgets are, so the view
    // must not touch it while being destroyed.
    const LaidOutLines& pages_;
    std::size_t index_ = 0;
};

// The view is given *pages_, not the parameter, which is already moved from; this needs pages_
// declared before view_ and a non-null pointer.
PrintPreviewDialog::PrintPreviewDialog(std::unique_ptr<LaidOutLines> pages, std::function<void()> print,
                                       QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), printAll_(std::move(print)), view_(new PageView(*pages_)),
      pageLabel_(new QLabel), previous_(new QPushButton(QStringLiteral("< Предыдущая"))),
      next_(new QPushButton(QStringLiteral("Следующая >"))), print_(new QPushButton(QStringLiteral("Печать"))) {
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    previous_->setToolTip(QStringLiteral("Page Up"));
    next_->setToolTip(QStringLiteral("Page Down"));
    // current_ is unsigned: 0 - 1 would wrap to a huge index, which ShowPage would turn into the
    // last page.
    connect(previous_, &QPushButton::clicked, this, [this] { ShowPage(current_ > 0 ? current_ - 1 : 0); });
    connect(next_, &QPushButton::clicked, this, [this] { ShowPage(current_ + 1); });
    connect(print_, &QPushButton::clicked, this, [this] { RunHandler(printAll_); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous_);
    buttons->addWidget(pageLabel_);
    buttons->addWidget(next_);
    buttons->addStretch(1);
    buttons->addWidget(print_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    resize(620, 820);
    close->setDefault(true);
    ShowPage(0);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

// The smaller of the two ratios wins, so the paper fits both ways. A 616 by 816 view leaves 600 by
// 800; paper of 1000 by 2000 gets min(0.6, 0.4) = 0.4, shows as 400 by 800, and has its corner at
// (108, 8). The paper must not be empty.
PrintPreviewDialog::PaperPlace PrintPreviewDialog::PlaceOfPaper(const QRect& view, const QRect& paper) {
    const QRect room = view.adjusted(8, 8, -8, -8);
    const double scale = std::min(room.width() / static_cast<double>(paper.width()),
                                  room.height() / static_cast<double>(paper.height()));
    const QSizeF shown(paper.width() * scale, paper.height() * scale);
    return {QPointF(room.x() + (room.width() - shown.width()) / 2, room.y() + (room.height() - shown.height()) / 2),
            scale};
}

std::size_t PrintPreviewDialog::PageCount() const {
    return pages_->PageCount();
}

// Takes any index and stops at the last page: with 3 pages, index 3 shows page 3 of 3. No pages
// count as one, which keeps count - 1 from wrapping.
void PrintPreviewDialog::ShowPage(std::size_t index) {
    const std::size_t count = std::max<std::size_t>(PageCount(), 1);
    current_ = std::min(index, count - 1);
    view_->SetPage(current_);
    const QString text = QStringLiteral("Страница %1 из %2").arg(current_ + 1).arg(count);
    pageLabel_->setText(text);
    view_->setAccessibleDescription(text);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < count);
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        ShowPage(current_ > 0 ? current_ - 1 : 0);
        return;
    case Qt::Key_PageDown:
        ShowPage(current_ + 1);
        return;
    case Qt::Key_Home:
        ShowPage(0);
        return;
    case Qt::Key_End:
        // One past the end on purpose; ShowPage brings it back to the last page.
        ShowPage(PageCount());
        return;
    default:
        // Esc and Enter work through QDialog's own handling, so keys not used here must reach it.
        QDialog::keyPressEvent(event);
    }
}
