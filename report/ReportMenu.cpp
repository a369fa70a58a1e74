#include "report/ReportMenu.h"

#include "report/ReportFrmUnt.h"
#include "report/ResultExport.h"
#include "report/ResultGridMenu.h"
#include "report/ResultStatistics.h"
#include "report/SaveResultsDialog.h"
#include "report/StatisticsDialog.h"
#include "ui/TextGrid.h"

namespace {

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
                  [&form] { SaveResultsAs(&form, form.Grid(), form.LoadedTest()); });
    menu->AddItem(QStringLiteral("Статистика…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), Reach::Window,
                  [&form] { ShowStatistics(form); });
    return menu;
}
