/*
 * Gathers counts and sums in one pass over the data rows, then divides them into means and shares.
 * A row can count for one figure and not for another, because the mark, the pair of question
 * counts and the time are read independently. A figure with nothing to rest on stays empty, which
 * also keeps every division away from zero.
 */
#include "statistics/ResultStatistics.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTimeCol = 3;
constexpr int kQuestionsCol = 4;
constexpr int kCorrectCol = 5;
constexpr int kMarkCol = 6;

// Works on its own copy, because it sorts. An even count gives the mean of the middle two: 2, 3,
// 4, 5 gives 3.5.
std::optional<double> Median(std::vector<long long> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return static_cast<double>(values[middle]);
    }
    return (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2.0;
}

} // namespace

ResultStatistics ComputeStatistics(const ExportTable& results) {
    ResultStatistics stats;
    std::vector<long long> marks;
    double markSum = 0;
    double shareSum = 0;
    for (const int row : results.DataRows()) {
        ++stats.people;
        if (const auto mark = results.Integer(kMarkCol, row)) {
            marks.push_back(*mark);
            markSum += static_cast<double>(*mark);
            ++stats.peoplePerMark[*mark];
        }
        const auto questions = results.Integer(kQuestionsCol, row);
        const auto correct = results.Integer(kCorrectCol, row);
        if (questions && correct) {
            stats.questions += *questions;
            stats.correct += *correct;
            // The two shares weigh people differently: 1 of 10 and 20 of 20 give 21 / 30 = 0.7
            // overall, but (0.1 + 1) / 2 = 0.55 per person.
            if (*questions > 0) {
                ++stats.withQuestions;
                shareSum += static_cast<double>(*correct) / static_cast<double>(*questions);
            }
        }
        if (const auto time = results.Time(kTimeCol, row)) {
            ++stats.timed;
            stats.earliest = stats.earliest ? std::min(*stats.earliest, *time) : *time;
            stats.latest = stats.latest ? std::max(*stats.latest, *time) : *time;
        }
    }
    // The count and the mean need the marks before they are moved into Median.
    stats.marked = static_cast<int>(marks.size());
    if (!marks.empty()) {
        stats.meanMark = markSum / static_cast<double>(marks.size());
    }
    stats.medianMark = Median(std::move(marks));
    if (stats.questions > 0) {
        stats.shareCorrect = static_cast<double>(stats.correct) / static_cast<double>(stats.questions);
    }
    if (stats.withQuestions > 0) {
        stats.meanShareCorrect = shareSum / static_cast<double>(stats.withQuestions);
    }
    return stats;
}
