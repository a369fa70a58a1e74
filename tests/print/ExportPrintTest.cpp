/*
 * Holds the ways out of the report window against each other: the print, the preview and the saved
 * PDF. One fixture writes a test of 150 people, shows the form and chooses that test, so that all
 * of them work from the same grid. The documents are then compared by their text, page count or
 * paper size. A second fixture removes every queue and checks that a PDF is still written without
 * a printer.
 */
#include "report/PrintPreviewDialog.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultExport.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/NextModal.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using testkit::Cp;
using testkit::Person;

namespace {

// Enough people for more than one page.
std::vector<TResultRec> Class() {
    std::vector<TResultRec> people;
    for (int i = 0; i < 150; ++i) {
        // Starting at 1000 keeps each number at four digits, 1000 to 1149, so the surnames differ
        // and sort as text in number order. i % 11 runs from 0 to 10, never above the 10 before
        // it.
        people.push_back(Person("Ученик" + std::to_string(1000 + i), "Иван", "Петрович", 45000.5, 10, i % 11, 3));
    }
    return people;
}

std::string PageSize(const std::filesystem::path& pdf) {
    const std::string info = printtest::RunOrFail("pdfinfo", {QString::fromStdString(pdf.string())});
    // Captures the rest of pdfinfo's page size line after the padding, such as "595 x 842 pts
    // (A4)". Without such a line the result is an empty string.
    const auto match = QRegularExpression("Page size: +([^\n]*)").match(QString::fromStdString(info));
    return match.captured(1).toStdString();
}

class ExportPrint : public PdfQueueTest {
protected:
    void SetUp() override {
        PdfQueueTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it is
        // asked about again before the form is used.
        if (IsSkipped() || HasFailure()) {
            return;
        }
        tree.Results("5А", "Физика", "12.05.2004", Class());
        ShowAndActivate(form);
        ChooseTest(form, "5А", "Физика", "12.05.2004");
    }

    std::filesystem::path SavePdf() {
        const auto path = tmp.Path() / "report.pdf";
        const TestNames shown{form.GroupCB->Text(), form.SubjCB->Text(), form.DateCB->Text()};
        const WriteResult written =
            SaveResults(ExportFormat::Pdf, form.Grid(), form.LoadedTest(), shown, QString::fromStdString(path));
        EXPECT_TRUE(written.ok) << written.reason.toStdString();
        return path;
    }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    // Built together with the fixture, before SetUp writes the results, and shown only once they
    // exist.
    TReportForm form{DataDirs::At(tmp.Path())};
};

TEST_F(ExportPrint, APdfOfTheResultsHasThePagesAPrintSends) {
    const ModalWatcher watcher;
    QTest::mouseClick(form.PrnBtn, Qt::LeftButton);
    const int job = NewJob();
    ASSERT_NE(job, 0);
    const auto saved = SavePdf();
    // The one watcher spans both the print and the save, so a box from either fails here.
    EXPECT_TRUE(watcher.Boxes().empty());

    const auto printed = spooler_->JobDocument(job);
    EXPECT_EQ(printtest::PdfText(saved), printtest::PdfText(printed));
    // With a single page the comparison would say nothing about page breaks.
    EXPECT_GE(printtest::PdfPages(saved), 2);
    EXPECT_EQ(printtest::PdfPages(saved), printtest::PdfPages(printed));
    EXPECT_EQ(PageSize(saved), PageSize(printed));
    const auto output = spooler_->PdfOutput(job);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(printtest::PdfPages(*output), printtest::PdfPages(printed));
}

TEST_F(ExportPrint, ThePreviewShowsEveryPageAndItsPrintIsTheButtonsPrint) {
    std::size_t pages = 0;
    std::size_t last = 0;
    // Set before the key sequence, because the preview is modal and the handler itself has to
    // close it. The page numbers are carried out in variables, as the dialog is not used after
    // that.
    OnNextModal<PrintPreviewDialog>([&](PrintPreviewDialog* preview) {
        pages = preview->PageCount();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(preview, Qt::Key_PageDown);
        }
        // Pages count from 0, so the last one is pages - 1, and presses beyond it must not move
        // any further.
        last = preview->CurrentPage();
        const ModalWatcher watcher;
        preview->PrintButton()->click();
        EXPECT_TRUE(watcher.Boxes().empty());
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTest::keySequence(form.DateCB, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    const int job = NewJob();
    ASSERT_NE(job, 0);
    EXPECT_GE(pages, 2u);
    EXPECT_EQ(static_cast<int>(pages), printtest::PdfPages(spooler_->JobDocument(job)));
    EXPECT_EQ(last, pages - 1);
    EXPECT_EQ(printtest::PdfText(spooler_->JobDocument(job)), printtest::PdfText(SavePdf()));
    EXPECT_EQ(form.DateCB->currentText(), "12.05.2004"); // closing the preview was no entering of the list
}

// With no printer at all, the file still gets written, on A4.
class ExportWithoutPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SPOOLER(spooler_, "VEDATOR_EMPTY_CUPS_SERVER");
        spooler_->RemoveAllQueues();
    }
    std::optional<printtest::Spooler> spooler_;
};

TEST_F(ExportWithoutPrinter, APdfGoesOnA4) {
    TextGridModel grid(7);
    grid.SetRowCount(2);
    grid.SetCell(0, 1, Cp("Антонов"));
    const testkit::TempDir tmp;
    const auto path = tmp.Path() / "report.pdf";
    const TestNames test{Cp("5А"), Cp("Физика"), Cp("12.05.2004")};
    // There is no form here, so the same names serve as the loaded test and as the shown one.
    ASSERT_TRUE(SaveResults(ExportFormat::Pdf, grid, test, test, QString::fromStdString(path)).ok);
    // A4 is 210 x 297 mm; at 72 points to 25.4 mm that is 595.3 x 841.9, rounded to 595 x 842.
    EXPECT_EQ(PageSize(path), "595 x 842 pts (A4)");
    ExpectTitleAndHeader(printtest::PdfText(path));
}

} // namespace
