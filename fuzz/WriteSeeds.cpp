// Writes the seed corpus of every fuzz target, one directory each, with the fixture builder of the tests:
//   vedator-fuzz-seeds DIR

#include "fuzz/FuzzInput.h"
#include "report/ReportLines.h"
#include "report/ResultCells.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// Binary mode writes line breaks as they are, and truncation lets a second run replace the seeds
// of the first.
void Write(const fs::path& dir, const std::string& name, std::string_view bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The length is passed along because the records can contain zero bytes, at which a plain C string
// would end.
std::string Text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Text(const testkit::RecordBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// These seeds are the bytes of a result file as they stand, without the FuzzReader layout.
void ResultFiles(const fs::path& dir) {
    using namespace result_layout;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Write(dir, "empty", {});
    Write(dir, "one", Text(testkit::TreeWriter::Concat({Person("Иванов")})));
    // Sorted by bytes, the surnames run: empty, Ёлкин, Абрамов, Петров twice, абрамов. The two
    // Петров records must keep their file order, Пётр before Павел.
    Write(dir, "unsorted",
          Text(testkit::TreeWriter::Concat({Person("Петров", "Пётр", "Ильич", 38119.5, 20, 15, 4),
                                            Person("Абрамов", "Иван", "", 0.25, -3, 0, 200), Person("Ёлкин"),
                                            Person("абрамов"), Person("", "0"), Person("Петров", "Павел")})));
    auto truncated = testkit::TreeWriter::Concat({Person("Яковлев"), Person("Абрамов"), Person("Борисов")});
    // The cut falls inside a record, so the reader gives the whole ones before it and then throws.
    truncated.resize(250);
    Write(dir, "truncated-250", Text(truncated));
    auto overlong = testkit::EncodeResultRec(
        TResultRec{45000.5, std::string(30, 'S'), std::string(30, 'F'), std::string(37, 'P'), 1, 2, 3});
    // The length bytes are raised after encoding to 255, far above the 30, 30 and 37 characters
    // stored, to reach the decoder's limit on each name.
    for (const std::size_t field : {kSurname, kFirstName, kPatronymic}) {
        testkit::SetLengthByte(overlong, field, 255);
    }
    Write(dir, "length-255", Text(overlong));
    // Only F and G fall in the range where the target expects a time; H is the first value past
    // its upper end.
    Write(dir, "odd-times",
          Text(testkit::TreeWriter::Concat({Person("A", "", "", nan), Person("B", "", "", inf),
                                            Person("C", "", "", -inf), Person("D", "", "", 1e308),
                                            Person("E", "", "", -1e308), Person("F", "", "", -1.25),
                                            Person("G", "", "", 2958465.99999), Person("H", "", "", 2958466.0)})));
    Write(dir, "odd-counts",
          Text(testkit::TreeWriter::Concat({Person("Минус", "", "", 0, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max(), 255)})));
}

// The name is the content of the seed, not its file name, so line breaks and broken UTF-8 can be
// stored as well.
void DiskNames(const fs::path& dir) {
    // Some literals are split after a hex escape, because a following "b" or "5" would be read as
    // one more hex digit of it.
    const std::string names[] = {
        "5А",
        "10.А",
        "Физика",
        "12.05.2004.res",
        "5А.gro",
        "5Б.GRO",
        "..x",
        "...x",
        ".hidden",
        "a\\b",
        "a*b?c",
        "line\nbreak",
        "中文",
        "x\xC3\xA9",
        "a\xFF"
        "b",
        "\xD0",
        "\xEF\xBF\xBD",
        "\xEF\xBB\xBF"
        "5А",
        std::string(253, 'x') + "я", // 255 bytes on disk
    };
    // Both forms of a name share one number: the first Write raises n, the second reuses it.
    int n = 0;
    for (const std::string& name : names) {
        Write(dir, "disk-" + std::to_string(++n), name);
        Write(dir, "cp1251-" + std::to_string(n), Cp(name));
    }
    // Byte 0x98 has no character in code page 1251, so it is written directly instead of being
    // converted from a name.
    Write(dir, "cp1251-unmappable", "a\x98");
}

// The result table as the report window would hold these records.
std::unique_ptr<TextGridModel> SampleGrid(const std::vector<TResultRec>& records) {
    auto grid = std::make_unique<TextGridModel>(kResultColumns);
    PrepareTable(*grid);
    // Record i goes to row i + 1, in the order given and without the sorting by surname; row 0 is
    // left to PrepareTable.
    grid->SetRowCount(static_cast<int>(records.size()) + 1);
    const QString format = LongTimeFormat();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto cells = ResultCells(records[i], format);
        for (int col = 0; col < kResultColumns; ++col) {
            grid->SetCell(col, static_cast<int>(i) + 1, cells[static_cast<std::size_t>(col)]);
        }
    }
    return grid;
}

// Writes the fields in the order the report target reads them: three items, the row byte, then the
// cells row by row.
std::string GridInput(const TextGridModel& grid, const std::string& group, const std::string& subject,
                      const std::string& date) {
    FuzzWriter input;
    // The target makes 2 + byte % 64 rows of this byte: three records give 4 rows, byte 2, and 4
    // rows again. That holds for 2 to 65 rows, so the grid needs at least one record.
    input.Item(group).Item(subject).Item(date).Byte(static_cast<std::uint8_t>(grid.RowCount() - 2));
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            input.Item(grid.Cell(col, row));
        }
    }
    return input.Bytes();
}

