#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"
#include "ui/TextGridModel.h"

#include <QString>
#include <string>

// Which test a table holds: group, subject and date, in Windows-1251 as the lists hold them.
struct TestNames {
    std::string group;
    std::string subject;
    std::string date;
};

enum class ExportFormat { Csv, Xlsx, Pdf };

// The result grid as a table to export: names as text, the time as a time of day in the system's long
// time format, the counts and the mark as numbers; titled like the printed report, the sheet named by the
// date.
ExportTable ResultExportTable(const TextGridModel& grid, const TestNames& test);

// The results in the grid written to a file of the format. A PDF is the printed report, titled as "Печать"
// would title it; the other formats are titled by the test.
WriteResult SaveResults(ExportFormat format, const TextGridModel& grid, const TestNames& test,
                        const TestNames& printTitle, const QString& path);

// What a file of a test is called unless the user says otherwise: "<group> <subject> <date>".
QString SuggestedFileName(const TestNames& test);
