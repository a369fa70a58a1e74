#pragma once

#include "data/DataDirs.h"
#include "ui/TextGridModel.h"

#include <QDate>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one group did in a subject, over every test of it as its gradebook reads them.
struct GroupFigures {
    struct Marks {
        int records = 0;
        std::int64_t sum = 0;
        std::optional<double> Mean() const;
    };

    std::string group; // Windows-1251, as the group list holds it
    int people = 0;    // distinct surname, first name and patronymic
    int tests = 0;
    Marks marks;                       // every record read
    std::map<int, int> recordsPerMark; // mark -> records with it
    std::map<QDate, Marks> byDate;     // tests whose names read as dates; two names of one date are one test
    QStringList warnings;              // the gradebook's lines for the files that failed
    QStringList warningsInEnglish;     // the same for the command line
};

// One subject across every group whose listing has it: the groups in the group list's order, every mark any
// of them has, and the dates of the tests that two groups or more share, in calendar order.
struct ClassComparison {
    std::string subject;
    std::vector<GroupFigures> groups;
    std::vector<int> marks;
    std::vector<QDate> sharedDates;

    // Every group's warning lines, each beginning with the group.
    QStringList Warnings() const;
    QStringList WarningsInEnglish() const;
    // Of the table FillComparisonGrid makes.
    int Columns() const { return kFirstMarkColumn + static_cast<int>(marks.size() + sharedDates.size()); }
    static constexpr int kFirstMarkColumn = 4;
};

// Reads every test file of the subject in every group, as they are now.
ClassComparison CompareClasses(const DataDirs& dirs, std::string_view subject);

// The comparison as the cells of a grid of Columns() columns, a row per group under the header: "Группа",
// "Человек", "Тестов", "Средняя оценка"; a column per mark ("Оценка 5": how many results have it); and a
// column per shared date with the group's mean mark that day, empty for a group that took no test then.
void FillComparisonGrid(const ClassComparison& comparison, TextGridModel& grid);
