/*
 * Builds a modal table window over a GradebookModel and sends copying, saving and printing through
 * one shared GradebookOutput. ShowGradebook drives it: the gradebook is read and the window built
 * under the busy cursor, the menu for people is added, and then the dialog runs until it is
 * closed. The constructor gives the table its model before anything else uses it, since column
 * widths, warnings and the selection all depend on that model. Group and subject stay in
 * Windows-1251 in the members and are decoded where a text is shown or a file name suggested.
 */
#include "gradebook/GradebookWindow.h"

#include "gradebook/GradebookMenuItems.h"
#include "gradebook/TableOutput.h"
#include "text/Cp1251.h"
#include "ui/GridClipboard.h"
#include "ui/Handlers.h"
#include "ui/TableWindowButtons.h"
#include "ui/TableWindowLayout.h"
#include "ui/WarningLines.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr int kRowHeight = 24;
constexpr int kCellPadding = 16;
// The floor for a mark column: a header 30 pixels wide gives 30 + 16 = 46 and is raised to 56,
// while one of 50 gives 66 and stays.
constexpr int kNarrowestMarkColumn = 56;

// The busy cursor while the files are read, put back however the reading ends.
class WaitCursor {
public:
    // Override cursors form a stack, so each construction must be matched by exactly one restore;
    // this is why copying is deleted.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QPixmap Swatch(const QColor& colour, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so a side of
    // 16 needs a rectangle of 15 to keep the frame inside the pixmap.
    painter.drawRect(0, 0, side - 1, side - 1);
    return pixmap;
}

} // namespace

GradebookWindow::GradebookWindow(Gradebook book, std::string groupName, std::string subjectName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(std::move(book)), group_(std::move(groupName)), subject_(std::move(subjectName)),
      table_(new QTableView(this)), warnings_(new QPlainTextEdit(this)),
      copy_(new QPushButton(QStringLiteral("Копировать"), this)),
      save_(new QPushButton(QStringLiteral("Сохранить как…"), this)),
      print_(new QPushButton(QStringLiteral("Печать"), this)),
      close_(new QPushButton(QStringLiteral("Закрыть"), this)) {
    // Decoded from the members, because the parameters were moved from in the initializer list.
    const QString group = DecodeCp1251(group_);
    const QString subject = DecodeCp1251(subject_);
    setWindowTitle(QStringLiteral("Сводная ведомость: %1, %2").arg(group, subject));
    setModal(true);

    auto* title = new QLabel(QStringLiteral("Группа %1, предмет %2: тестов %3, человек %4")
                                 .arg(group, subject)
                                 .arg(model_.Book().TestCount())
                                 .arg(model_.Book().PersonCount()),
                             this);

    table_->setModel(&model_);
    table_->setAccessibleName(QStringLiteral("Сводная ведомость"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Tab moves on to the next control instead of walking from cell to cell.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    // Fixed sections: a table of hundreds of rows and columns never measures its cells.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setHighlightSections(false);
    // Needs the model set above: it reads the headers and the name cells through it.
    FitColumns();
    title->setBuddy(table_);

    ShowWarningLines(*warnings_, GradebookWarnings(model_.Book()));

    LayOutTableWindow(
        *this,
        {.title = title, .body = table_, .warnings = warnings_, .footLeft = MakeLegend(), .buttons = MakeButtons()});
    resize(960, 600);
    table_->setFocus();
}

GradebookWindow::~GradebookWindow() = default;

QWidget* GradebookWindow::MakeButtons() {
    // The handlers stand in the order of the buttons: copy, save, print. None is passed for
    // close_.
    return LayOutTableWindowButtons(*this, *table_, {copy_, save_, print_, close_},
                                    {[this] { Copy(); }, [this] { SaveAs(); }, [this] { Print(); }});
}

// Later calls return the object made at the first one; nothing here resets or rebuilds it.
const GradebookOutput& GradebookWindow::Output() {
    if (!output_) {
        output_ = std::make_unique<GradebookOutput>(model_, group_, subject_);
    }
    return *output_;
}

void GradebookWindow::Copy() {
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(
        GridMimeData(Output().Cells(), table_->selectionModel()->selection()).release());
}

void GradebookWindow::SaveAs() {
    // Output() is called inside the lambda, so cancelling the dialog prepares no cells, and a
    // first preparation happens under the busy pointer of SaveTableAs.
    SaveTableAs(this, QStringLiteral("%1 %2 сводная ведомость").arg(DecodeCp1251(group_), DecodeCp1251(subject_)),
                [this](GradebookFormat format, const QString& path) { return Output().Write(format, path); });
}

void GradebookWindow::Print() {
    // Landscape, as GradebookOutput::Page.
    PrintTable(QPageLayout::Landscape, [this](const QPageLayout& page) { return Output().Lines(page); });
}

// Sets each column's width once, from the fonts and texts of this moment. The sections stay
// interactive, so the user can still drag them. Name columns take the widest of header and cells;
// the others look at the header alone, which keeps the cost independent of the number of marks.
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
            // A row without a person is a total and is measured in bold, which usually runs wider
            // than the plain font.
            const bool total = !model_.PersonAt(row);
            widest = std::max(widest, (total ? bold : cells).horizontalAdvance(text));
        }
        table_->setColumnWidth(column, widest + kCellPadding);
    }
    for (int column = GradebookModel::kNameColumns; column < model_.columnCount(); ++column) {
        table_->setColumnWidth(column, std::max(kNarrowestMarkColumn, headerWidth(column) + kCellPadding));
    }
}

