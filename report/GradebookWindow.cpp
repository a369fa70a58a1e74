/*
 * Puts one gradebook into a modal dialog: a title with counts, the table, a box of warnings, and a
 * bottom row with the colour legend and the buttons. The constructor moves the book into model_,
 * and the title's counts, the column widths and the warnings are then read back from there.
 * ShowGradebook reads the book, builds the window and runs it until it is closed.
 */
#include "report/GradebookWindow.h"

#include "text/Cp1251.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 24;
constexpr int kCellPadding = 16;
constexpr int kNarrowestMarkColumn = 56;
constexpr int kWarningLinesShown = 4;

// The busy cursor while the files are read, put back however the reading ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and could take off an override set by someone
    // else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QPixmap Swatch(const QColor& colour, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the width it is given, so a side of 16 needs a
    // rectangle of 15 to keep the border on pixels 0 to 15.
    painter.drawRect(0, 0, side - 1, side - 1);
    return pixmap;
}

} // namespace

// The book has been moved from by the time the body runs, so the body must reach it through
// model_.Book().
GradebookWindow::GradebookWindow(Gradebook book, const QString& group, const QString& subject, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(std::move(book)), table_(new QTableView(this)), warnings_(new QPlainTextEdit(this)),
      buttons_(new QWidget(this)), close_(new QPushButton(QStringLiteral("Закрыть"), this)) {
    setWindowTitle(QStringLiteral("Сводная ведомость: %1, %2").arg(group, subject));
    setModal(true);

    // Each numeric arg takes the lowest marker still left, so the order of the calls decides that
    // tests go to %3 and people to %4.
    auto* title = new QLabel(QStringLiteral("Группа %1, предмет %2: тестов %3, человек %4")
                                 .arg(group, subject)
                                 .arg(model_.Book().TestCount())
                                 .arg(model_.Book().PersonCount()),
                             this);

    table_->setModel(&model_);
    table_->setAccessibleName(QStringLiteral("Сводная ведомость"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Tab moves on to the next control instead of walking through the cells, so the keyboard can
    // leave the table.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    // Fixed sections: a table of hundreds of rows and columns never measures its cells.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setHighlightSections(false);
    // Must follow setModel: the header has no sections to size until the model gives it columns.
    FitColumns();
    title->setBuddy(table_);

    warnings_->setReadOnly(true);
    warnings_->setAccessibleName(QStringLiteral("Предупреждения"));
    // The height below allows one line for each warning, so long ones scroll sideways instead of
    // wrapping.
    warnings_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QStringList lines = GradebookWarnings(model_.Book());
    warnings_->setPlainText(lines.join(u'\n'));
    const int lineHeight = warnings_->fontMetrics().lineSpacing();
    const int margins = 2 * (warnings_->frameWidth() + static_cast<int>(warnings_->document()->documentMargin()));
    // With a line height of 15, two warnings get 30 pixels and six get 60, plus the margins and 2;
    // beyond four the box scrolls.
    warnings_->setFixedHeight(lineHeight * std::min<int>(kWarningLinesShown, static_cast<int>(lines.size())) + margins +
                              2);
    // A hidden box takes no room in the layout, so without warnings the table gets its space.
    warnings_->setVisible(!lines.isEmpty());

    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakeLegend());
    bottom->addStretch();
    bottom->addWidget(buttons_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(table_, 1);
    layout->addWidget(warnings_);
    layout->addLayout(bottom);
    resize(960, 600);
    table_->setFocus();
}

// Inserts just before Close, so buttons stand in the order they were added: A, then B, gives A, B,
// Close. The cast relies on the constructor having given buttons_ a QHBoxLayout.
void GradebookWindow::AddAction(QPushButton* button) {
    auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
    row->insertWidget(row->indexOf(close_), button);
}

void GradebookWindow::FitColumns() {
    const QFontMetrics cells(table_->font());
    QFont boldFont = table_->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const QFontMetrics header(table_->horizontalHeader()->font());
    auto headerWidth = [&](int column) {
        return header.horizontalAdvance(model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    };
    // Names are measured, the few hundred of them; marks and totals are short, their headers decide.
    for (int column = 0; column < GradebookModel::kNameColumns; ++column) {
        int widest = headerWidth(column);
        for (int row = 0; row < model_.rowCount(); ++row) {
            const QString text = model_.index(row, column).data().toString();
            // A row with no person counts as a total and is measured in bold, because the plain
            // font would leave bold text too little room.
            const bool total = !model_.PersonAt(row);
            widest = std::max(widest, (total ? bold : cells).horizontalAdvance(text));
        }
        table_->setColumnWidth(column, widest + kCellPadding);
    }
    for (int column = GradebookModel::kNameColumns; column < model_.columnCount(); ++column) {
        // A header 30 pixels wide needs 46 with padding and gets the minimum of 56; one 50 wide
        // gets 66.
        table_->setColumnWidth(column, std::max(kNarrowestMarkColumn, headerWidth(column) + kCellPadding));
    }
}

QWidget* GradebookWindow::MakeLegend() {
    auto* legend = new QWidget(this);
    legend->setAccessibleName(QStringLiteral("Цвета оценок"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Цвет ячейки по оценке:"), legend));
    // Swatches are as high as a line of text, so they follow the window's font.
    const int side = fontMetrics().height();
    for (const auto& step : GradebookModel::Legend()) {
        auto* swatch = new QLabel(legend);
        swatch->setPixmap(Swatch(step.colour, side));
        // A pixmap has no text of its own, so a screen reader needs this name.
        swatch->setAccessibleName(QStringLiteral("цвет оценки %1").arg(step.label));
        row->addWidget(swatch);
        row->addWidget(new QLabel(step.label, legend));
    }
    row->addWidget(new QLabel(QStringLiteral("прочие без цвета; несколько оценок — по среднему"), legend));
    return legend;
}

void ShowGradebook(QWidget* parent, const DataDirs& dirs, std::string_view group, std::string_view subject) {
    // The optional lets the window be built in place inside the block and live on after it, so the
    // busy cursor is gone before exec waits for the user. If the reading throws, no window is
    // shown.
    std::optional<GradebookWindow> window;
    {
        const WaitCursor busy;
        window.emplace(ReadGradebook(dirs, group, subject), DecodeCp1251(group), DecodeCp1251(subject), parent);
    }
    window->exec();
}
