/*
 * Prints a gradebook from its window and checks that the document at the spooler has the same text
 * as a PDF saved from the same model, both on landscape pages. The fixture writes the results of
 * two dates into a temporary tree; the window is built from that tree read back, and a click on
 * its print button makes the job. The printed text then serves as the reference for the saved
 * file.
 */
#include "gradebook/GradebookWindow.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using testkit::Cp;
using testkit::Person;

namespace {

class GradebookPrint : public PdfQueueTest {
protected:
    void SetUp() override {
        PdfQueueTest::SetUp();
        // Абрамов is in both tests, and ExpectInThisOrder fails a word found twice, so the
        // printout must give him a single row.
        tree.Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов"), Person("Ёлкин")});
        tree.Results("5А", "Физика", "19.05.2004", {Person("Сидоров"), Person("Абрамов")});
    }

    testkit::TempDir tmp;
    // Declared after tmp because members are initialised in that order and this one needs tmp's
    // path.
    testkit::TreeWriter tree{tmp.Path()};
};

bool Landscape(const std::filesystem::path& pdf) {
    static const QRegularExpression sizeLine(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                             QRegularExpression::MultilineOption);
    const auto match = sizeLine.match(QString::fromStdString(
        printtest::RunOrFail(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())})));
    // With no size line the answer is false, so an unreadable page fails the test; A4 turned gives
    // 842 > 595.
    return match.hasMatch() && match.captured(1).toDouble() > match.captured(2).toDouble();
}

TEST_F(GradebookPrint, PrintsTheSamePagesTheSavedPdfHoldsOnThePaperTurned) {
    GradebookWindow window(ReadGradebook(DataDirs::At(tmp.Path()), Cp("5А"), Cp("Физика")), Cp("5А"), Cp("Физика"));
    ShowAndActivate(window);
    const ModalWatcher watcher;
    QTest::mouseClick(window.PrintButton(), Qt::LeftButton);
    EXPECT_TRUE(watcher.Boxes().empty());

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const auto printed = spooler_->JobDocument(job);
    const std::string text = printtest::PdfText(printed);
    ExpectInThisOrder(text, {"Сводная ведомость группы 5А по предмету Физика.", "12.05.2004", "19.05.2004", "Ёлкин",
                             "Абрамов", "Пахомов", "Сидоров", "Человек", "Средний балл"});
    EXPECT_TRUE(Landscape(printed));

    const auto saved = tmp.Path() / "ведомость.pdf";
    ASSERT_TRUE(GradebookOutput(window.Model(), Cp("5А"), Cp("Физика"))
                    .Write(GradebookFormat::Pdf, QString::fromStdString(saved.string()))
                    .ok);
    EXPECT_EQ(printtest::PdfText(saved), text);
    EXPECT_TRUE(Landscape(saved));
}

} // namespace