QWidget* GradebookWindow::MakeLegend() {
    auto* legend = new QWidget(this);
    legend->setAccessibleName(QStringLiteral("Цвета оценок"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Цвет ячейки по оценке:"), legend));
    // The swatches are as high as a line of text, so they follow the window's font.
    const int side = fontMetrics().height();
    for (const auto& step : GradebookModel::Legend()) {
        auto* swatch = new QLabel(legend);
        swatch->setPixmap(Swatch(step.colour, side));
        swatch->setAccessibleName(QStringLiteral("цвет оценки %1").arg(step.label));
        row->addWidget(swatch);
        row->addWidget(new QLabel(step.label, legend));
    }
    row->addWidget(new QLabel(QStringLiteral("прочие без цвета; несколько оценок — по среднему"), legend));
    return legend;
}

// Works once per window: a second call, or an empty list of items, changes nothing. The
// directories are kept in dirs_ because the actions run long after this call has returned.
void GradebookWindow::AddPersonItems(const DataDirs& dirs) {
    if (GradebookPersonItems().empty() || personMenu_ != nullptr) {
        return;
    }
    dirs_ = dirs;
    personMenu_ = new QMenu(this);
    // The person of the current cell's row, or nothing when no cell is current or the row belongs
    // to no person. The menu's state and the actions both ask through it, so they agree on whom an
    // item applies to.
    const auto person = [this]() -> std::optional<int> {
        const QModelIndex current = table_->currentIndex();
        return current.isValid() ? model_.PersonAt(current.row()) : std::nullopt;
    };
    std::vector<QAction*> actions;
    for (const GradebookPersonItem& item : GradebookPersonItems()) {
        QAction* action = personMenu_->addAction(item.text);
        action->setShortcut(item.shortcut);
        // The window holds the action too, so its shortcut works while the popup menu is closed.
        addAction(action);
        actions.push_back(action);
        ConnectHandler(action, &QAction::triggered, this, [this, person, run = item.run] {
            // Asked again at the moment of triggering, so the item runs for the row current then,
            // not the one current when the menu was made.
            if (const auto at = person()) {
                run(*this, *dirs_, model_.Book().People().at(static_cast<std::size_t>(*at)));
            }
        });
    }
    // Enabled while the current row is a person's: the shortcuts follow the menu.
    const auto update = [person, actions] {
        const bool enabled = person().has_value();
        for (QAction* action : actions) {
            action->setEnabled(enabled);
        }
    };
    // The signal comes only with the next change of the current cell, so the first state is set by
    // hand.
    update();
    // Tied to the selection model in place now; setting another model on the table would replace
    // it and leave this connection behind.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, update);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in viewport coordinates; mapping it from the table itself
    // would shift the menu by the size of the headers.
    connect(table_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { personMenu_->popup(table_->viewport()->mapToGlobal(at)); });
}

void ShowGradebook(QWidget* parent, const DataDirs& dirs, std::string_view group, std::string_view subject) {
    // Optional, so that the window can be built inside the busy scope and still live after it. The
    // ordinary cursor is back before exec() starts taking input.
    std::optional<GradebookWindow> window;
    {
        const WaitCursor busy;
        window.emplace(ReadGradebook(dirs, group, subject), std::string(group), std::string(subject), parent);
        window->AddPersonItems(dirs);
    }
    window->exec();
}
