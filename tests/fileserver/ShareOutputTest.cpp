/*
 * Two tests of output written onto a mounted share. The first calls WriteFile in this process with
 * a callback that fails and then one that succeeds; the second starts the program as a child
 * process and signals it in the middle of an export. Both write through MountedDir and judge the
 * result through ServerDir, so they check what reached the server and not what the client has
 * cached. In both, a file holding "earlier" stands at the target beforehand, which tells a kept
 * file from a replaced one.
 */
#include "export/FileWrite.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/ShareTest.h"

#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace fs = std::filesystem;
using testkit::Person;

namespace {

// Hidden names are included, as directory_iterator leaves out only "." and "..". The set is
// ordered by bytes, so a name starting with a dot (0x2E) comes before one starting with a Cyrillic
// letter (0xD0 or above in UTF-8).
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString Q(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The share's file system keeps no file without a name: the new file is a hidden one beside the target until
// it replaces it, and gone when the writer fails.
TEST_F(ShareTest, AFileOnTheShareIsWrittenUnderAHiddenNameThatNeverStays) {
    fs::create_directories(share->ServerDir() / "out");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the share is mounted.
    std::ofstream(share->ServerDir() / "out" / "итог.csv") << "earlier";
    MountShare();
    const fs::path folder = share->MountedDir() / "out";
    const fs::path target = folder / "итог.csv";

    std::set<std::string> whileWriting;
    // The names are taken inside the callback, while the output is still open: that is the only
    // moment the hidden file can be seen next to the target.
    const WriteResult failed = WriteFile(Q(target), [&](OutputFile& out) {
        out.Device().write("half");
        whileWriting = Names(folder);
        return WriteResult::Failed(QStringLiteral("disk full"));
    });
    EXPECT_FALSE(failed.ok);
    // Fatal, because the next check dereferences begin(), which an empty set does not allow.
    ASSERT_EQ(whileWriting.size(), 2u);
    EXPECT_TRUE(whileWriting.begin()->starts_with(".итог.csv.")) << *whileWriting.begin();
    EXPECT_EQ(Names(share->ServerDir() / "out"), std::set<std::string>{"итог.csv"});
    EXPECT_EQ(Contents(share->ServerDir() / "out" / "итог.csv"), "earlier");

    const WriteResult written = WriteFile(Q(target), [&](OutputFile& out) {
        out.Device().write("new");
        return WriteResult{};
    });
    EXPECT_TRUE(written.ok) << written.reason.toStdString();
    EXPECT_EQ(Names(share->ServerDir() / "out"), std::set<std::string>{"итог.csv"});
    EXPECT_EQ(Contents(share->ServerDir() / "out" / "итог.csv"), "new");
}

// A command without a window, ended by a signal while it writes onto the share, removes its hidden file and ends
// with 128 + the signal; the earlier file stays.
TEST_F(ShareTest, ASignalWhileExportingOntoTheShareLeavesNoHiddenFile) {
    const testkit::TempDir local;
    std::vector<TResultRec> records;
    // A large table keeps the export writing for longer, which gives the polling below time to
    // catch the hidden file.
    for (int i = 0; i < 40000; ++i) {
        records.push_back(Person("Фамилия" + std::to_string(i)));
    }
    // The data lies on a local disk, so the share is used for the output alone.
    testkit::TreeWriter(local.Path()).Results("5А", "Физика", "большой", records);
    fs::create_directories(local.Path() / "Справочник");
    fs::create_directories(share->ServerDir() / "out");
    MountShare();
    const fs::path folder = share->ServerDir() / "out";
    // The caller owns the process, since it has to outlive this call to be signalled and waited
    // for. The output path goes through the mount, while `folder` is the same directory on the
    // server.
    const auto exportTo = [&](QProcess& program, const char* format) {
        program.setProgram(QStringLiteral(VEDATOR_PROGRAM));
        program.setArguments({QStringLiteral("--data"), Q(local.Path()), QStringLiteral("--export"),
                              QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("большой"),
                              QStringLiteral("--format"), QString::fromLatin1(format), QStringLiteral("--output"),
                              Q(share->MountedDir() / "out" / (std::string("итог.") + format))});
        program.start();
        return program.waitForStarted();
    };
    for (const char* format : {"csv", "xlsx", "pdf"}) {
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::string(format) + " " + strsignal(signal));
            const fs::path earlier = folder / (std::string("итог.") + format);
            std::ofstream(earlier) << "earlier";
            // Taken once the earlier file exists, so any difference from it later means that the
            // export has added a file.
            const std::set<std::string> before = Names(folder);
            QProcess program;
            ASSERT_TRUE(exportTo(program, format));
            // Seen on the server's side: the hidden file is being written.
            bool writing = false;
            // At most 6000 polls with 500 microseconds of sleep between them, so at least 3
            // seconds pass before the test gives up.
            for (int i = 0; i < 6000 && !writing && program.state() == QProcess::Running; ++i) {
                writing = Names(folder) != before;
                QThread::usleep(500);
            }
            ASSERT_TRUE(writing) << "the export never began to write";
            ::kill(static_cast<pid_t>(program.processId()), signal);
            ASSERT_TRUE(program.waitForFinished(30000));
            // A process killed by the signal itself would report CrashExit; a normal exit shows
            // that the program handled the signal and ended on its own.
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            // For example 143 for SIGTERM (15), 129 for SIGHUP (1) and 130 for SIGINT (2).
            EXPECT_EQ(program.exitCode(), 128 + signal) << program.readAllStandardError().toStdString();
            EXPECT_EQ(Names(folder), before);
            EXPECT_EQ(Contents(earlier), "earlier");
            fs::remove(earlier);
        }
        // Left alone, the same export replaces the file.
        std::ofstream(folder / (std::string("итог.") + format)) << "earlier";
        QProcess program;
        ASSERT_TRUE(exportTo(program, format));
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(Names(folder), std::set<std::string>{std::string("итог.") + format});
        EXPECT_NE(Contents(folder / (std::string("итог.") + format)), "earlier");
        fs::remove(folder / (std::string("итог.") + format));
    }
}

} // namespace
