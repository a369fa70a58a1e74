#pragma once

#include "data/ResultRecord.h"
#include "ui/TextGridModel.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace livetest {

// The writer program on a file of its own, as another process; killed and reaped when it goes.
class Writer {
public:
    Writer(const std::filesystem::path& file, int first, int count, unsigned seed, int mostPauseMs = 80);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Waits for it to end; true when it wrote everything.
    bool Finished();

private:
    pid_t pid_ = -1;
};

// The whole records of a file, in file order.
std::vector<TResultRec> RecordsIn(const std::filesystem::path& file);
// Each data row of a grid as one line of its cells.
std::vector<std::string> Rows(const TextGridModel& grid);
// The rows the report window shows for these records: their cells, stably sorted by surname bytes.
std::vector<std::string> SortedRows(std::vector<TResultRec> records);

void Append(const std::filesystem::path& file, const std::vector<std::byte>& bytes);
std::vector<std::byte> BytesOf(const std::vector<TResultRec>& records);

} // namespace livetest
