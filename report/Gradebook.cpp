/*
 * Reads the result files of one group and subject into a table of people by tests, and derives
 * sums, means and warnings from it. The columns are fixed first, then the files are read in turn
 * into a flat list of records, with people numbered as they turn up. Only after the last file are
 * people sorted into rows and results placed in one array ordered by cell. `Results` finds a cell
 * through the index of starts built in that last step.
 */
#include "report/Gradebook.h"

#include "data/NameList.h"
#include "data/ResultFile.h"
#include "report/TestDates.h"
#include "text/Cp1251.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace {

// A person's three names in one string that no other three names give: each is preceded by its length.
std::string PersonKey(const TResultRec& rec) {
    // Without the lengths, surname "AB" with first name "C" and surname "A" with first name "BC"
    // would both begin with "ABC" and could merge two people.
    std::string key;
    key.reserve(3 + rec.Surname.size() + rec.FirstName.size() + rec.Patronymic.size());
    for (const std::string* name : {&rec.Surname, &rec.FirstName, &rec.Patronymic}) {
        const auto length = static_cast<std::uint32_t>(name->size());
        key.append(reinterpret_cast<const char*>(&length), sizeof length).append(*name);
    }
    return key;
}

// Held until the last file is read, because the row is not known earlier; `person` is then
// rewritten to the row number.
struct ReadRecord {
    int person; // in order of first appearance
    int test;
    GradebookResult result;
};

bool Listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::span<const GradebookResult> Gradebook::Results(int person, int test) const {
    // With 3 tests, person 2 and test 1 are cell 7, whose results run from `cellStart_[7]` up to
    // `cellStart_[8]`; equal starts give an empty span. Both indexes must be in range: too large a
    // test number can land in another person's cell.
    const auto cell = static_cast<std::size_t>(person) * tests_.size() + static_cast<std::size_t>(test);
    return std::span(results_).subspan(cellStart_.at(cell), cellStart_.at(cell + 1) - cellStart_[cell]);
}

std::int64_t Gradebook::MarkSum() const {
    return std::accumulate(tests_.begin(), tests_.end(), std::int64_t{0},
                           [](std::int64_t sum, const GradebookTest& test) { return sum + test.markSum; });
}

