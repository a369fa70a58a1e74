#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"
#include "gradebook/GradebookOutput.h"
#include "pupils/PupilCard.h"
#include "ui/TextGridModel.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <string>
#include <vector>

// The person's names as one text: "Фамилия Имя Отчество".
QString PupilFullName(const PupilName& name);

// Every way a card leaves its window, from one copy of its cells (Windows-1251): row 0 the header, a row per
// record, a row after each subject with its mean mark, and a last one with the mean over every subject.
class PupilCardOutput {
public:
    static constexpr int kColumns = 7;

    explicit PupilCardOutput(const PupilCard& card);

    const TextGridModel& Cells() const { return cells_; }
    // The cells for the export writers: marks and counts as numbers, times as times.
    ExportTable Table() const;
    // The printed lines: a title naming the person, then the table, each column as wide as its widest cell.
    std::vector<std::string> Lines(const QPageLayout& page) const;
    static QPageLayout Page(const std::function<void()>& keepAlive = {});

    WriteResult Write(GradebookFormat format, const QString& path) const;

private:
    TextGridModel cells_;
    QString name_;
    QString timeFormat_;
};

// A record's time of day in the user's long time format; empty for a value that is no date-time.
QString CardTimeText(double testTime);
// A mean mark as the card shows it; empty for none.
QString CardMeanText(std::int64_t sum, int count);
