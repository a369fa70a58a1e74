#include "app/FeatureMenuItems.h"

#include "gradebook/GradebookWindow.h"
#include "live/LiveWindow.h"
#include "report/ReportFrmUnt.h"
#include "report/ReportMenuItems.h"
#include "statistics/StatisticsDialog.h"
#include "ui/DropDownList.h"

namespace {

bool GroupAndSubjectListed(const TReportForm& form) {
    return IsListedText(*form.GroupCB) && IsListedText(*form.SubjCB);
}

bool TestListed(const TReportForm& form) {
    return GroupAndSubjectListed(form) && IsListedText(*form.DateCB);
}

} // namespace

void AddFeatureMenuItems() {
    // The figures of the test loaded, whatever the lists hold since.
    AddReportMenuItem(
        {QStringLiteral("Статистика…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [](TReportForm& form) {
             ShowStatistics(&form, ResultExportTable(form.Grid(), form.LoadedTest()),
                            SuggestedFileName(form.LoadedTest()));
         }});
    // The gradebook of the group and subject the lists name, whatever the date list and the table hold.
    AddReportMenuItem({QStringLiteral("Сводная ведомость…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
                       [](TReportForm& form) {
                           if (GroupAndSubjectListed(form)) {
                               ShowGradebook(&form, form.Dirs(), form.GroupCB->Text(), form.SubjCB->Text());
                           }
                       },
                       GroupAndSubjectListed});
    // The test the lists name followed as it is taken, whatever the table holds: nobody may have finished yet.
    AddReportMenuItem(
        {QStringLiteral("Ход тестирования…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
         [](TReportForm& form) {
             if (TestListed(form)) {
                 ShowLiveWindow(&form, form.Dirs(), {form.GroupCB->Text(), form.SubjCB->Text(), form.DateCB->Text()});
             }
         },
         TestListed});
}
