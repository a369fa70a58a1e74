/*
 * Checks that printed pages follow the default printer's own paper and margins, upright and
 * turned, and that a PDF written with the same layout matches the print. The tests change queue
 * settings through lpadmin, then compare what ReportPageLayout returns or what pdfinfo and the
 * text of the spooled document show. Those settings outlive a test in the scheduler, so the
 * fixtures put them back in TearDown.
 */
#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"

#include <QFile>
#include <QPageSize>
#include <QRegularExpression>
#include <QSizeF>
#include <cstring>
#include <span>

using testkit::Cp;

namespace {

// The page size pdfinfo reports for the first page, in points.
QSizeF PdfPageSize(const std::filesystem::path& pdf) {
    // MultilineOption lets ^ match at the size line, which stands among other lines of pdfinfo's
    // output.
    static const QRegularExpression sizeLine(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                             QRegularExpression::MultilineOption);
    const auto match = sizeLine.match(QString::fromStdString(
        printtest::RunOrFail(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())})));
    // An unmatched output gives QSizeF(), whose sides are -1, so a comparison with a real paper
    // size fails.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// Title, two empty lines and 150 numbered lines, 153 in all: enough to run over several pages,
// with empty lines and tabs among the text so that both take part in the comparison.
std::vector<std::string> ManyLines() {
    std::vector<std::string> lines = {Cp("Отчёт по тестированию группы 5А"), "", ""};
    for (int i = 1; i <= 150; ++i) {
        lines.push_back(Cp("Петров-") + std::to_string(i) + "\t" + std::string(10, 'x'));
    }
    return lines;
}

class PrinterPageTest : public PdfQueueTest {
protected:
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and then there may be no spooler to restore.
        if (spooler_) {
            printtest::Run(QStringLiteral("lpadmin"), {"-p", "PDF", "-o", "PageSize=A4"});
        }
    }
};

