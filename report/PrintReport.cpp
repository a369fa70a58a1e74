#include "report/PrintReport.h"

#include "print/PrintCancel.h"
#include "print/PrinterTextDevice.h"
#include "report/ReportLines.h"
#include "ui/BusyScope.h"
#include "ui/ErrorReport.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Shown once a print has taken longer than a moment: how many pages are ready. It has no button and cannot
// be closed; the print goes on to its end.
class PrintProgressWindow : public QDialog {
public:
    PrintProgressWindow() : QDialog(QApplication::activeWindow()) {
        setObjectName(QStringLiteral("PrintProgress"));
        setWindowTitle(ApplicationTitle());
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(QStringLiteral("Подготовка к печати…"), this);
        bar_ = new QProgressBar(this);
        bar_->setRange(0, kSteps);
        bar_->setValue(0);
        label_->setMinimumWidth(280);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        bar_->setAccessibleName(QStringLiteral("Ход печати"));
        started_.start();
    }

    PrintFeedback Feedback() {
        return {[this] { KeepAlive(); },
                [this](std::size_t pages, double linesDone) {
                    label_->setText(QStringLiteral("Подготовлено страниц: %1").arg(pages));
                    bar_->setValue(static_cast<int>(linesDone * kSteps));
                }};
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}

private:
    static constexpr int kSteps = 1000;
    static constexpr int kMomentMs = 300;

    // The windows repaint; input waits until the print is done, and handlers reached otherwise are dropped
    // while the program is busy.
    void KeepAlive() {
        if (isHidden() && started_.elapsed() >= kMomentMs) {
            show();
        }
        BusyScope::KeepPainting();
    }

    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QElapsedTimer started_;
};

bool PrintWhileBusy(PrintedLines lines) {
    const BusyScope busy;
    PrintProgressWindow progress;
    return PrintLines(std::move(lines), QPageLayout::Portrait, progress.Feedback());
}

} // namespace

void PrintReport(const TextGridModel& grid, std::string_view group, std::string_view subject, std::string_view date) {
    if (grid.RowCount() < 2 || grid.Cell(0, 1).empty()) {
        ShowInformation(QStringLiteral("Нет информации для вывода на печать."));
        return;
    }
    // A print cancelled because the program is ending is nothing to warn of.
    if (!PrintWhileBusy(ReportLines(grid, group, subject, date)) && !PrintsCancelled()) {
        ShowWarning(QStringLiteral("Ошибка при печати."));
    }
}
