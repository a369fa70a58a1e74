#include "app/FeatureMenuItems.h"

#include "gradebook/GradebookMenuItems.h"
#include "gradebook/GradebookWindow.h"
#include "live/LiveWindow.h"
#include "pupils/ClassComparisonWindow.h"
#include "pupils/FindPupilDialog.h"
#include "pupils/PupilCardWindow.h"
#include "report/ReportFrmUnt.h"
#include "report/ReportMenuItems.h"
#include "statistics/StatisticsDialog.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <algorithm>

namespace {

bool GroupAndSubjectListed(const TReportForm& form) {
    return IsListedText(*form.GroupCB) && IsListedText(*form.SubjCB);
}

bool TestListed(const TReportForm& form) {
    return GroupAndSubjectListed(form) && IsListedText(*form.DateCB);
}

// The person of the grid's current row (of the first when none is current).
PupilName PersonOfCurrentRow(TReportForm& form) {
    const int row = std::max(0, form.sg1->currentIndex().row()) + 1;
    const TextGridModel& grid = form.Grid();
    return {std::string(grid.Cell(0, row)), std::string(grid.Cell(1, row)), std::string(grid.Cell(2, row))};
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
    // Every group's and subject's tests, searched by the first letters of a surname, whatever the window shows.
    AddReportMenuItem({QStringLiteral("Найти ученика…"), QKeySequence(Qt::CTRL | Qt::Key_F),
                       [](TReportForm& form) { ShowFindPupil(&form, form.Dirs()); },
                       [](const TReportForm&) { return true; }});
    // Every test in the archive of the person of the table's current row.
    AddReportMenuItem(
        {QStringLiteral("Карточка ученика…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), [](TReportForm& form) {
             if (form.Grid().RowCount() > 1) {
                 ShowPupilCard(&form, form.Dirs(), PersonOfCurrentRow(form));
             }
         }});
    // The subject the list names in every group that has it, whichever group is chosen.
    AddReportMenuItem({QStringLiteral("Сравнение классов…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                       [](TReportForm& form) {
                           if (IsListedText(*form.SubjCB)) {
                               ShowClassComparison(&form, form.Dirs(), form.SubjCB->Text());
                           }
                       },
                       [](const TReportForm& form) { return IsListedText(*form.SubjCB); }});
    // The same card from the gradebook, for the person of its current row.
    AddGradebookPersonItem({QStringLiteral("Карточка ученика…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
                            [](QWidget& window, const DataDirs& dirs, const GradebookPerson& person) {
                                ShowPupilCard(&window, dirs, {person.surname, person.firstName, person.patronymic});
                            }});
}