// The last person's names surround the report's column width of 22 bytes: 22 fills the column
// without a space, 21 leaves one, 30 runs over.
const std::vector<TResultRec> kSample = {Person("Иванов"), Person("Абрамов", "Пётр", "Семёнович", 0.75, 20, 19, 5),
                                         Person(std::string(22, 'x'), std::string(21, 'y'), std::string(30, 'z'))};
// The report line must carry these control characters unchanged, while the layout must not put any
// of them into a text run.
const std::vector<TResultRec> kControls = {Person("Tab\tin", "LF\nin", "FF\fin"), Person("CR\rin", "\t\t\t", "\f"),
                                           Person("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", "\r\n", "\t\f\r\n")};

// Inside this namespace the name hides the four-argument ReportLines of the header. PageLayouts
// still reaches that one through argument-dependent lookup on the grid.
void ReportLines(const fs::path& dir) {
    Write(dir, "sample", GridInput(*SampleGrid(kSample), Cp("5А"), Cp("Физика"), "12.05.2004"));
    Write(dir, "controls", GridInput(*SampleGrid(kControls), "\t", "\f", "\n"));
    Write(dir, "empty-lists", GridInput(*SampleGrid({Person("")}), "", "", ""));
}

void PageLayouts(const fs::path& dir) {
    // The numbers stand in the order the layout target reads them. Base and spread give widths in
    // quarter pixels: with 56 and 7, 'A' (65) is (56 + 455 % 61) / 4 = 21 pixels wide.
    struct Metrics {
        const char* name;
        std::uint8_t base, spread, textHeight, fontHeight, average;
        std::uint16_t width, height;
    };
    // With "no-width" each character is 1 pixel wide on a page of width 0, so each has to stand
    // alone at x 0, and an average of 0 means no tab stops. With "no-height" every run must have y
    // 0.
    const Metrics metrics[] = {
        {"300dpi", 56, 7, 35, 33, 14, 2380, 3407},
        {"narrow", 40, 3, 12, 12, 6, 100, 120},
        {"no-width", 4, 0, 10, 10, 0, 0, 0},
        {"no-height", 8, 1, 0, 0, 1, 500, 0},
    };
    std::vector<std::string> lines;
    const auto sample = SampleGrid(kSample);
    const auto controls = SampleGrid(kControls);
    // The lines of both reports form one list, so the second report is laid out right after the
    // first.
    for (const PrintedLines& report :
         {ReportLines(*sample, Cp("5А"), Cp("Физика"), "12.05.2004"), ReportLines(*controls, "\t", "\f", "\r\n")}) {
        for (std::size_t i = 0; i < report.count; ++i) {
            lines.push_back(report.line(i));
        }
    }
    for (const Metrics& m : metrics) {
        FuzzWriter input;
        input.Byte(m.base).Byte(m.spread).Byte(m.textHeight).Byte(m.fontHeight).Byte(m.average);
        input.Number(m.width).Number(m.height);
        // No count of lines is written: the target takes items until the input ends or it has
        // 2000.
        for (const std::string& line : lines) {
            input.Item(line);
        }
        Write(dir, m.name, input.Bytes());
    }
}

} // namespace

// Anything but one argument ends with status 2 before a file is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    ResultFiles(root / "result_file");
    DiskNames(root / "disk_names");
    ReportLines(root / "report_lines");
    PageLayouts(root / "page_layout");
    return 0;
}
