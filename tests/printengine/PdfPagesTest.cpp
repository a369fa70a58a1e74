/*
 * Checks that printed lines reach a PDF and an image as expected, and that printing ends early
 * when asked. The PDF tests call WriteLinesPdf; one reads the text back through the external
 * pdftotext, which has to be on the PATH. The image test paints one page of LaidOutLines at 100
 * dpi and measures which pixel rows came out dark.
 */
#include "print/PdfPages.h"

#include "testkit/Fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

using testkit::Cp;

namespace {

std::string PdfTextOf(const QString& file) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished());
    return pdftotext.readAllStandardOutput().toStdString();
}

TEST(WriteLinesPdf, PaintsTheLinesOnTheDevice) {
    const testkit::TempDir tmp;
    const QString file = QString::fromStdString((tmp.Path() / "report.pdf").string());
    const std::vector<std::string> lines = {Cp("Отчёт по тестированию"), "", Cp("Антонов Олег")};
    {
        // The inner scope closes the file before pdftotext opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteLinesPdf(lines, out, FallbackPage()));
    }
    const std::string text = PdfTextOf(file);
    EXPECT_NE(text.find("Отчёт по тестированию"), std::string::npos) << text;
    EXPECT_NE(text.find("Антонов Олег"), std::string::npos) << text;
}

TEST(WriteLinesPdf, MakesNoFurtherLineOnceStopped) {
    QBuffer pdf;
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    std::size_t made = 0;
    std::size_t pages = 0;
    // Lines are made on demand and counted, so the test can tell how far ahead of the painted
    // pages the writer went.
    const PrintedLines lines(100000, [&made](std::size_t) {
        ++made;
        return std::string("x");
    });
    // The progress callback stores the page count and the stop callback reads it, so the writer is
    // told to stop after page 2 and returns false.
    EXPECT_FALSE(WriteLinesPdf(
        lines, pdf, FallbackPage(), [&pages](std::size_t written, double) { pages = written; },
        [&pages] { return pages == 2; }));
    EXPECT_EQ(pages, 2u);
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 1000u) << "lines were made for pages never painted";
}

// The rows of a page image at 100 dpi that hold any dark pixel.
std::pair<int, int> DarkRows(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // Both stay -1 for an image without dark pixels.
    return {first, last};
}

TEST(LaidOutLines, PaintsEachPageWhereItPrintsOnAPainterOfAnyResolution) {
    // Two empty lines, then a line of text; the page's margins move it down and right.
    QPageLayout page = FallbackPage();
    page.setUnits(QPageLayout::Millimeter);
    page.setMargins(QMarginsF(10, 20, 10, 10));
    const LaidOutLines laidOut(std::vector<std::string>{"", "", "WWWW", "\f", "x"}, page);
    ASSERT_EQ(laidOut.PageCount(), 2u);

    constexpr int dpi = 100;
    const QRect paper = page.fullRectPixels(dpi);
    QImage image(paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Paint works in kPrintResolution units, so the painter is scaled down to the image's 100
        // dpi.
        painter.scale(double(dpi) / kPrintResolution, double(dpi) / kPrintResolution);
        laidOut.Paint(painter, 0);
    }
    const auto [first, last] = DarkRows(image);
    // The text line starts 20 mm + two 8-point lines down; its capitals are less than 8 points high.
    const double top = 20 / 25.4 * dpi + 2 * 8.0 / 72 * dpi;
    // With these numbers top is 78.7 + 22.2 = 100.9, so the first dark row must lie in 100 to 112
    // and the text may span at most 12 rows.
    EXPECT_GE(first, static_cast<int>(top));
    EXPECT_LE(first, static_cast<int>(top + 8.0 / 72 * dpi));
    EXPECT_LE(last - first, static_cast<int>(8.0 / 72 * dpi) + 1);
}

} // namespace
