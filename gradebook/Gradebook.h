#pragma once

#include "data/DataDirs.h"

#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One record of a person in one test: what the cell and its tooltip show.
struct GradebookResult {
    double testTime = 0;
    std::int32_t questions = 0;
    std::int32_t correct = 0;
    std::uint8_t mark = 0;
};

// A column: one test of the subject.
struct GradebookTest {
    enum class Read { Whole, Partly, NotOpened };

    std::string name; // the date text, as the date list shows it
    Read read = Read::Whole;
    std::string failure; // for a file read partly: the read error's text
    int records = 0;
    int people = 0; // people with at least one record in it
    std::int64_t markSum = 0;
};

// A row: the records whose surname, first name and patronymic are byte for byte the same.
struct GradebookPerson {
    std::string surname;
    std::string firstName;
    std::string patronymic;
    int testsTaken = 0;
    int records = 0;
    std::int64_t markSum = 0;
};

// One subject of one group across all its tests: people down, tests across. Built by ReadGradebook.
class Gradebook {
public:
    const std::vector<GradebookTest>& Tests() const { return tests_; }
    const std::vector<GradebookPerson>& People() const { return people_; }
    int TestCount() const { return static_cast<int>(tests_.size()); }
    int PersonCount() const { return static_cast<int>(people_.size()); }
    // The person's records in the test, in file order; none when the person did not take it.
    std::span<const GradebookResult> Results(int person, int test) const;

    // Over every record read, of every test.
    int Records() const { return static_cast<int>(results_.size()); }
    std::int64_t MarkSum() const;

    friend Gradebook ReadGradebook(const DataDirs& dirs, std::string_view group, std::string_view subject);

private:
    std::vector<GradebookTest> tests_;
    std::vector<GradebookPerson> people_;
    std::vector<GradebookResult> results_; // by person, then test, then file order
    std::vector<std::uint32_t> cellStart_; // where each (person, test) cell's results begin; one past the end too
};

// Every test the subject's date list would offer, each file read as loading that date would read it. A file
// that cannot be opened gives a column with no records; one that fails part way keeps the records read.
Gradebook ReadGradebook(const DataDirs& dirs, std::string_view group, std::string_view subject);

// Whether the group is in the group listing and the subject in that group's listing.
bool IsListedSubject(const DataDirs& dirs, std::string_view group, std::string_view subject);

// The mean of sum / count, nothing for no records.
std::optional<double> MeanMark(std::int64_t sum, int count);

// One line for each test whose file failed, naming the test and what failed, in column order.
QStringList GradebookWarnings(const Gradebook& book);
// The same lines as the command line tells them, in English.
QStringList GradebookWarningsInEnglish(const Gradebook& book);
