/*
 * Shows a finished comparison in a modal dialog and passes its copy, save and print actions to the
 * shared table helpers. ShowClassComparison reads the data first, then builds the window, then
 * runs it. The window keeps its own ClassComparisonOutput, so the comparison it was built from may
 * go once the constructor returns. The view and the three actions work from that one object.
 */
#include "pupils/ClassComparisonWindow.h"

#include "gradebook/TableOutput.h"
#include "text/Cp1251.h"
#include "ui/BusyScope.h"
#include "ui/GridClipboard.h"
#include "ui/Handlers.h"
#include "ui/TableWindowButtons.h"
#include "ui/TableWindowLayout.h"
#include "ui/WarningLines.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <optional>

ClassComparisonWindow::ClassComparisonWindow(const ClassComparison& comparison, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      output_(comparison), table_(new QTableView(this)), warnings_(new QPlainTextEdit(this)),
      copy_(new QPushButton(QStringLiteral("Копировать"), this)),
      save_(new QPushButton(QStringLiteral("Сохранить как…"), this)),
      print_(new QPushButton(QStringLiteral("Печать"), this)),
      close_(new QPushButton(QStringLiteral("Закрыть"), this)) {
    const QString subject = DecodeCp1251(comparison.subject);
    setWindowTitle(QStringLiteral("Сравнение классов: %1").arg(subject));
    setModal(true);

    auto* title = new QLabel(
        QStringLiteral("Предмет %1: групп %2").arg(subject).arg(static_cast<int>(comparison.groups.size())), this);
    // The view shows the cells inside output_ itself, not a copy, so what is displayed is also
    // what is copied.
    table_->setModel(&output_.Cells());
    table_->setAccessibleName(QStringLiteral("Сравнение классов"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Tab leaves the table for the next control instead of walking through its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setHighlightSections(false);
    // Widths come from the contents, so this has to follow setModel.
    table_->resizeColumnsToContents();
    title->setBuddy(table_);

    ShowWarningLines(*warnings_, comparison.Warnings());

    LayOutTableWindow(*this, {.title = title, .body = table_, .warnings = warnings_, .buttons = MakeButtons()});
    resize(800, 500);
    table_->setFocus();
}

ClassComparisonWindow::~ClassComparisonWindow() = default;

QWidget* ClassComparisonWindow::MakeButtons() {
    // Four buttons but three actions: close_ is passed without one.
    return LayOutTableWindowButtons(*this, *table_, {copy_, save_, print_, close_},
                                    {[this] { Copy(); }, [this] { SaveAs(); }, [this] { Print(); }});
}

void ClassComparisonWindow::Copy() {
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(
        GridMimeData(output_.Cells(), table_->selectionModel()->selection()).release());
}

void ClassComparisonWindow::SaveAs() {
    SaveTableAs(this, output_.SuggestedName(),
                [this](GradebookFormat format, const QString& path) { return output_.Write(format, path); });
}

void ClassComparisonWindow::Print() {
    PrintTable(QPageLayout::Landscape, [this](const QPageLayout& page) { return output_.Lines(page); });
}

void ShowClassComparison(QWidget* parent, const DataDirs& dirs, std::string_view subject) {
    std::optional<ClassComparisonWindow> window;
    {
        // busy ends with this block, so it covers reading the files and building the window but
        // not the time the user spends in it. The optional lets the window be built inside the
        // block and outlive it.
        const BusyScope busy;
        window.emplace(CompareClasses(dirs, subject), parent);
    }
    window->exec();
}
