#include "gradebook/Gradebook.h"

#include "data/ListedEntries.h"
#include "data/NameList.h"
#include "data/ResultFile.h"
#include "gradebook/TestDates.h"
#include "text/Cp1251.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace {

// Finds people by their three names without building a key for each record: a hash of the names leads to
// the people that share it, whose three names are then compared byte for byte.
class PersonIndex {
public:
    explicit PersonIndex(std::vector<GradebookPerson>& people) : people_(people) {}

    int Find(const ResultFields& rec) {
        const std::size_t hash = Hash(rec);
        const auto [at, added] = firstWithHash_.try_emplace(hash, static_cast<int>(people_.size()));
        if (!added) {
            for (int person = at->second; person >= 0; person = nextWithHash_[static_cast<std::size_t>(person)]) {
                const GradebookPerson& p = people_[static_cast<std::size_t>(person)];
                if (p.surname == rec.Surname && p.firstName == rec.FirstName && p.patronymic == rec.Patronymic) {
                    return person;
                }
            }
        }
        const int person = static_cast<int>(people_.size());
        nextWithHash_.push_back(added ? -1 : at->second);
        at->second = person;
        GradebookPerson& named = people_.emplace_back();
        named.surname = rec.Surname;
        named.firstName = rec.FirstName;
        named.patronymic = rec.Patronymic;
        return person;
    }

private:
    // Surname and first name tell a class's people apart nearly always; the patronymic is left to the
    // comparison, which saves a third of the hashing.
    static std::size_t Hash(const ResultFields& rec) {
        const std::hash<std::string_view> hash;
        return hash(rec.Surname) * 0x9E3779B97F4A7C15ull + hash(rec.FirstName);
    }

    std::vector<GradebookPerson>& people_;
    std::unordered_map<std::size_t, int> firstWithHash_; // the latest person with each hash
    std::vector<int> nextWithHash_;                      // per person, the one before it with its hash
};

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
    const auto cell = static_cast<std::size_t>(person) * tests_.size() + static_cast<std::size_t>(test);
    return std::span(results_).subspan(cellStart_.at(cell), cellStart_.at(cell + 1) - cellStart_[cell]);
}

std::int64_t Gradebook::MarkSum() const {
    return std::accumulate(tests_.begin(), tests_.end(), std::int64_t{0},
                           [](std::int64_t sum, const GradebookTest& test) { return sum + test.markSum; });
}

Gradebook ReadGradebook(const DataDirs& dirs, std::string_view group, std::string_view subject) {
    Gradebook book;
    // The subject's directory is read once: its entries give the names the date list shows (each entry's
    // name without its extension) and the file each of them opens.
    const auto subjectDir = dirs.SubjectDir(group, subject);
    const ListedEntries entries(subjectDir);
    std::vector<std::string> listed = entries.Names();
    for (auto& name : listed) {
        name.resize(CutExtension(name).size());
    }
    for (auto& name : GradebookColumns(listed)) {
        book.tests_.emplace_back().name = std::move(name);
    }

    std::vector<ReadRecord> records;
    records.reserve(book.tests_.size() * 64);
    PersonIndex index(book.people_);
    for (int test = 0; test < book.TestCount(); ++test) {
        GradebookTest& column = book.tests_[static_cast<std::size_t>(test)];
        // The file loading the date opens, with the subject's directory read once for all of them.
        const auto fileName = entries.Find(column.name, ".res");
        const auto file = fileName ? ResultFile::Open(*subjectDir / *fileName) : nullptr;
        if (!file) {
            column.read = GradebookTest::Read::NotOpened;
            continue;
        }
        try {
            while (!file->AtEnd()) {
                // Names are copied only for a person not met before.
                const ResultFields rec = DecodeResultFields(file->ReadNextBytes());
                const int person = index.Find(rec);
                records.push_back({person, test, {rec.TestTime, rec.Questions, rec.Correct, rec.Mark}});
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
        rowOf[static_cast<std::size_t>(order[row])] = static_cast<int>(row);
        people.push_back(std::move(book.people_[static_cast<std::size_t>(order[row])]));
    }
    book.people_ = std::move(people);

    // The records laid out cell by cell, each cell's in file order: a counting sort over the cells.
    const std::size_t tests = book.tests_.size();
    book.cellStart_.assign(book.people_.size() * tests + 1, 0);
    for (ReadRecord& rec : records) {
        rec.person = rowOf[static_cast<std::size_t>(rec.person)];
        ++book.cellStart_[static_cast<std::size_t>(rec.person) * tests + static_cast<std::size_t>(rec.test) + 1];
    }
    for (std::size_t cell = 0; cell < book.people_.size() * tests; ++cell) {
        const std::uint32_t count = book.cellStart_[cell + 1];
        if (count > 0) {
            GradebookPerson& person = book.people_[cell / tests];
            GradebookTest& test = book.tests_[cell % tests];
            ++person.testsTaken;
            ++test.people;
        }
        book.cellStart_[cell + 1] = book.cellStart_[cell] + count;
    }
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
    return Listed(ListNames(dirs.ResultsDir()), group) && Listed(ListNames(dirs.GroupDir(group)), subject);
}

std::optional<double> MeanMark(std::int64_t sum, int count) {
    if (count <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(sum) / count;
}

namespace {

// What a warning line says of a test that was not read whole: %1 the test, %2 the failure, %3 the records read.
struct WarningTexts {
    QString notOpened;
    QString partly;
};

QStringList Warnings(const Gradebook& book, const WarningTexts& texts) {
    QStringList lines;
    for (const GradebookTest& test : book.Tests()) {
        const QString name = DecodeCp1251(test.name);
        switch (test.read) {
        case GradebookTest::Read::Whole:
            break;
        case GradebookTest::Read::NotOpened:
            lines << texts.notOpened.arg(name);
            break;
        case GradebookTest::Read::Partly:
            lines << texts.partly.arg(name, QString::fromStdString(test.failure)).arg(test.records);
            break;
        }
    }
    return lines;
}

} // namespace

QStringList GradebookWarnings(const Gradebook& book) {
    return Warnings(book, {QStringLiteral("%1: ошибка открытия файла, результатов нет."),
                           QStringLiteral("%1: файл прочитан не до конца (%2), показаны записи до ошибки: %3.")});
}

QStringList GradebookWarningsInEnglish(const Gradebook& book) {
    return Warnings(book,
                    {QStringLiteral("%1: the file cannot be opened; it gives no results"),
                     QStringLiteral("%1: the file was read only in part (%2); records read before the failure: %3")});
}
