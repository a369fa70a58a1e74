/*
 * Compares the groups that have a given subject and lays the figures out as a grid. CompareClasses
 * picks and orders the groups, reads each gradebook in parallel into plain figures, then gathers
 * the marks and shared dates that become columns. FillComparisonGrid relies on those two lists for
 * both the header and the rows, which keeps them aligned. Sums and record counts are stored rather
 * than means, so figures can be added before a mean is taken.
 */
#include "pupils/ClassComparison.h"

#include "data/NameList.h"
#include "gradebook/Gradebook.h"
#include "gradebook/TestDates.h"
#include "pupils/ParallelFor.h"
#include "text/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <set>

namespace {

GroupFigures FiguresOf(std::string group, const Gradebook& book) {
    GroupFigures figures;
    figures.group = std::move(group);
    figures.people = book.PersonCount();
    figures.tests = book.TestCount();
    figures.marks = {book.Records(), book.MarkSum()};
    for (int test = 0; test < book.TestCount(); ++test) {
        const GradebookTest& column = book.Tests()[static_cast<std::size_t>(test)];
        // A column whose name gives no date still counts in the totals and per mark, but not in
        // any day.
        if (const auto date = TestDate(column.name)) {
            // Tests of one date add up: 10 records with sum 40 and 5 with sum 15 make 15 records
            // with sum 55, so the larger test weighs more than in an average of two means.
            GroupFigures::Marks& day = figures.byDate[*date];
            day.records += column.records;
            day.sum += column.markSum;
        }
        for (int person = 0; person < book.PersonCount(); ++person) {
            // One person may have several results in a test, and each counts as a record of its
            // mark.
            for (const GradebookResult& result : book.Results(person, test)) {
                ++figures.recordsPerMark[result.mark];
            }
        }
    }
    figures.warnings = GradebookWarnings(book);
    figures.warningsInEnglish = GradebookWarningsInEnglish(book);
    return figures;
}

QString MeanText(const std::optional<double>& mean) {
    // No mean gives an empty text, so the cell stays blank instead of showing a zero.
    return mean ? QLocale::system().toString(*mean, 'f', 2) : QString();
}

} // namespace

std::optional<double> GroupFigures::Marks::Mean() const {
    return MeanMark(sum, records);
}

QStringList ClassComparison::Warnings() const {
    QStringList lines;
    for (const GroupFigures& group : groups) {
        for (const QString& line : group.warnings) {
            lines << DecodeCp1251(group.group) + QStringLiteral(", ") + line;
        }
    }
    return lines;
}

QStringList ClassComparison::WarningsInEnglish() const {
    QStringList lines;
    for (const GroupFigures& group : groups) {
        for (const QString& line : group.warningsInEnglish) {
            lines << DecodeCp1251(group.group) + QStringLiteral(", ") + line;
        }
    }
    return lines;
}

ClassComparison CompareClasses(const DataDirs& dirs, std::string_view subject) {
    ClassComparison comparison;
    comparison.subject = std::string(subject);
    std::vector<std::string> groups;
    for (std::string& group : ListNames(dirs.ResultsDir())) {
        const std::vector<std::string> subjects = ListNames(dirs.GroupDir(group));
        // The subject's name must match byte for byte; a group without it gets no row.
        if (std::find(subjects.begin(), subjects.end(), subject) != subjects.end()) {
            groups.push_back(std::move(group));
        }
    }
    // As the group list orders them.
    const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    // Stable, so names the collator holds equal keep the order they were listed in.
    std::stable_sort(groups.begin(), groups.end(), [&](const std::string& a, const std::string& b) {
        return collator.compare(DecodeCp1251(a), DecodeCp1251(b)) < 0;
    });
    // Each group's files in a thread of their own, as the archive is read.
    comparison.groups.resize(groups.size());
    ParallelFor(static_cast<int>(groups.size()), ArchiveThreads(), [&](int index, int) {
        std::string& group = groups[static_cast<std::size_t>(index)];
        const Gradebook book = ReadGradebook(dirs, group, subject);
        // The name is moved out only here, after ReadGradebook has used it; `groups` holds spent
        // strings from then on.
        comparison.groups[static_cast<std::size_t>(index)] = FiguresOf(std::move(group), book);
    });
    std::map<QDate, int> groupsOfDate;
    std::set<int> marks;
    for (const GroupFigures& figures : comparison.groups) {
        for (const auto& [date, day] : figures.byDate) {
            // byDate has one entry per date, so this counts groups and not tests: two tests of one
            // group on the same day add 1.
            ++groupsOfDate[date];
        }
        for (const auto& [mark, records] : figures.recordsPerMark) {
            marks.insert(mark);
        }
    }
    // The set leaves the marks ascending and without repeats, one column for each mark that occurs
    // in any group.
    comparison.marks.assign(marks.begin(), marks.end());
    for (const auto& [date, count] : groupsOfDate) {
        // With one group tested on days 1 and 2 and another on day 2, the counts are 1 and 2, and
        // day 2 alone is shared.
        if (count >= 2) {
            comparison.sharedDates.push_back(date);
        }
    }
    return comparison;
}

void FillComparisonGrid(const ClassComparison& comparison, TextGridModel& grid) {
    const TextGridModel::Batch batch(grid);
    grid.SetRowCount(1 + static_cast<int>(comparison.groups.size()));
    // The order here must be that of the cells written for each group below. With two marks and
    // one shared date there are seven columns: 0 to 3 fixed, 4 and 5 for marks, 6 for the date.
    QStringList header = {QStringLiteral("Группа"), QStringLiteral("Человек"), QStringLiteral("Тестов"),
                          QStringLiteral("Средняя оценка")};
    for (const int mark : comparison.marks) {
        header << QStringLiteral("Оценка %1").arg(mark);
    }
    for (const QDate& date : comparison.sharedDates) {
        header << QStringLiteral("Средняя оценка %1").arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    }
    for (int col = 0; col < header.size(); ++col) {
        grid.SetCell(col, 0, EncodeCp1251(header[col]));
    }
    for (std::size_t g = 0; g < comparison.groups.size(); ++g) {
        const GroupFigures& group = comparison.groups[g];
        const int row = static_cast<int>(g) + 1;
        int col = 0;
        // Moves on one column per call, so a value with nothing to show must still be written, or
        // later ones would slip under the wrong header.
        const auto next = [&](const QString& text) { grid.SetCell(col++, row, EncodeCp1251(text)); };
        // Written directly, as the group's name is already in Windows-1251.
        grid.SetCell(col++, row, group.group);
        next(QString::number(group.people));
        next(QString::number(group.tests));
        next(MeanText(group.marks.Mean()));
        for (const int mark : comparison.marks) {
            const auto found = group.recordsPerMark.find(mark);
            // A mark the group never got is a true count of zero.
            next(QString::number(found == group.recordsPerMark.end() ? 0 : found->second));
        }
        for (const QDate& date : comparison.sharedDates) {
            const auto found = group.byDate.find(date);
            // A shared date may be missing from this group, as two others suffice to share it; the
            // cell is then blank.
            next(found == group.byDate.end() ? QString() : MeanText(found->second.Mean()));
        }
    }
}