Gradebook ReadGradebook(const DataDirs& dirs, std::string_view group, std::string_view subject) {
    Gradebook book;
    for (auto& name : GradebookColumns(ListNames(dirs.SubjectDir(group, subject)))) {
        book.tests_.emplace_back().name = std::move(name);
    }

    std::vector<ReadRecord> records;
    std::unordered_map<std::string, int> personOf;
    for (int test = 0; test < book.TestCount(); ++test) {
        GradebookTest& column = book.tests_[static_cast<std::size_t>(test)];
        const auto path = dirs.ResultFile(group, subject, column.name);
        const auto file = path ? ResultFile::Open(*path) : nullptr;
        if (!file) {
            // The column stays in the table without records, so the indexes of later tests do not
            // shift.
            column.read = GradebookTest::Read::NotOpened;
            continue;
        }
        try {
            while (!file->AtEnd()) {
                TResultRec rec = file->ReadNext();
                // The key is built before the names are moved out below. A new person gets the
                // current count as number, which is the index `emplace_back` then fills.
                const auto [at, added] = personOf.try_emplace(PersonKey(rec), book.PersonCount());
                if (added) {
                    GradebookPerson& person = book.people_.emplace_back();
                    person.surname = std::move(rec.Surname);
                    person.firstName = std::move(rec.FirstName);
                    person.patronymic = std::move(rec.Patronymic);
                }
                records.push_back({at->second, test, {rec.TestTime, rec.Questions, rec.Correct, rec.Mark}});
            }
        } catch (const ReadError& error) {
            column.read = GradebookTest::Read::Partly;
            column.failure = error.what();
        }
    }

    // Rows in byte order of surname, then first name, then patronymic.
    std::vector<int> order(book.people_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const GradebookPerson& x = book.people_[static_cast<std::size_t>(a)];
        const GradebookPerson& y = book.people_[static_cast<std::size_t>(b)];
        return std::tie(x.surname, x.firstName, x.patronymic) < std::tie(y.surname, y.firstName, y.patronymic);
    });
    std::vector<int> rowOf(order.size());
    std::vector<GradebookPerson> people;
    people.reserve(order.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        // The inverse of `order`, needed because the records still hold the old numbers: for an
        // `order` of {2, 0, 1}, old person 2 moves to row 0 and `rowOf` becomes {1, 2, 0}.
        rowOf[static_cast<std::size_t>(order[row])] = static_cast<int>(row);
        people.push_back(std::move(book.people_[static_cast<std::size_t>(order[row])]));
    }
    book.people_ = std::move(people);

    // The records laid out cell by cell, each cell's in file order: a counting sort over the cells.
    const std::size_t tests = book.tests_.size();
    // Counts go in one slot to the right, so that the running sum turns them into starts in place:
    // counts 2, 0, 1 are held as {0, 2, 0, 1} and become {0, 2, 2, 3}.
    book.cellStart_.assign(book.people_.size() * tests + 1, 0);
    for (ReadRecord& rec : records) {
        rec.person = rowOf[static_cast<std::size_t>(rec.person)];
        ++book.cellStart_[static_cast<std::size_t>(rec.person) * tests + static_cast<std::size_t>(rec.test) + 1];
    }
    for (std::size_t cell = 0; cell < book.people_.size() * tests; ++cell) {
        const std::uint32_t count = book.cellStart_[cell + 1];
        // A cell counts once for the person and once for the test, however many results it holds;
        // the results themselves are counted in `records` below.
        if (count > 0) {
            GradebookPerson& person = book.people_[cell / tests];
            GradebookTest& test = book.tests_[cell % tests];
            ++person.testsTaken;
            ++test.people;
        }
        book.cellStart_[cell + 1] = book.cellStart_[cell] + count;
    }
    // A moving copy of the starts: it advances as cells fill up, while `cellStart_` stays intact
    // as the index. Visiting the records in reading order keeps that order within a cell.
    std::vector<std::uint32_t> next(book.cellStart_.begin(), book.cellStart_.end() - 1);
    book.results_.resize(records.size());
    for (const ReadRecord& rec : records) {
        const std::size_t cell = static_cast<std::size_t>(rec.person) * tests + static_cast<std::size_t>(rec.test);
        book.results_[next[cell]++] = rec.result;
        GradebookPerson& person = book.people_[static_cast<std::size_t>(rec.person)];
        GradebookTest& test = book.tests_[static_cast<std::size_t>(rec.test)];
        ++person.records;
        person.markSum += rec.result.mark;
        ++test.records;
        test.markSum += rec.result.mark;
    }
    return book;
}

bool IsListedSubject(const DataDirs& dirs, std::string_view group, std::string_view subject) {
    // `&&` stops at an unlisted group, so its directory is not looked into.
    return Listed(ListNames(dirs.ResultsDir()), group) && Listed(ListNames(dirs.GroupDir(group)), subject);
}

std::optional<double> MeanMark(std::int64_t sum, int count) {
    if (count <= 0) {
        return std::nullopt;
    }
    // The cast comes first, so that 9 over 2 gives 4.5 and not 4.
    return static_cast<double>(sum) / count;
}

// A test read whole adds no line, so an empty list means that no file failed.
QStringList GradebookWarnings(const Gradebook& book) {
    QStringList lines;
    for (const GradebookTest& test : book.Tests()) {
        const QString name = DecodeCp1251(test.name);
        switch (test.read) {
        case GradebookTest::Read::Whole:
            break;
        case GradebookTest::Read::NotOpened:
            lines << QStringLiteral("%1: ошибка открытия файла, результатов нет.").arg(name);
            break;
        case GradebookTest::Read::Partly:
            lines << QStringLiteral("%1: файл прочитан не до конца (%2), показаны записи до ошибки: %3.")
                         .arg(name, QString::fromStdString(test.failure))
                         .arg(test.records);
            break;
        }
    }
    return lines;
}
