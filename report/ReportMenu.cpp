#include "report/ReportMenu.h"

#include "print/PrinterTextDevice.h"
#include "report/GradebookMenu.h"
#include "report/PrintPreviewDialog.h"
#include "report/ReportFrmUnt.h"
#include "report/ReportLines.h"
#include "report/ResultExport.h"
#include "report/ResultGridMenu.h"
#include "report/ResultStatistics.h"
#include "report/SaveResultsDialog.h"
#include "report/StatisticsDialog.h"
#include "ui/BusyScope.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

namespace {

// What the lists hold now: the title "Печать" gives its report.
TestNames ListedTest(const TReportForm& form) {
    return {form.GroupCB->Text(), form.SubjCB->Text(), form.DateCB->Text()};
}

void ShowPreview(TReportForm& form) {
    std::unique_ptr<LaidOutLines> pages;
    {
        const BusyScope busy;
        const TestNames title = ListedTest(form);
        // The spooler is asked for the page: the windows repaint while it answers, or until it is given up on.
        const QPageLayout page = ReportPageLayout(QPageLayout::Portrait, &BusyScope::KeepPainting);
        pages =
            std::make_unique<LaidOutLines>(BuildReportLines(form.Grid(), title.group, title.subject, title.date), page);
    }
    // Prints as the window's own button, which reads the lists and the grid as they are then.
    PrintPreviewDialog dialog(
        std::move(pages), [&form] { form.PrnBtn_Click(); }, &form);
    dialog.exec();
}

void ShowStatistics(TReportForm& form) {
    const ExportTable results = ResultExportTable(form.Grid(), form.LoadedTest());
    StatisticsDialog dialog(ComputeStatistics(results), SuggestedFileName(form.LoadedTest()), &form);
    dialog.exec();
}

} // namespace

ResultGridMenu* AddReportMenu(TReportForm& form) {
    auto* menu = new ResultGridMenu(*form.sg1, form);
    using Reach = ResultGridMenu::Reach;
    menu->AddItem(QStringLiteral("Копировать"), QKeySequence::Copy, Reach::Grid, [&form] { form.sg1->CopyCells(); });
    menu->AddItem(QStringLiteral("Сохранить как…"), QKeySequence(Qt::CTRL | Qt::Key_S), Reach::Window,
                  [&form] { SaveResultsAs(&form, form.Grid(), form.LoadedTest(), ListedTest(form)); });
    menu->AddItem(QStringLiteral("Предварительный просмотр…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                  Reach::Window, [&form] { ShowPreview(form); });
    menu->AddItem(QStringLiteral("Статистика…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), Reach::Window,
                  [&form] { ShowStatistics(form); });
    AddGradebookItem(*menu, form);
    return menu;
}