TEST_F(PrinterPageTest, APdfFileHoldsTheVeryPagesAPrintSendsOnThePrintersOwnPaper) {
    // The printer's paper is no longer A4: print and file both take it.
    printtest::RunOrFail(QStringLiteral("lpadmin"), {"-p", "PDF", "-o", "PageSize=A5"});
    // Taken after the paper was changed, and used below for both the file and the page count, so
    // these share the layout the print is expected to use.
    const QPageLayout page = ReportPageLayout();
    EXPECT_EQ(page.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(page.orientation(), QPageLayout::Portrait);
    const QPageLayout turned = ReportPageLayout(QPageLayout::Landscape);
    EXPECT_EQ(turned.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(turned.orientation(), QPageLayout::Landscape);

    const std::vector<std::string> lines = ManyLines();
    ASSERT_TRUE(PrintLines(lines));
    const int job = NewJob();
    ASSERT_NE(job, 0);
    const testkit::TempDir tmp;
    const auto file = tmp.Path() / "report.pdf";
    {
        // The inner block closes the file, flushing its buffer, before the PDF tools read it.
        QFile out(QString::fromStdString(file.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteLinesPdf(lines, out, page));
    }

    const auto printed = spooler_->JobDocument(job);
    EXPECT_EQ(printtest::PdfText(file), printtest::PdfText(printed));
    const int pages = printtest::PdfPages(printed);
    // More than two pages, so that equal texts and counts also show the page breaks falling alike.
    EXPECT_GT(pages, 2);
    EXPECT_EQ(printtest::PdfPages(file), pages);
    EXPECT_EQ(LaidOutLines(lines, page).PageCount(), static_cast<std::size_t>(pages));
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    EXPECT_NEAR(PdfPageSize(printed).width(), a5.width(), 1);
    EXPECT_NEAR(PdfPageSize(printed).height(), a5.height(), 1);
    // The checks against A5 above keep two unreadable sizes, equal to each other, from passing
    // unnoticed.
    EXPECT_EQ(PdfPageSize(file), PdfPageSize(printed));
}

TEST_F(PrinterPageTest, ALandscapePrintGoesOnThePaperTurned) {
    ASSERT_TRUE(PrintLines(ManyLines(), QPageLayout::Landscape));
    const int job = NewJob();
    ASSERT_NE(job, 0);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const QSizeF printed = PdfPageSize(spooler_->JobDocument(job));
    // Width and height change places: A4 is about 595 x 842 points, so the turned page is about
    // 842 x 595. The tolerance of 1 absorbs rounding to whole points.
    EXPECT_NEAR(printed.width(), a4.height(), 1);
    EXPECT_NEAR(printed.height(), a4.width(), 1);
}

// A4 whose printable area leaves 10 pt on the left, 20 pt at the bottom, 40 pt on the right and 30 pt at the
// top: every edge its own margin.
constexpr const char* kUnevenMarginsPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "UNEVEN.PPD"
*Manufacturer: "Vedator tests"
*Product: "(Uneven margins)"
*ModelName: "Uneven margins"
*ShortNickName: "Uneven margins"
*NickName: "Uneven margins"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "10 20 555 812"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)ppd";

// Adds a queue "Uneven" with a printer description of its own and makes it the default, so that
// ReportPageLayout meets four different margins. The tests here read the layout and send no job.
class UnevenMarginsTest : public PdfQueueTest {
protected:
    void SetUp() override {
        PdfQueueTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone; without this
        // check the code below would go on to use a spooler that may not be there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const auto ppd = tmp_.Path() / "uneven.ppd";
        // strlen leaves out the closing zero byte, which does not belong in the PPD file.
        const auto text = std::as_bytes(std::span(kUnevenMarginsPpd, std::strlen(kUnevenMarginsPpd)));
        testkit::TreeWriter::WriteBytes(ppd, std::vector<std::byte>(text.begin(), text.end()));
        // The device is /dev/null, so the queue needs no printer; -E after -p enables it and lets
        // it accept jobs.
        printtest::RunOrFail(QStringLiteral("lpadmin"), {"-p", "Uneven", "-v", "file:///dev/null", "-P",
                                                         QString::fromStdString(ppd.string()), "-E"});
        spooler_->SetDefault("Uneven");
    }
    void TearDown() override {
        if (spooler_) {
            // The default goes back to "PDF" before "Uneven" is deleted, so the default does not
            // name a queue that is gone.
            spooler_->SetDefault("PDF");
            printtest::Run(QStringLiteral("lpadmin"), {"-x", "Uneven"});
        }
    }

    testkit::TempDir tmp_;
};

// Turned to landscape, the paper's edges that the printer cannot reach turn with it: held the long way, with the
// content turned a quarter anticlockwise on the sheet, the sheet's left edge is the page's top, its bottom edge
// the page's left, its right edge the bottom and its top edge the right.
TEST_F(UnevenMarginsTest, ALandscapePageKeepsThePrintersMarginsOnTheEdgesTheyTurnedTo) {
    // The imageable area "10 20 555 812" gives the left, bottom, right and top limits on a 595 x
    // 842 sheet: right is 595 - 555 = 40 and top is 842 - 812 = 30.
    const QMarginsF portrait = ReportPageLayout().margins(QPageLayout::Point);
    EXPECT_NEAR(portrait.left(), 10, 0.5);
    EXPECT_NEAR(portrait.top(), 30, 0.5);
    EXPECT_NEAR(portrait.right(), 40, 0.5);
    EXPECT_NEAR(portrait.bottom(), 20, 0.5);

    const QPageLayout landscape = ReportPageLayout(QPageLayout::Landscape);
    EXPECT_EQ(landscape.orientation(), QPageLayout::Landscape);
    // Four different values tell the direction of the turn: a quarter turn the other way would
    // give left 30, top 40, right 20 and bottom 10.
    const QMarginsF turned = landscape.margins(QPageLayout::Point);
    EXPECT_NEAR(turned.left(), 20, 0.5);
    EXPECT_NEAR(turned.top(), 10, 0.5);
    EXPECT_NEAR(turned.right(), 30, 0.5);
    EXPECT_NEAR(turned.bottom(), 40, 0.5);
}

} // namespace
