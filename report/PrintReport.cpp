#include "report/PrintReport.h"

#include "print/PrinterTextDevice.h"
#include "report/ReportLines.h"
#include "ui/MessageBoxes.h"

void PrintReport(const TextGridModel& grid, std::string_view group, std::string_view subject, std::string_view date) {
    if (grid.RowCount() < 2 || grid.Cell(0, 1).empty()) {
        ShowInformation(QStringLiteral("Нет информации для вывода на печать."));
        return;
    }
    if (!PrintLines(BuildReportLines(grid, group, subject, date))) {
        ShowWarning(QStringLiteral("Ошибка при печати."));
    }
}
