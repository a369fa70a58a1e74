#include "report/PrintReport.h"

#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/ModalWatcher.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>

using testkit::Cp;
using testkit::Person;

namespace {

const QString kPrintFailed = QStringLiteral("Ошибка при печати.");

// The report of one test's results, printed as the report window prints it.
class PrintReportTest : public PdfQueueTest {
protected:
    // The grid as the report window fills it for one test's results.
    void Load(const std::vector<TResultRec>& records) {
        testkit::TreeWriter(dir_.Path()).Results("5А", "Физика", "12.05.2004", records);
        PrepareTable(grid_);
        LoadResults(grid_, DataDirs::At(dir_.Path()), Cp("5А"), Cp("Физика"), Cp("12.05.2004"));
    }

    std::vector<ModalWatcher::Seen> Print() {
        const ModalWatcher watcher;
        PrintReport(grid_, Cp("5А"), Cp("Физика"), Cp("12.05.2004"));
        return watcher.Boxes();
    }

    testkit::TempDir dir_;
    TextGridModel grid_{kResultColumns};
};

// The line each page begins with, for a report of title, two empty lines, header, empty line and n data lines,
// none wider than A4 (the queue's paper, printable to the edge): a text line advances by the font's height + 2
// device pixels, an empty one by the font's own 8 points; a page ends once a line ends below the page height less twice
// its advance (0 for an empty line).
std::vector<int> PageStarts(int dataLines) {
    QBuffer nowhere;
    QPdfWriter printer(&nowhere);
    printer.setResolution(kPrintResolution);
    const int height = QFontMetrics(PrinterTextFont(), &printer).height();
    const int emptyHeight = static_cast<int>(std::lround(8.0 * printer.resolution() / 72));
    const int pageHeight = QPageSize(QPageSize::A4).sizePixels(printer.resolution()).height();
    std::vector<bool> hasText = {true, false, false, true, false};
    hasText.resize(hasText.size() + static_cast<std::size_t>(dataLines), true);
    std::vector<int> starts = {0};
    int y = 0;
    for (std::size_t line = 0; line < hasText.size(); ++line) {
        const int advance = hasText[line] ? height + 2 : emptyHeight;
        y += advance;
        if (y > pageHeight - 2 * (hasText[line] ? advance : 0)) {
            starts.push_back(static_cast<int>(line) + 1);
            y = 0;
        }
    }
    return starts;
}

TEST_F(PrintReportTest, AThreeRecordTestPrintsTitleHeaderAndTheRowsInSurnameOrderOnOnePage) {
    Load({Person("Сидоров", "Олег"), Person("Антонов"), Person("Борисова", "Анна", "Сергеевна")});
    EXPECT_TRUE(Print().empty());

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const std::string text = printtest::PdfText(spooler_->JobDocument(job));
    ExpectTitleAndHeader(text);
    ExpectInThisOrder(text, {"Антонов", "Борисова", "Анна", "Сергеевна", "Сидоров", "Олег"});
    const auto output = spooler_->PdfOutput(job);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(printtest::PdfPages(*output), 1);

    // The title starts in the top-left corner (the queue prints to the paper's edge) after its 20 spaces, in
    // the 8-point font.
    QBuffer nowhere;
    QPdfWriter printer(&nowhere);
    printer.setResolution(kPrintResolution);
    const QFontMetricsF font(PrinterTextFont(), &printer);
    const double pointsPerPixel = 72.0 / printer.resolution();
    const auto title = printtest::FirstPageWord(spooler_->JobDocument(job), "Отчёт");
    ASSERT_TRUE(title.has_value());
    EXPECT_NEAR(title->xMin, 20 * font.horizontalAdvance(QLatin1Char(' ')) * pointsPerPixel, 0.05);
    EXPECT_NEAR(title->yMin, 0, 0.1);
    EXPECT_NEAR(title->yMax - title->yMin, font.height() * pointsPerPixel, 0.05);
    EXPECT_GT(title->yMax - title->yMin, 8.0);
    EXPECT_LT(title->yMax - title->yMin, 11.0);

    // Down the page: the title line, two empty lines, the header, one empty line, the first data line.
    const int textLine = QFontMetrics(PrinterTextFont(), &printer).height() + 2;
    const double empty = std::round(8.0 * printer.resolution() / 72);
    const auto header = printtest::FirstPageWord(spooler_->JobDocument(job), "Фамилия");
    const auto first = printtest::FirstPageWord(spooler_->JobDocument(job), "Антонов");
    ASSERT_TRUE(header.has_value());
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(header->yMin, (textLine + 2 * empty) * pointsPerPixel, 0.05);
    EXPECT_NEAR(first->yMin, (2 * textLine + 3 * empty) * pointsPerPixel, 0.05);
}

TEST_F(PrintReportTest, TwoHundredRecordsRunOnOverThePagesTheLineHeightsGive) {
    std::vector<TResultRec> records;
    std::vector<std::string> surnames;
    for (int i = 0; i < 200; ++i) {
        const int n = (i * 37) % 200 + 1; // written out of order
        char surname[32];
        std::snprintf(surname, sizeof surname, "Петров-%03d", n);
        records.push_back(Person(surname));
        std::snprintf(surname, sizeof surname, "Петров-%03d", i + 1);
        surnames.emplace_back(surname);
    }
    Load(records);
    EXPECT_TRUE(Print().empty());

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const std::string text = printtest::PdfText(spooler_->JobDocument(job));
    ExpectTitleAndHeader(text);
    ExpectInThisOrder(text, surnames);
    const std::vector<int> starts = PageStarts(200);
    ASSERT_GE(starts.size(), 3u);
    for (std::size_t page = 1; page < starts.size(); ++page) {
        const std::string pageText = printtest::PdfText(spooler_->JobDocument(job), static_cast<int>(page) + 1);
        const std::size_t first = pageText.find("Петров-");
        ASSERT_NE(first, std::string::npos) << "page " << page + 1;
        EXPECT_EQ(pageText.substr(first, surnames[0].size()), surnames[static_cast<std::size_t>(starts[page]) - 5])
            << "page " << page + 1;
    }
    const auto output = spooler_->PdfOutput(job);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(printtest::PdfPages(*output), static_cast<int>(starts.size()));
}

struct NothingToPrint {
    const char* name;
    std::vector<TResultRec> records;
    friend void PrintTo(const NothingToPrint& c, std::ostream* os) { *os << c.name; }
};

class PrintReportWithoutSurname : public PrintReportTest, public ::testing::WithParamInterface<NothingToPrint> {};

INSTANTIATE_TEST_SUITE_P(
    PrintReport, PrintReportWithoutSurname,
    ::testing::Values(NothingToPrint{"EmptyTable", {}},
                      // Sorting puts the record with no surname first, though the table shows rows.
                      NothingToPrint{"ARecordWithoutSurname", {Person("Антонов"), Person(""), Person("Борисова")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrintReportWithoutSurname, ShowsTheInformationAndPrintsNothing) {
    Load(GetParam().records);
    const auto boxes = Print();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Нет информации для вывода на печать."));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].button, QStringLiteral("OK"));
    ExpectNothingPrinted();
}

struct QueueState {
    const char* name;
    const char* command; // run on "PDF" before printing
    friend void PrintTo(const QueueState& c, std::ostream* os) { *os << c.name; }
};

class PrintReportOnAQueueThatWillNotPrint : public PrintReportTest, public ::testing::WithParamInterface<QueueState> {
protected:
    void TearDown() override {
        if (spooler_) {
            printtest::Run(QStringLiteral("cupsenable"), {"PDF"});
            printtest::Run(QStringLiteral("cupsaccept"), {"PDF"});
        }
    }
};

INSTANTIATE_TEST_SUITE_P(PrintReport, PrintReportOnAQueueThatWillNotPrint,
                         ::testing::Values(QueueState{"Rejecting", "cupsreject"}, QueueState{"Stopped", "cupsdisable"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrintReportOnAQueueThatWillNotPrint, ShowsThePrintWarningAndLeavesNoJob) {
    Load({Person("Антонов"), Person("Борисова")});
    printtest::RunOrFail(QString::fromLatin1(GetParam().command), {"PDF"});

    const auto boxes = Print();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes[0].text, kPrintFailed);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].button, QStringLiteral("OK"));
    ExpectNothingPrinted();
    EXPECT_EQ(grid_.Cell(0, 1), Cp("Антонов"));
}

} // namespace
