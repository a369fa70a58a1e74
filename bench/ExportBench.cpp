// Saving a loaded result table of 10^5 and 10^6 records as CSV, XLSX and PDF, each against a floor that calls
// none of the program's code: CSV the same bytes from one buffered loop over the grid's cells, XLSX
// libxlsxwriter called directly in constant-memory mode with the same cells, PDF QPdfWriter painting the same
// lines. Each floor is checked to give the same content before anything is timed. Then the peak memory of
// each export above where the process stood, against what the grid holds.
#include "bench/LoadedGrid.h"
#include "bench/ReportText.h"
#include "bench/SideBySide.h"
#include "export/PdfWriter.h"
#include "report/ResultExport.h"

#include <QByteArray>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <locale.h>
#include <malloc.h>
#include <memory>
#include <xlsxwriter.h>

namespace fs = std::filesystem;

namespace {

const TestNames kTest{bench::kGroup, bench::kSubject, bench::kDate};

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

QByteArray Contents(const fs::path& path) {
    QFile file(Q(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// Windows-1251 to UTF-8 by a table that iconv fills once; the byte the code page leaves undefined shows as
// U+FFFD.
class Utf8Of1251 {
public:
    Utf8Of1251() {
        iconv_t convert = ::iconv_open("UTF-8", "CP1251");
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            char* from = &in;
            std::size_t left = 1;
            std::array<char, 4> out{};
            char* to = out.data();
            std::size_t room = out.size();
            if (convert == reinterpret_cast<iconv_t>(-1) || ::iconv(convert, &from, &left, &to, &room) != 0) {
                table_[static_cast<std::size_t>(byte)] = "\xEF\xBF\xBD";
            } else {
                table_[static_cast<std::size_t>(byte)].assign(out.data(), to);
            }
        }
        if (convert != reinterpret_cast<iconv_t>(-1)) {
            ::iconv_close(convert);
        }
    }
    void Append(std::string& out, std::string_view text) const {
        for (const char c : text) {
            out += table_[static_cast<unsigned char>(c)];
        }
    }

private:
    std::array<std::string, 256> table_;
};

// The floor of CSV: the byte-order mark, then each row's cells, their text as UTF-8, ';' between them, CR LF
// after, written in large pieces. The benchmark's people need neither quotes nor marks.
bool CsvFloor(const TextGridModel& grid, const fs::path& path) {
    static const Utf8Of1251 utf8;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::string buffer = "\xEF\xBB\xBF";
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (col > 0) {
                buffer += ';';
            }
            utf8.Append(buffer, grid.Cell(col, row));
        }
        buffer += "\r\n";
        if (buffer.size() >= (1 << 16)) {
            std::fwrite(buffer.data(), 1, buffer.size(), file);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    return std::fclose(file) == 0;
}

// The floor of XLSX: the same workbook written by the library itself, in the C locale's numbers.
bool XlsxFloor(const TextGridModel& grid, const fs::path& path) {
    static const Utf8Of1251 utf8;
    const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = ::uselocale(c);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    std::string name;
    utf8.Append(name, bench::kDate);
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm:ss");
    lxw_format* decimal = workbook_add_format(book);
    format_set_num_format(decimal, "0.00");
    // Widths from the longest text of each column, the bold header a tenth wider.
    std::vector<std::size_t> longest(static_cast<std::size_t>(grid.ColCount()));
    for (int col = 0; col < grid.ColCount(); ++col) {
        longest[static_cast<std::size_t>(col)] = grid.Cell(col, 0).size() * 11 / 10 + 1;
        for (int row = 1; row < grid.RowCount(); ++row) {
            longest[static_cast<std::size_t>(col)] =
                std::max(longest[static_cast<std::size_t>(col)], grid.Cell(col, row).size());
        }
        worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                             static_cast<double>(std::min<std::size_t>(longest[static_cast<std::size_t>(col)] + 2, 80)),
                             nullptr);
    }
    std::string text;
    std::string title = "Отчёт по тестированию группы ";
    utf8.Append(title, bench::kGroup);
    title += " по предмету ";
    utf8.Append(title, bench::kSubject);
    title += ' ';
    utf8.Append(title, bench::kDate);
    title += '.';
    worksheet_write_string(sheet, 0, 0, title.c_str(), bold);
    for (int col = 0; col < grid.ColCount(); ++col) {
        text.clear();
        utf8.Append(text, grid.Cell(col, 0));
        worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(col), text.c_str(), bold);
    }
    for (int row = 1; row < grid.RowCount(); ++row) {
        const auto at = static_cast<lxw_row_t>(row + 1);
        for (int col = 0; col < 3; ++col) {
            text.clear();
            utf8.Append(text, grid.Cell(col, row));
            if (!text.empty()) {
                worksheet_write_string(sheet, at, static_cast<lxw_col_t>(col), text.c_str(), nullptr);
            }
        }
        const std::string_view clock = grid.Cell(3, row);
        int parts[3] = {0, 0, 0};
        int part = 0;
        for (const char ch : clock) {
            ch == ':' ? void(++part) : void(parts[part] = parts[part] * 10 + (ch - '0'));
        }
        const double ms = ((parts[0] * 60.0 + parts[1]) * 60.0 + parts[2]) * 1000.0;
        worksheet_write_number(sheet, at, 3, ms / 86400000.0, time);
        for (int col = 4; col < 7; ++col) {
            const std::string_view count = grid.Cell(col, row);
            long long value = 0;
            std::from_chars(count.data(), count.data() + count.size(), value);
            worksheet_write_number(sheet, at, static_cast<lxw_col_t>(col), static_cast<double>(value), nullptr);
        }
    }
    const bool ok = workbook_close(book) == LXW_NO_ERROR;
    ::uselocale(previous);
    ::freelocale(c);
    return ok;
}

// The floor of PDF: the lines painted top-down with QPdfWriter at the print's resolution in the print's font,
// a line advancing by the font's height + 2, an empty one by 8 points, a page ending once a line ends below
// the page height less twice its advance.
bool PdfFloor(const std::vector<QString>& lines, const fs::path& path) {
    QFile out(Q(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QPdfWriter pdf(&out);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QPainter painter(&pdf);
    painter.setFont(font);
    const QFontMetrics metrics(font, &pdf);
    const int text = metrics.height() + 2;
    const int empty = (8 * 1200 + 36) / 72;
    const int height = pdf.pageLayout().paintRectPixels(1200).height();
    int y = 0;
    bool pageEnded = false;
    for (const QString& line : lines) {
        if (pageEnded) {
            pdf.newPage();
            pageEnded = false;
        }
        const int advance = line.isEmpty() ? empty : text;
        if (!line.isEmpty()) {
            painter.drawText(QPointF(0, y + metrics.ascent()), line);
        }
        y += advance;
        if (y > height - 2 * (line.isEmpty() ? 0 : advance)) {
            pageEnded = true;
            y = 0;
        }
    }
    return painter.end();
}

enum class Format { Csv, Xlsx, Pdf };

struct Export {
    Export(std::size_t n, Format format) {
        bench::LoadPeople(grid, n);
        if (format == Format::Pdf) {
            // The floor paints the lines as given; making them is the program's work alone.
            static const Utf8Of1251 utf8;
            std::string text;
            for (const std::string& line : bench::ReportLinesOf(grid)) {
                text.clear();
                utf8.Append(text, line);
                lines.push_back(QString::fromStdString(text));
            }
        }
    }

    bool Ours(Format format, const fs::path& path) const {
        const ExportFormat which = format == Format::Csv    ? ExportFormat::Csv
                                   : format == Format::Xlsx ? ExportFormat::Xlsx
                                                            : ExportFormat::Pdf;
        return SaveResults(which, grid, kTest, kTest, Q(path)).ok;
    }

    bool Floor(Format format, const fs::path& path) const {
        switch (format) {
        case Format::Csv:
            return CsvFloor(grid, path);
        case Format::Xlsx:
            return XlsxFloor(grid, path);
        case Format::Pdf:
            return PdfFloor(lines, path);
        }
        return false;
    }

    TextGridModel grid{kResultColumns};
    std::vector<QString> lines;
    testkit::TempDir dir;
};

// What each format's readers find in a file: the bytes of a CSV, the sheet's XML of a workbook (its zip and
// its dates differ from write to write), the text of a PDF.
QByteArray Content(Format format, const fs::path& path) {
    switch (format) {
    case Format::Csv:
        return Contents(path);
    case Format::Xlsx:
        return Output(QStringLiteral("unzip"),
                      {QStringLiteral("-p"), Q(path), QStringLiteral("xl/worksheets/sheet1.xml"),
                       QStringLiteral("xl/styles.xml")});
    case Format::Pdf:
        return Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Q(path), QStringLiteral("-")});
    }
    return {};
}

const char* Suffix(Format format) {
    return format == Format::Csv ? "csv" : format == Format::Xlsx ? "xlsx" : "pdf";
}

void SaveAs(benchmark::State& state, Format format) {
    const Export table(static_cast<std::size_t>(state.range(0)), format);
    const fs::path ours = table.dir.Path() / (std::string("ours.") + Suffix(format));
    const fs::path floor = table.dir.Path() / (std::string("floor.") + Suffix(format));
    if (!table.Ours(format, ours) || !table.Floor(format, floor)) {
        state.SkipWithError("a file could not be written");
        return;
    }
    const QByteArray content = Content(format, ours);
    if (content.isEmpty() || content != Content(format, floor)) {
        state.SkipWithError("the floor's file holds something else than ours");
        return;
    }
    bool ok = true;
    RunSideBySide(
        state, state.range(0), 1.5, [] {}, [&] { ok = table.Ours(format, ours) && ok; },
        [&] { ok = table.Floor(format, floor) && ok; });
    if (!ok) {
        state.SkipWithError("a file could not be written");
    }
}

void SaveCsv(benchmark::State& state) {
    SaveAs(state, Format::Csv);
}
void SaveXlsx(benchmark::State& state) {
    SaveAs(state, Format::Xlsx);
}
void SavePdf(benchmark::State& state) {
    SaveAs(state, Format::Pdf);
}

// The resident size now and its peak since the last reset, in bytes.
std::pair<double, double> Resident() {
    std::ifstream status("/proc/self/status");
    double now = 0;
    double peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            now = std::stod(line.substr(6)) * 1024;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            peak = std::stod(line.substr(6)) * 1024;
        }
    }
    return {now, peak};
}

void PeakOf(benchmark::State& state, Format format) {
    const Export table(static_cast<std::size_t>(state.range(0)), format);
    const fs::path ours = table.dir.Path() / (std::string("peak.") + Suffix(format));
    table.Ours(format, ours); // what a first export loads (the module, fonts) is no part of the peak
    double before = 0;
    double peak = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        before = Resident().first;
        std::ofstream("/proc/self/clear_refs") << "5";
        if (!table.Ours(format, ours)) {
            state.SkipWithError("the file could not be written");
            return;
        }
        peak = Resident().second;
    }
    ReportAmounts(state, state.range(0), peak - before, static_cast<double>(table.grid.HeldBytes()), 1.3);
}

void CsvPeak(benchmark::State& state) {
    PeakOf(state, Format::Csv);
}
void XlsxPeak(benchmark::State& state) {
    PeakOf(state, Format::Xlsx);
}
void PdfPeak(benchmark::State& state) {
    PeakOf(state, Format::Pdf);
}

} // namespace

// Enough rounds that a disk's sync at the end of each file does not decide the figure.
BENCHMARK(SaveCsv)->Arg(100000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCsv)->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveXlsx)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SavePdf)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvPeak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(XlsxPeak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfPeak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
