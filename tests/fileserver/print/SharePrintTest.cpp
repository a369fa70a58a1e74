/*
 * Prints a table loaded from a share, once for each state of the server. The fixture adds a share
 * to the print queue of PdfQueueTest. Each run loads the table while the server is up, then
 * changes the server's state, presses the print button under a HangGuard and reads the text of the
 * PDF job that results.
 */
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/HangGuard.h"
#include "tests/print/PdfQueueTest.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QTest>
#include <iostream>

using testkit::Person;

namespace {

// The server's state when "Печать" is pressed. The printout is made of the table in the window: the share
// is not read again while the job is built, so a server gone meanwhile changes nothing.
enum class Server { Up, Stopped, Killed, Hung };

// Indexed by the enumerator's value, so the names must stay in the order of Server.
const char* Name(Server server) {
    static const char* const names[] = {"ServerUp", "ServerStopped", "ServerKilled", "ServerHung"};
    return names[static_cast<int>(server)];
}

void PrintTo(Server server, std::ostream* os) {
    *os << Name(server);
}

class SharePrint : public PdfQueueTest, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        PdfQueueTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFailure()) {
            return;
        }
        if (const auto why = sharetest::WhyNoShare()) {
            GTEST_SKIP() << *why;
        }
        share.emplace();
        share->StartServer();
        // The tree is written straight into the server's directory before the mount, so the client
        // finds it complete.
        const testkit::TreeWriter tree(share->ServerDir());
        tree.Results("5А", "Физика", "12.05.2004", {Person("Пахомов"), Person("Абрамов"), Person("Ёлкин")});
        tree.Results("5А", "Физика", "19.05.2004", {Person("Сидоров")});
        share->Mount();
    }
    // After a skipped SetUp the optional is empty and this does nothing.
    void TearDown() override { share.reset(); }

    std::optional<sharetest::SmbShare> share;
};

TEST_P(SharePrint, PrintsTheTableLoadedFromTheShare) {
    TReportForm form(DataDirs::At(share->MountedDir()));
    ShowAndActivate(form);
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    // The heading row and three persons. Fatal, so that the server is not touched before the table
    // is loaded.
    ASSERT_EQ(form.Grid().RowCount(), 4);
    switch (GetParam()) {
    case Server::Up:
        break;
    case Server::Stopped:
        share->StopServer();
        break;
    case Server::Killed:
        share->KillServer();
        break;
    case Server::Hung:
        share->HangServer();
        break;
    }
    const ModalWatcher watcher;
    {
        const HangGuard guard(*share);
        QTest::mouseClick(form.PrnBtn, Qt::LeftButton);
        std::cout << "[ measured ] printing, " << Name(GetParam()) << ": " << guard.Elapsed().count() << " ms\n";
        EXPECT_FALSE(guard.Fired());
    }
    EXPECT_TRUE(watcher.Boxes().empty());
    const int job = NewJob();
    ASSERT_NE(job, 0);
    const std::string text = printtest::PdfText(spooler_->JobDocument(job));
    ExpectTitleAndHeader(text);
    // The order of the Windows-1251 bytes, Ё (0xA8) before А (0xC0), and not that of the file,
    // which starts with Пахомов.
    ExpectInThisOrder(text, {"Ёлкин", "Абрамов", "Пахомов"});
    // This surname is only in the test of 19.05.2004, which was not chosen.
    EXPECT_EQ(text.find("Сидоров"), std::string::npos);
}

std::string CaseName(const ::testing::TestParamInfo<Server>& info) {
    return Name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharePrint,
                         ::testing::Values(Server::Up, Server::Stopped, Server::Killed, Server::Hung), CaseName);

} // namespace
