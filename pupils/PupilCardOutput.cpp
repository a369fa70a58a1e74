/*
 * Turns a card into one grid of text and derives the exports and the printed lines from it, so
 * that they all show the same cells. The constructor fills the grid once. Table then hands it on
 * with a kind for each column, while Lines sets it out with spaces measured in the printer's font.
 * Write picks the path by format: CSV and XLSX take the table, PDF the lines.
 */
#include "pupils/PupilCardOutput.h"

#include "export/CsvWriter.h"
#include "export/PdfWriter.h"
#include "export/XlsxWriter.h"
#include "gradebook/Gradebook.h"
#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "print/PrinterTextDevice.h"
#include "text/Cp1251.h"
#include "ui/LongTimeFormat.h"

#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGapSpaces = 2;
// Days from 30 December 1899 to 1 January of the years 1 and 10000.
constexpr double kFirstDay = -693593.0;
// Exclusive, so the last day of the year 9999 passes at any time of day.
constexpr double kPastLastDay = 2958466.0;

std::string Cp(const QString& text) {
    return EncodeCp1251(text);
}

} // namespace

QString PupilFullName(const PupilName& name) {
    QString text = DecodeCp1251(name.surname) + u' ' + DecodeCp1251(name.firstName);
    if (!name.patronymic.empty()) {
        text += u' ' + DecodeCp1251(name.patronymic);
    }
    return text;
}

QString CardTimeText(double testTime) {
    // NaN needs the isfinite test: both comparisons are false for it, so it would pass them.
    if (!std::isfinite(testTime) || testTime < kFirstDay || testTime >= kPastLastDay) {
        return {};
    }
    const double fraction = testTime - std::floor(testTime);
    // The day is dropped and its fraction becomes milliseconds: 0.5 gives 43,200,000, which is
    // noon. A fraction such as 0.999999999 rounds up to 86,400,000, which is no valid QTime, so it
    // is held at the last millisecond of the day.
    const auto ms = std::min<long long>(std::llround(fraction * 86'400'000.0), 86'399'999);
    return QLocale::system().toString(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), LongTimeFormat());
}

QString CardMeanText(std::int64_t sum, int count) {
    const auto mean = MeanMark(sum, count);
    return mean ? QLocale().toString(*mean, 'f', 2) : QString();
}

PupilCardOutput::PupilCardOutput(const PupilCard& card)
    : cells_(kColumns), name_(PupilFullName(card.name)), timeFormat_(LongTimeFormat()) {
    const TextGridModel::Batch batch(cells_);
    const QString header[kColumns] = {QStringLiteral("Предмет"), QStringLiteral("Группа"), QStringLiteral("Дата"),
                                      QStringLiteral("Оценка"),  QStringLiteral("Верных"), QStringLiteral("Вопросов"),
                                      QStringLiteral("Время")};
    int row = 0;
    // Appends one row, filled from the left; each call must give kColumns cells in the header's
    // order.
    const auto add = [&](std::initializer_list<std::string> cells) {
        cells_.SetRowCount(row + 1);
        int col = 0;
        for (const std::string& cell : cells) {
            cells_.SetCell(col++, row, cell);
        }
        ++row;
    };
    add({Cp(header[0]), Cp(header[1]), Cp(header[2]), Cp(header[3]), Cp(header[4]), Cp(header[5]), Cp(header[6])});
    for (const CardSubject& subject : card.subjects) {
        for (const CardRecord& record : subject.records) {
            add({subject.subject, record.group, record.date, std::to_string(record.mark),
                 std::to_string(record.correct), std::to_string(record.questions), Cp(CardTimeText(record.testTime))});
        }
        // The mean stands in the mark column, its label in the date column.
        add({subject.subject,
             {},
             Cp(QStringLiteral("средняя")),
             Cp(CardMeanText(subject.markSum, static_cast<int>(subject.records.size()))),
             {},
             {},
             {}});
    }
    // Weighs every record alike instead of averaging the subjects' means: marks 5, 5, 5 in one
    // subject and 2 in another give 17 over 4 records, not the middle of 5 and 2.
    add({Cp(QStringLiteral("Все предметы")),
         {},
         Cp(QStringLiteral("средняя")),
         Cp(CardMeanText(card.MarkSum(), card.Records())),
         {},
         {},
         {}});
}

// The kinds follow the header's columns, so a new column needs its kind here too. The time format
// is the one taken when the cells were made, so it goes with their text.
ExportTable PupilCardOutput::Table() const {
    return ExportTable{cells_,
                       {CellKind::Text, CellKind::Text, CellKind::Text, CellKind::Integer, CellKind::Integer,
                        CellKind::Integer, CellKind::Time},
                       QStringLiteral("Карточка ученика: %1").arg(name_),
                       name_,
                       timeFormat_};
}

QPageLayout PupilCardOutput::Page(const std::function<void()>& keepAlive) {
    return ReportPageLayout(QPageLayout::Portrait, keepAlive);
}

std::vector<std::string> PupilCardOutput::Lines(const QPageLayout&) const {
    QBuffer nowhere;
    // Nothing is drawn on this writer: it serves as the device the font is measured for, and its
    // resolution must be set before the metrics are taken.
    QPdfWriter pdf(&nowhere);
    pdf.setResolution(kPrintResolution);
    const TextMetrics metrics = PrinterTextMetrics(PrinterTextFont(), &pdf);
    const auto width = [&](std::string_view text) {
        double sum = 0;
        for (const char ch : text) {
            // Windows-1251 keeps the Cyrillic letters above 127, where a signed char is negative,
            // hence the cast.
            sum += metrics.charWidth(static_cast<unsigned char>(ch));
        }
        return sum;
    };
    const double space = metrics.charWidth(' ');
    std::vector<double> starts(kColumns, 0);
    for (int col = 1; col < kColumns; ++col) {
        double widest = 0;
        for (int row = 0; row < cells_.RowCount(); ++row) {
            widest = std::max(widest, width(cells_.Cell(col - 1, row)));
        }
        // With a space 5 wide and a widest cell of 42, the next column starts at 0 + 42 + 2 * 5 =
        // 52.
        starts[static_cast<std::size_t>(col)] = starts[static_cast<std::size_t>(col) - 1] + widest + kGapSpaces * space;
    }
    std::vector<std::string> lines = {Cp(QStringLiteral("Карточка ученика: %1").arg(name_)), {}};
    for (int row = 0; row < cells_.RowCount(); ++row) {
        std::string line;
        double at = 0;
        for (int col = 0; col < kColumns; ++col) {
            // Whole spaces can overshoot the start by less than one space. After a cell 30 wide,
            // five spaces of 5 reach 55 for a start of 52. The two-space gap absorbs this, so
            // columns do not run together.
            while (at < starts[static_cast<std::size_t>(col)]) {
                line.push_back(' ');
                at += space;
            }
            const std::string_view cell = cells_.Cell(col, row);
            line.append(cell);
            at += width(cell);
        }
        // For a line of nothing but spaces the search gives npos, and npos + 1 is 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

WriteResult PupilCardOutput::Write(GradebookFormat format, const QString& path) const {
    switch (format) {
    case GradebookFormat::Csv:
        return WriteCsvFile(Table(), path);
    case GradebookFormat::Xlsx:
        return WriteXlsxFile(Table(), path);
    case GradebookFormat::Pdf: {
        const QPageLayout page = Page();
        return WritePdfFile(Lines(page), page, path);
    }
    }
    // Reached by a value that has no case above.
    return WriteResult::Failed(QStringLiteral("unknown format"));
}
