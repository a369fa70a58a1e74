#pragma once

#include "tests/print/TestSpooler.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Prints through the scheduler's cups-pdf queue "PDF", made ready and the default before each test.
class PdfQueueTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The one job printed since SetUp, once the spooler is done with it; 0 (and a failure) for none or more.
    int NewJob();
    void ExpectNothingPrinted();

    std::optional<printtest::Spooler> spooler_;
    std::set<int> jobsBefore_;
    std::set<std::filesystem::path> outputBefore_;
};

// Fails for a word missing, printed twice, or out of order.
void ExpectInThisOrder(const std::string& text, const std::vector<std::string>& words);
// The title of group "5А", subject "Физика", date "12.05.2004", and the header.
void ExpectTitleAndHeader(const std::string& text);
