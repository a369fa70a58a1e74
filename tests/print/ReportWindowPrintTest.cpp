#include "report/ReportFrmUnt.h"

#include "testkit/Fixture.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QRegularExpression>
#include <QTest>

using testkit::Person;

namespace {

class ReportWindowPrint : public PdfQueueTest {};

TEST_F(ReportWindowPrint, PrintButtonPrintsTheTestChosenInTheCascade) {
    const testkit::TempDir tmp;
    const testkit::TreeWriter tree(tmp.Path());
    tree.Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов"), Person("Ёлкин")});
    tree.Results("5А", "Физика", "19.05.2004", {Person("Сидоров")});
    TReportForm form(DataDirs::At(tmp.Path()));
    ShowAndActivate(form);
    ChooseTest(form, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("12.05.2004"));

    const ModalWatcher watcher;
    QTest::mouseClick(form.PrnBtn, Qt::LeftButton);
    EXPECT_TRUE(watcher.Boxes().empty());

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const std::string text = printtest::PdfText(spooler_->JobDocument(job));
    ExpectTitleAndHeader(text);
    // In the order of the grid: by the Windows-1251 bytes of the surname, "Ё" before "А".
    ExpectInThisOrder(text, {"Ёлкин", "Абрамов", "Пахомов"});
    EXPECT_EQ(text.find("Сидоров"), std::string::npos);
    const auto output = spooler_->PdfOutput(job);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(printtest::PdfPages(*output), 1);
}

// Leaving the group list by a click straight onto "Печать" empties the subject and date lists and keeps the
// table, which then prints under a title with an empty subject and date.
TEST_F(ReportWindowPrint, LeavingTheGroupListStraightOntoPrintPrintsTheTableUnderATitleWithoutSubjectAndDate) {
    const testkit::TempDir tmp;
    testkit::TreeWriter(tmp.Path()).Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов")});
    TReportForm form(DataDirs::At(tmp.Path()));
    ShowAndActivate(form);
    ChooseTest(form, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("12.05.2004"));
    ClickInto(form.GroupCB);

    const ModalWatcher watcher;
    QTest::mouseClick(form.PrnBtn, Qt::LeftButton);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(form.SubjCB->currentText(), QString());
    EXPECT_EQ(form.SubjCB->count(), 0);
    EXPECT_EQ(form.DateCB->currentText(), QString());
    EXPECT_EQ(form.DateCB->count(), 0);
    EXPECT_EQ(form.GroupCB->currentText(), QStringLiteral("5А"));

    const int job = NewJob();
    ASSERT_NE(job, 0);
    const QString text = QString::fromStdString(printtest::PdfText(spooler_->JobDocument(job)));
    // Two spaces before the full stop: an empty subject, a space, an empty date.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Отчёт по тестированию группы 5А по предмету +\\.\n"))))
        << text.toStdString();
    ExpectInThisOrder(text.toStdString(), {"Абрамов", "Пахомов"});
}

} // namespace
