/*
 * Runs the archive search over a mounted share while the server is lost or its files change.
 * ArchiveOverShare writes a fixed tree on the server's side, mounts it and gives the process a
 * cache directory of its own; Listed flattens a search into lines that are compared with the
 * expected ones. ArchiveOverLostShare adds the fault and its undoing, chosen by the test
 * parameter. Archives made one after another share the index on disk, so the order of the searches
 * matters.
 */
#include "pupils/Archive.h"
#include "pupils/ArchiveIndex.h"
#include "pupils/FileSignature.h"
#include "pupils/PupilSummary.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/ReadHook.h"
#include "tests/fileserver/support/ShareTest.h"
#include "text/Cp1251.h"

#include <QByteArray>
#include <QtGlobal>
#include <iostream>
#include <thread>

using testkit::Person;

namespace {

enum class Fault { Stopped, Killed, Hung };

std::string Name(Fault fault) {
    switch (fault) {
    case Fault::Stopped:
        return "Stopped";
    case Fault::Killed:
        return "Killed";
    case Fault::Hung:
        return "Hung";
    }
    return {};
}

// gtest finds this by the namespace of Fault, so the two must stay together.
void PrintTo(Fault fault, std::ostream* out) {
    *out << Name(fault);
}

// Every person the search lists, with groups and number of tests.
std::vector<std::string> Listed(const ArchiveState& state) {
    std::vector<std::string> lines;
    for (const PupilSummary& person : SummarizePupils(state)) {
        // Surname, groups and number of tests make one line, such as "Общий | 5А 6Б 7В | 30".
        std::string line = DecodeCp1251(person.name.surname).toStdString() + " |";
        for (const std::string& group : person.groups) {
            line += ' ' + DecodeCp1251(group).toStdString();
        }
        lines.push_back(line + " | " + std::to_string(person.tests));
    }
    return lines;
}

class ArchiveOverShare : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        // A skip or failure in the base only leaves the base's SetUp, so it has to be asked for
        // here before the share is used.
        if (IsSkipped() || HasFailure()) {
            return;
        }
        // Set before the tests make their first Archive, with a new directory for each test, so no
        // index is carried over from another.
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.Path().string()));
        const testkit::TreeWriter tree = ServerTree();
        for (const char* group : {"5А", "6Б", "7В"}) {
            for (const char* subject : {"Физика", "Химия"}) {
                // Three groups, two subjects and five tests make 30 files of three people. "Общий"
                // is in all 30, the others in the ten of their group.
                for (int test = 1; test <= 5; ++test) {
                    tree.Results(group, subject, std::to_string(test) + ".09.2024",
                                 {Person(std::string("Общий")), Person(std::string("Ученик") + group),
                                  Person(std::string("Ученица") + group)});
                }
            }
        }
        MountShare();
    }

    testkit::TempDir cache;
    const std::vector<std::string> all = {"Общий | 5А 6Б 7В | 30", "Ученик5А | 5А | 10",  "Ученик6Б | 6Б | 10",
                                          "Ученик7В | 7В | 10",    "Ученица5А | 5А | 10", "Ученица6Б | 6Б | 10",
                                          "Ученица7В | 7В | 10"};
};

class ArchiveOverLostShare : public ArchiveOverShare, public ::testing::WithParamInterface<Fault> {
protected:
    void Fail() {
        switch (GetParam()) {
        case Fault::Stopped:
            share->StopServer();
            break;
        case Fault::Killed:
            share->KillServer();
            break;
        case Fault::Hung:
            share->HangServer();
            break;
        }
    }

    // Undoes Fail: a hung server is still running and is resumed, a stopped or killed one is
    // started again.
    void ComeBack() {
        if (GetParam() == Fault::Hung) {
            share->ResumeServer();
        } else {
            share->StartServer();
        }
        WaitUntilTheShareAnswers();
    }
};

TEST_P(ArchiveOverLostShare, AServerLostMidSearchEndsItWithinTheTimeoutsAndTheIndexHoldsOnceItIsBack) {
    {
        Archive first(Dirs());
        ASSERT_EQ(Listed(first.Refresh()), all);
        ASSERT_TRUE(first.Indexed());
    }
    // Old enough to be trusted by their signatures from now on, so that what the lost server leaves behind
    // would be believed if it were kept.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kFileClockTickNs) + std::chrono::milliseconds(100));
    {
        Archive settled(Dirs());
        ASSERT_EQ(Listed(settled.Refresh()), all);
        // All 30 files are read once more in spite of the index the first search left.
        ASSERT_EQ(settled.FilesRead(), 30);
    }
    // Every file is read again once, by the search the fault comes in: at the tenth file's read.
    std::filesystem::remove(ArchiveIndex::FileFor(*Dirs().ResultsDir()).value().toStdString());
    readhook::After(readhook::Call::Read, *Dirs().ResultsDir(), 10, [this] { Fail(); });
    {
        // Declared before the archive, so it also outlives the archive's destruction.
        const HangGuard guard(*share);
        Archive during(Dirs());
        const auto listed = Listed(during.Refresh());
        std::cout << "[ measured ] search with the server lost: " << guard.Elapsed().count() << " ms, " << listed.size()
                  << " people listed\n";
        EXPECT_TRUE(readhook::Fired());
        EXPECT_FALSE(guard.Fired()) << "the search waited on the share longer than the client's timeouts allow";
        // Anything from nobody to all seven is accepted; only the time and the later answers are
        // fixed.
        EXPECT_LE(listed.size(), all.size());
    }
    readhook::Disarm();
    ComeBack();
    // What the lost server left in the index is never believed: every answer is the files' again.
    for (int run = 0; run < 2; ++run) {
        Archive after(Dirs());
        EXPECT_EQ(Listed(after.Refresh()), all) << "run " << run;
    }
}

TEST_F(ArchiveOverShare, AChangeOnTheServerShowsInTheNextSearch) {
    Archive archive(Dirs());
    ASSERT_EQ(Listed(archive.Refresh()), all);
    ServerTree().Results("7В", "Химия", "6.09.2024", {Person("Новенький")});
    // Both changes are made on the server's side, behind the client's back. The new file adds only
    // "Новенький"; the removed one takes a test from each of its three people, so "Общий" falls
    // from 30 to 29 and the two of 5А from 10 to 9.
    std::filesystem::remove(share->ServerDir() / "Результаты" / "5А" / "Физика" / "1.09.2024.res");
    // The client keeps what it saw of a directory for about a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    std::vector<std::string> expected = {"Новенький | 7В | 1",  "Общий | 5А 6Б 7В | 29", "Ученик5А | 5А | 9",
                                         "Ученик6Б | 6Б | 10",  "Ученик7В | 7В | 10",    "Ученица5А | 5А | 9",
                                         "Ученица6Б | 6Б | 10", "Ученица7В | 7В | 10"};
    EXPECT_EQ(Listed(archive.Refresh()), expected);
    // A new archive must give the same answer as the one that lived through the change.
    Archive next(Dirs());
    EXPECT_EQ(Listed(next.Refresh()), expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, ArchiveOverLostShare, ::testing::Values(Fault::Stopped, Fault::Killed, Fault::Hung),
                         [](const ::testing::TestParamInfo<Fault>& info) { return Name(info.param); });

} // namespace
