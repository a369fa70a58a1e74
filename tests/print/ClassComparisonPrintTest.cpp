/*
 * Checks that a class comparison prints the same text as the PDF it saves. The fixture writes
 * results for two classes, the test clicks the window's print button, and the job's text is
 * compared with the saved file's.
 */
#include "pupils/ClassComparisonWindow.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"

#include <QPushButton>
#include <QTest>

using testkit::Cp;
using testkit::Person;

namespace {

class ClassComparisonPrint : public PdfQueueTest {
protected:
    void SetUp() override {
        PdfQueueTest::SetUp();
        tree.Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов")});
        tree.Results("5Б", "Физика", "12.05.2004", {Person("Сидоров")});
    }

    testkit::TempDir tmp;
    // Takes its path from tmp, so tmp must stay declared above it: members are built in
    // declaration order.
    testkit::TreeWriter tree{tmp.Path()};
};

TEST_F(ClassComparisonPrint, PrintsTheSamePagesTheSavedPdfHolds) {
    ClassComparisonWindow window(CompareClasses(DataDirs::At(tmp.Path()), Cp("Физика")));
    ShowAndActivate(window);
    const ModalWatcher watcher;
    QTest::mouseClick(window.PrintButton(), Qt::LeftButton);
    // A print that fails shows a warning box, so the list must be empty.
    EXPECT_TRUE(watcher.Boxes().empty());

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const std::string text = printtest::PdfText(spooler_->JobDocument(job));
    ExpectInThisOrder(text,
                      {"Сравнение классов по предмету Физика.", "Группа", "Человек", "Тестов", "Оценка 4", "5А", "5Б"});

    const auto saved = tmp.Path() / "сравнение.pdf";
    ASSERT_TRUE(window.Output().Write(GradebookFormat::Pdf, QString::fromStdString(saved.string())).ok);
    EXPECT_EQ(printtest::PdfText(saved), text);
}

} // namespace
