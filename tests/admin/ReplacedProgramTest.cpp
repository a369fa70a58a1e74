/*
 * Runs a copy of a small program from a temporary folder and checks which of two similar trees it
 * lists and deletes from. The fixture puts one tree beside the copy and the other in its working
 * directory, and keeps a listing of both. Each test starts the copy, compares its whole standard
 * output, then compares the trees with the kept listings. Group 5А is in both trees, but 6В only
 * beside the program and 7Г only in the working directory, so the output tells which tree was
 * read.
 */
#include "testkit/Fixture.h"
#include "tests/admin/TreeListing.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::TreeWriter;

namespace {

void WriteTree(const fs::path& app, std::initializer_list<const char*> groups) {
    const TreeWriter tree(app);
    for (const char* group : groups) {
        tree.Results(group, "Физика", "12.05.2004", {testkit::Person("Иванов")});
        tree.Reference(std::string(group) + ".gro");
    }
}

struct Finished {
    int exitCode;
    QString output;
};

// A copy of the stand-in program beside one tree, started in a working directory holding another tree
// with a group of the same name.
class ReplacedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(app);
        fs::copy_file(VEDATOR_REPLACED_PROGRAM_PROBE, app / "vedator");
        WriteTree(app, {"5А", "6В"});
        WriteTree(cwd, {"5А", "7Г"});
        // Taken once the program's copy is in place, so besideBefore also holds its "vedator SIZE"
        // line, which the tests must take out before they compare.
        besideBefore = TreeListing(app);
        cwdBefore = TreeListing(cwd);
    }

    Finished Start(const QStringList& arguments) const {
        QProcess program;
        program.setWorkingDirectory(QString::fromStdString(cwd.string()));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QString::fromStdString((app / "vedator").string()), arguments);
        // A wait that fails is recorded but does not end the function, so a Finished comes back
        // either way. Standard error is forwarded to the test's own, so the output holds standard
        // output alone.
        EXPECT_TRUE(program.waitForFinished(30000));
        return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput())};
    }

    // Must stay first: app and cwd are built from its path, in order of declaration.
    testkit::TempDir tmp;
    const fs::path app = tmp.Path() / "app";
    const fs::path cwd = tmp.Path() / "cwd";
    std::vector<std::string> besideBefore;
    std::vector<std::string> cwdBefore;
};

TEST_F(ReplacedProgram, KeepsShowingAndDeletingTheTreeBesideWhereItStarted) {
    const Finished run = Start({});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output.toStdString(), "report groups: 5А|6В\n"
                                        "reference: 5А|6В\n"
                                        "results: 5А|6В\n"
                                        "reference after: 6В\n"
                                        "results after: 6В\n");
    EXPECT_EQ(TreeListing(cwd), cwdBefore);
    const auto vedatorLine = [](const std::string& line) { return line.starts_with("vedator "); };
    // Deleting 5А takes its results folder with everything beneath and its one reference file; the
    // entries of 6В must be left as they were.
    auto expected = Without(Without(besideBefore, "Результаты/5А"), "Справочник/5А.gro");
    auto after = TreeListing(app);
    std::erase_if(expected, vedatorLine); // the program's own file was replaced
    std::erase_if(after, vedatorLine);
    EXPECT_EQ(after, expected);
}

// Removed before it starts, the program's file is named "<path> (deleted)" by the kernel; a file of that very
// name, here a link into the other tree, is not the program and is not trusted.
TEST_F(ReplacedProgram, WhereTheExecutableCannotBeFoundAtStartNothingIsListedOrDeleted) {
    const fs::path lookalike = cwd / "vedator";
    fs::copy_file(VEDATOR_REPLACED_PROGRAM_PROBE, lookalike);
    // Listed again because the lookalike was added after SetUp and would otherwise count as a
    // change.
    cwdBefore = TreeListing(cwd);
    const std::pair<const char*, QStringList> cases[] = {
        {"removed", {"--removed-before-start"}},
        {"removed beside a file named as its kernel link",
         {"--removed-before-start", QString::fromStdString(lookalike.string())}},
    };
    for (const auto& [what, arguments] : cases) {
        SCOPED_TRACE(what);
        // The round before removed the program, so it is put back each time; in the first round
        // this overwrites the copy from SetUp.
        fs::copy_file(VEDATOR_REPLACED_PROGRAM_PROBE, app / "vedator", fs::copy_options::overwrite_existing);
        const Finished run = Start(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(run.output.toStdString(), "report groups: \n"
                                            "reference: \n"
                                            "results: \n"
                                            "reference after: \n"
                                            "results after: \n");
        EXPECT_EQ(TreeListing(cwd), cwdBefore);
        // Only the second case leaves this link. In the first there is nothing to remove, and
        // fs::remove then just returns false.
        fs::remove(app / "vedator (deleted)");
        EXPECT_EQ(TreeListing(app), Without(besideBefore, "vedator"));
    }
}

} // namespace
