#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"

#include <QPageSize>
#include <QRegularExpression>
#include <QSizeF>

using testkit::Cp;

namespace {

// The page size pdfinfo reports for the first page, in points.
QSizeF PdfPageSize(const std::filesystem::path& pdf) {
    static const QRegularExpression sizeLine(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                             QRegularExpression::MultilineOption);
    const auto match = sizeLine.match(QString::fromStdString(
        printtest::RunOrFail(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())})));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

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
        if (spooler_) {
            printtest::Run(QStringLiteral("lpadmin"), {"-p", "PDF", "-o", "PageSize=A4"});
        }
    }
};

TEST_F(PrinterPageTest, APdfFileHoldsTheVeryPagesAPrintSendsOnThePrintersOwnPaper) {
    // The printer's paper is no longer A4: print and file both take it.
    printtest::RunOrFail(QStringLiteral("lpadmin"), {"-p", "PDF", "-o", "PageSize=A5"});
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
    QString error;
    ASSERT_TRUE(WriteLinesPdf(lines, QString::fromStdString(file.string()), page, &error)) << error.toStdString();

    const auto printed = spooler_->JobDocument(job);
    EXPECT_EQ(printtest::PdfText(file), printtest::PdfText(printed));
    const int pages = printtest::PdfPages(printed);
    EXPECT_GT(pages, 2);
    EXPECT_EQ(printtest::PdfPages(file), pages);
    EXPECT_EQ(LaidOutLines(lines, page).PageCount(), static_cast<std::size_t>(pages));
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    EXPECT_NEAR(PdfPageSize(printed).width(), a5.width(), 1);
    EXPECT_NEAR(PdfPageSize(printed).height(), a5.height(), 1);
    EXPECT_EQ(PdfPageSize(file), PdfPageSize(printed));
}

TEST_F(PrinterPageTest, ALandscapePrintGoesOnThePaperTurned) {
    ASSERT_TRUE(PrintLines(ManyLines(), QPageLayout::Landscape));
    const int job = NewJob();
    ASSERT_NE(job, 0);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const QSizeF printed = PdfPageSize(spooler_->JobDocument(job));
    EXPECT_NEAR(printed.width(), a4.height(), 1);
    EXPECT_NEAR(printed.height(), a4.width(), 1);
}

} // namespace
