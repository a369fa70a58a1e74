// Arbitrary bytes as a result file, read three ways: on their own, behind enough records that they straddle
// the reader's buffer, and through the result table the report window fills.

#include "data/DataDirs.h"
#include "data/ResultFile.h"
#include "fuzz/FuzzCheck.h"
#include "report/ResultCells.h"
#include "report/ResultTable.h"
#include "text/Cp1251.h"

#include <QTime>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records ahead of the input in the second reading: the input starts just before the reader's first
// refill, so its records are split across two reads.
constexpr std::size_t kLeadingRecords = 999;
// Where the input begins in the second file. It is a whole number of records, so record i of the
// input is record 999 + i there.
constexpr std::size_t kLeadingBytes = kLeadingRecords * result_layout::kRecordSize;

// One temporary tree serves every input of the process: each run rewrites the input's bytes in
// both files and leaves the leading records as they were.
struct Scratch {
    fs::path appDir;
    fs::path alone;  // the input alone, named as the table will look for it
    fs::path behind; // the leading records, then the input
};

// The tree is built on the first call; later calls return the same paths.
const Scratch& TheScratch() {
    static const Scratch scratch = [] {
        std::string pattern = (fs::temp_directory_path() / "vedator-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the pattern has to be writable and
        // is used as the path only after the call. FUZZ_CHECK, unlike assert, is never compiled
        // out, so a call with an effect may stand in it.
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        Scratch s{pattern, {}, {}};
        // These directories and d.res match the group "g", subject "s" and date "d" that
        // LoadResults is given below.
        const fs::path subject = s.appDir / u8"Результаты" / "g" / "s";
        fs::create_directories(subject);
        s.alone = subject / "d.res";
        s.behind = s.appDir / "behind.res";
        // Empty strings keep the leading records cheap to decode.
        const std::vector<char> leading(kLeadingBytes, 0);
        const int fd = ::open(s.behind.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0 && ::write(fd, leading.data(), leading.size()) == static_cast<ssize_t>(kLeadingBytes));
        ::close(fd);
        std::atexit([] { fs::remove_all(TheScratch().appDir); });
        return s;
    }();
    return scratch;
}

// Replaces all that follows the offset and keeps what precedes it. There is no O_TRUNC here
// because it would wipe the leading records of the second file.
void WriteAt(const fs::path& file, std::size_t offset, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    // Sets the exact length first: after an input of 500 bytes, one of 10 must not leave 490 old
    // bytes to be read as records.
    FUZZ_CHECK(::ftruncate(fd, static_cast<off_t>(offset + bytes.size())) == 0);
    FUZZ_CHECK(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Field by field, the time by its bits: a NaN read is the NaN written.
bool Same(const TResultRec& a, const TResultRec& b) {
    // Bits also tell -0.0 from 0.0, which == would take as equal.
    return std::bit_cast<std::uint64_t>(a.TestTime) == std::bit_cast<std::uint64_t>(b.TestTime) &&
           a.Surname == b.Surname && a.FirstName == b.FirstName && a.Patronymic == b.Patronymic &&
           a.Questions == b.Questions && a.Correct == b.Correct && a.Mark == b.Mark;
}

// Both members can be filled: the records read before a failure are kept beside its message.
struct Reading {
    std::vector<TResultRec> records;
    std::optional<std::string> error;
};

// Reads until the end or the first ReadError and drops the first skip records after checking them.
Reading ReadAll(const fs::path& path, std::size_t skip) {
    const auto file = ResultFile::Open(path);
    FUZZ_CHECK(file != nullptr);
    Reading reading;
    std::size_t index = 0;
    try {
        while (!file->AtEnd()) {
            TResultRec rec = file->ReadNext();
            if (index++ >= skip) {
                reading.records.push_back(std::move(rec));
            } else {
                // A leading record is all zero bytes and has to decode to a value-initialized
                // TResultRec.
                FUZZ_CHECK(rec == TResultRec{});
            }
        }
    } catch (const ReadError& error) {
        reading.error = error.what();
    }
    // Fails if reading ended among the leading records. A ReadNext that throws is not counted, as
    // index grows only after it returns.
    FUZZ_CHECK(index >= skip);
    return reading;
}

// The upper bound is exclusive: 2958465.99999 shows a time, 2958466.0 leaves the cell empty.
bool ShowsATime(double testTime) {
    return std::isfinite(testTime) && testTime >= -693593.0 && testTime < 2958466.0;
}

// The time cell only has to parse in the given format; its value is not compared. The numbers must
// be plain decimals, so -3 questions give "-3".
void CheckCells(const TResultRec& rec, const std::array<std::string, 7>& cells, const QString& format) {
    FUZZ_CHECK(cells[0] == rec.Surname && cells[1] == rec.FirstName && cells[2] == rec.Patronymic);
    if (ShowsATime(rec.TestTime)) {
        FUZZ_CHECK(QTime::fromString(DecodeCp1251(cells[3]), format).isValid());
    } else {
        FUZZ_CHECK(cells[3].empty());
    }
    FUZZ_CHECK(cells[4] == std::to_string(rec.Questions));
    FUZZ_CHECK(cells[5] == std::to_string(rec.Correct));
    FUZZ_CHECK(cells[6] == std::to_string(rec.Mark));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace result_layout;
    const Scratch& scratch = TheScratch();
    const std::span<const std::uint8_t> bytes(data, size);
    // Two and a half records give whole = 2 and a trailing part: two records must be read, then
    // the error. An empty input gives 0 records and no error.
    const std::size_t whole = size / kRecordSize;
    const bool trailingPart = size % kRecordSize != 0;

    WriteAt(scratch.alone, 0, bytes);
    const Reading alone = ReadAll(scratch.alone, 0);
    FUZZ_CHECK(alone.records.size() == whole);
    FUZZ_CHECK(alone.error.has_value() == trailingPart);
    FUZZ_CHECK(!alone.error || *alone.error == "Read beyond end of file");
    for (std::size_t i = 0; i < whole; ++i) {
        const TResultRec& rec = alone.records[i];
        // The reference is decoded straight from the input in memory, so a difference points to
        // the file reader.
        FUZZ_CHECK(Same(rec, DecodeResultRec(std::span<const std::byte, kRecordSize>(
                                 reinterpret_cast<const std::byte*>(data) + i * kRecordSize, kRecordSize))));
        // A length byte may claim more than its field can hold; the decoded name must still keep
        // to the field.
        FUZZ_CHECK(rec.Surname.size() <= kSurnameChars && rec.FirstName.size() <= kFirstNameChars &&
                   rec.Patronymic.size() <= kPatronymicChars);
    }

    WriteAt(scratch.behind, kLeadingBytes, bytes);
    const Reading behind = ReadAll(scratch.behind, kLeadingRecords);
    // The reader's buffer must not show: the same records and the same error, or none, whatever
    // the offset.
    FUZZ_CHECK(behind.records.size() == alone.records.size() && behind.error == alone.error);
    for (std::size_t i = 0; i < whole; ++i) {
        FUZZ_CHECK(Same(behind.records[i], alone.records[i]));
    }

    static const QString format = LongTimeFormat();
    static const TimeOfDayFormat timeFormat(format);
    std::vector<std::array<std::string, 7>> rows;
    for (const TResultRec& rec : alone.records) {
        rows.push_back(ResultCells(rec, timeFormat));
        CheckCells(rec, rows.back(), format);
    }
    // Rows are sorted only when the file is read whole. After a throw, the grid is expected to
    // hold the records before it in file order.
    if (!trailingPart) {
        // Stable by the surname's unsigned bytes, which is how std::string compares.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    }
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);
    bool threw = false;
    try {
        LoadResults(grid, DataDirs::At(scratch.appDir), "g", "s", "d");
    } catch (const ReadError&) {
        threw = true;
    }
    FUZZ_CHECK(threw == trailingPart);
    // One row above the records and at least one below it: 0 or 1 record gives 2 rows, 3 records
    // give 4. Without records the single row must be blank.
    FUZZ_CHECK(grid.RowCount() == static_cast<int>(std::max<std::size_t>(whole, 1) + 1));
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 0; col < kResultColumns; ++col) {
            const std::string_view cell = grid.Cell(col, row);
            FUZZ_CHECK(whole == 0 ? cell.empty()
                                  : cell == rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)]);
        }
    }
    return 0;
}
