#pragma once

#include "export/ExportTable.h"

#include <QTime>
#include <map>
#include <optional>

// Figures of one test, from the result grid's cells as they show. A cell that does not read as a number
// (or a time) takes no part in its figure; each figure says how many rows it rests on.
struct ResultStatistics {
    int people = 0; // data rows

    int marked = 0; // rows whose mark reads as a number
    std::optional<double> meanMark;
    std::optional<double> medianMark;
    std::map<long long, int> peoplePerMark;

    long long questions = 0; // over every row whose both counts read as numbers, as written
    long long correct = 0;
    std::optional<double> shareCorrect; // correct / questions, when questions > 0

    int withQuestions = 0; // rows with a positive number of questions
    std::optional<double> meanShareCorrect;

    int timed = 0; // rows with a time
    std::optional<QTime> earliest;
    std::optional<QTime> latest;
};

// Columns of the result table: names, time, questions, correct answers, mark.
ResultStatistics ComputeStatistics(const ExportTable& results);
