/*
 * Gets the "PDF" queue ready and records the job ids and output files already there, so that a
 * test can tell its own print by comparing with that snapshot. Both checks wait for the spooler to
 * go idle before they look.
 */
#include "tests/print/PdfQueueTest.h"

#include <QRegularExpression>

void PdfQueueTest::SetUp() {
    SKIP_WITHOUT_SPOOLER(spooler_, "CUPS_SERVER");
    // Whatever an earlier test did to the queue, it starts ready.
    printtest::RunOrFail(QStringLiteral("cupsenable"), {"PDF"});
    printtest::RunOrFail(QStringLiteral("cupsaccept"), {"PDF"});
    spooler_->SetDefault("PDF");
    // Waits before the snapshot, or an older job finishing later could add an output file that
    // looks like this test's.
    ASSERT_TRUE(spooler_->WaitUntilIdle());
    jobsBefore_ = spooler_->JobIds();
    outputBefore_ = spooler_->OutputFiles();
}

int PdfQueueTest::NewJob() {
    EXPECT_TRUE(spooler_->WaitUntilIdle());
    std::vector<int> added;
    for (const int id : spooler_->JobIds()) {
        if (!jobsBefore_.contains(id)) {
            added.push_back(id);
        }
    }
    EXPECT_EQ(added.size(), 1u);
    return added.size() == 1 ? added.front() : 0;
}

void PdfQueueTest::ExpectNothingPrinted() {
    EXPECT_TRUE(spooler_->WaitUntilIdle());
    EXPECT_EQ(spooler_->JobIds(), jobsBefore_);
    EXPECT_EQ(spooler_->OutputFiles(), outputBefore_);
}

void ExpectInThisOrder(const std::string& text, const std::vector<std::string>& words) {
    std::size_t from = 0;
    for (const std::string& word : words) {
        const std::size_t at = text.find(word, from);
        ASSERT_NE(at, std::string::npos) << word << " missing or out of order";
        // Searches from one byte on, so a word that is part of later text counts as a repeat:
        // "Петров-1" would fail beside "Петров-10".
        EXPECT_EQ(text.find(word, at + 1), std::string::npos) << word << " printed twice";
        from = at + word.size();
    }
}

void ExpectTitleAndHeader(const std::string& text) {
    EXPECT_NE(text.find("Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."), std::string::npos);
    // The gaps take one or more spaces, since column padding sets their width.
    EXPECT_TRUE(QString::fromStdString(text).contains(
        QRegularExpression(QStringLiteral("Фамилия +Имя +Отчество +Время +Вопросов +Верных +Оценка"))));
}
