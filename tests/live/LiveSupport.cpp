/*
 * Gives the live tests a second process that writes records, and ways to read, build and compare
 * them apart from the window being tested. Rows turns a grid, and SortedRows a list of records,
 * into the same text form, one line for each row with '|' after each cell, so the two can be
 * compared with ==. That holds only while both put cells together in the same way.
 */
#include "tests/live/LiveSupport.h"

#include "report/ResultCells.h"
#include "testkit/Fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace livetest {

Writer::Writer(const std::filesystem::path& file, int first, int count, unsigned seed, int mostPauseMs) {
    // The order is the one the writer program reads its arguments in. The array must live until
    // the spawn, as `argv` only points into its strings.
    const std::string args[] = {VEDATOR_LIVE_WRITER,   file.string(),        std::to_string(first),
                                std::to_string(count), std::to_string(seed), std::to_string(mostPauseMs)};
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument list ends at a null pointer; without it the spawn would read past the vector.
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, VEDATOR_LIVE_WRITER, nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("the writer does not start");
    }
}

Writer::~Writer() {
    // The process id is -1 once Finished has run, so no signal goes to an id the system may have
    // given to another process.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // A killed child stays a zombie until it is waited for; the result does not matter here.
        Finished();
    }
}

bool Writer::Finished() {
    int status = 0;
    const bool reaped = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
    // Cleared whatever the outcome, so a second call returns false. A writer ended by a signal
    // gives false as well, for it did not exit by itself.
    pid_ = -1;
    return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<TResultRec> RecordsIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<TResultRec> records;
    constexpr std::size_t kSize = result_layout::kRecordSize;
    // Bytes short of a record at the end are left out: of 250 bytes, the records at 0 and 120 are
    // taken and the last 10 are dropped. A file that cannot be opened gives no records.
    for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
        records.push_back(DecodeResultRec(
            std::span<const std::byte, kSize>(reinterpret_cast<const std::byte*>(bytes.data() + at), kSize)));
    }
    return records;
}

std::vector<std::string> Rows(const TextGridModel& grid) {
    std::vector<std::string> rows;
    // Row 0 is the header, so a grid without results gives an empty list.
    for (int row = 1; row < grid.RowCount(); ++row) {
        std::string line;
        for (int col = 0; col < grid.ColCount(); ++col) {
            line += std::string(grid.Cell(col, row)) + '|';
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> SortedRows(std::vector<TResultRec> records) {
    // Stable, so people with the same surname stay in file order.
    std::stable_sort(records.begin(), records.end(),
                     [](const TResultRec& a, const TResultRec& b) { return a.Surname < b.Surname; });
    const TimeOfDayFormat time(LongTimeFormat());
    std::vector<std::string> rows;
    for (const TResultRec& record : records) {
        std::string line;
        for (const std::string& cell : ResultCells(record, time)) {
            line += cell + '|';
        }
        rows.push_back(line);
    }
    return rows;
}

void Append(const std::filesystem::path& file, const std::vector<std::byte>& bytes) {
    // Makes the file if it is missing and writes at its end. The stream closes on return, so the
    // bytes have reached the file before the caller looks.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::byte> BytesOf(const std::vector<TResultRec>& records) {
    return testkit::TreeWriter::Concat(records);
}

} // namespace livetest
