#pragma once

#include "data/ResultRecord.h"
#include "report/ResultCells.h"
#include "ui/TextGridModel.h"

#include <map>
#include <optional>
#include <vector>

// The result table of a test being taken: the report window's columns and order (by the bytes of the
// surname, equal surnames in file order), without the empty row the report window shows when nothing is
// loaded.
void PrepareLiveTable(TextGridModel& grid);
// Every record of the file, in place of what the table held.
void ShowAllRecords(TextGridModel& grid, const std::vector<TResultRec>& records, const TimeOfDayFormat& time);
// A record appended to the file: after every row whose surname is not greater, as sorting the whole file
// again would place it. Returns its grid row.
int InsertInOrder(TextGridModel& grid, const TResultRec& record, const TimeOfDayFormat& time);

// The figures above the table, over the records of the file.
struct LiveSummary {
    int finished = 0;
    long long markSum = 0;
    std::map<int, int> peoplePerMark;
    std::optional<double> lastTime; // TestTime of the last record in the file

    void Add(const TResultRec& record);
    std::optional<double> MeanMark() const;
};
