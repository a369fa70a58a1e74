#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"
#include "gradebook/GradebookOutput.h"
#include "pupils/ClassComparison.h"
#include "ui/TextGridModel.h"

#include <QPageLayout>
#include <QString>
#include <string>
#include <vector>

// Every way a comparison of classes leaves its window or the command line, from one copy of its cells.
class ClassComparisonOutput {
public:
    explicit ClassComparisonOutput(const ClassComparison& comparison);

    const TextGridModel& Cells() const { return cells_; }
    TextGridModel& Cells() { return cells_; }
    // The counts as numbers, the means and labels as text.
    ExportTable Table() const;
    // A title naming the subject, then the table in blocks of columns beside the groups' names.
    std::vector<std::string> Lines(const QPageLayout& page) const;
    WriteResult Write(GradebookFormat format, const QString& path) const;
    // "<subject> сравнение классов", for the save dialog.
    QString SuggestedName() const;

private:
    TextGridModel cells_;
    std::string subject_;
    std::vector<CellKind> kinds_;
};
