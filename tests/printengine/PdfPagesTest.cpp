#include "print/PdfPages.h"

#include "testkit/Fixture.h"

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

TEST(WriteLinesPdf, ReplacesAFileWithTheWholeDocumentAndSaysWhyItCannotWriteOne) {
    const testkit::TempDir tmp;
    const QString file = QString::fromStdString((tmp.Path() / "report.pdf").string());
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    const std::vector<std::string> lines = {Cp("Отчёт по тестированию"), "", Cp("Антонов Олег")};
    QString error;
    ASSERT_TRUE(WriteLinesPdf(lines, file, FallbackPage(), &error)) << error.toStdString();
    const std::string text = PdfTextOf(file);
    EXPECT_NE(text.find("Отчёт по тестированию"), std::string::npos) << text;
    EXPECT_NE(text.find("Антонов Олег"), std::string::npos) << text;

    const QString nowhere = QString::fromStdString((tmp.Path() / "missing" / "report.pdf").string());
    EXPECT_FALSE(WriteLinesPdf(lines, nowhere, FallbackPage(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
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
    return {first, last};
}

TEST(LaidOutLines, PaintsEachPageWhereItPrintsOnAPainterOfAnyResolution) {
    // Two empty lines, then a line of text; the page's margins move it down and right.
    QPageLayout page = FallbackPage();
    page.setUnits(QPageLayout::Millimeter);
    page.setMargins(QMarginsF(10, 20, 10, 10));
    const LaidOutLines laidOut({"", "", "WWWW", "\f", "x"}, page);
    ASSERT_EQ(laidOut.PageCount(), 2u);

    constexpr int dpi = 100;
    const QRect paper = page.fullRectPixels(dpi);
    QImage image(paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(double(dpi) / kPrintResolution, double(dpi) / kPrintResolution);
        laidOut.Paint(painter, 0);
    }
    const auto [first, last] = DarkRows(image);
    // The text line starts 20 mm + two 8-point lines down; its capitals are less than 8 points high.
    const double top = 20 / 25.4 * dpi + 2 * 8.0 / 72 * dpi;
    EXPECT_GE(first, static_cast<int>(top));
    EXPECT_LE(first, static_cast<int>(top + 8.0 / 72 * dpi));
    EXPECT_LE(last - first, static_cast<int>(8.0 / 72 * dpi) + 1);
}

} // namespace
