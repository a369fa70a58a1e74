/*
 * Checks how ParseCommandLine sorts arguments into three outcomes: show the windows, run one
 * headless command, or stop with a status and a message. Tests that need commands make a Commands
 * object with two probes and go through Parse; they then compare the returned CommandLine with
 * what was asked and, for a chosen command, with what its probe recorded. The Commands object has
 * to outlive the result, because Headless points at one of its probes.
 */
#include "app/CommandLine.h"
#include "app/HeadlessCommand.h"

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A command chosen by --NAME VALUE; the value "bad" fails its check. It records what it was given to read.
class ProbeCommand : public HeadlessCommand {
public:
    // The value name makes the option expect a value, and the help test looks for it as "--first
    // <VALUE>".
    explicit ProbeCommand(QString name) : option_(name, QString(), QStringLiteral("VALUE")) {}

    void AddOptions(QCommandLineParser& parser) override { parser.addOption(option_); }
    bool IsChosen(const QCommandLineParser& parser) const override { return parser.isSet(option_); }
    // Gives nothing when the value is accepted, otherwise the reason for refusing it. Both fields
    // are stored before the check, so they are filled for a refused value too.
    std::optional<QString> Read(const QCommandLineParser& parser) override {
        positional = parser.positionalArguments();
        format = parser.value(FormatOption());
        if (parser.value(option_) == QStringLiteral("bad")) {
            return QStringLiteral("the probe's value is bad");
        }
        return std::nullopt;
    }
    int Run(const DataDirs&) override { return 0; }

    QStringList positional;
    QString format;

private:
    QCommandLineOption option_;
};

struct Commands {
    Commands() {
        list.push_back(std::make_unique<ProbeCommand>(QStringLiteral("first")));
        list.push_back(std::make_unique<ProbeCommand>(QStringLiteral("second")));
    }
    // The cast relies on the constructor putting a ProbeCommand at index 0.
    ProbeCommand& First() { return static_cast<ProbeCommand&>(*list[0]); }

    std::vector<std::unique_ptr<HeadlessCommand>> list;
};

// Takes the arguments by value because it puts the program's name in front of them, where argv has
// it.
CommandLine Parse(QStringList arguments, const Commands& commands) {
    arguments.prepend(QStringLiteral("vedator"));
    return ParseCommandLine(arguments, commands.list);
}

TEST(CommandLine, RelativeDataFolderIsMadeAbsoluteAtStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::path(dir.path().toStdString());
    fs::create_directories(root / "school" / "data");
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is changed only for the parse and
    // put back before the checks. A path left as "data" would no longer lead to the folder from
    // there.
    fs::current_path(root / "school");
    const CommandLine commandLine = ParseCommandLine({QStringLiteral("vedator"), QStringLiteral("--data=data")}, {});
    fs::current_path(before);

    EXPECT_FALSE(commandLine.ExitStatus) << commandLine.Message.toStdString();
    EXPECT_TRUE(commandLine.DataDir.is_absolute());
    EXPECT_TRUE(fs::equivalent(commandLine.DataDir, root / "school" / "data"));
}

TEST(CommandLine, NoOptionsShowTheWindowsOverTheTreeBesideTheProgram) {
    const CommandLine commandLine = ParseCommandLine({QStringLiteral("vedator")}, {});
    EXPECT_FALSE(commandLine.ExitStatus);
    EXPECT_TRUE(commandLine.DataDir.empty());
    EXPECT_EQ(commandLine.Headless, nullptr);
}

TEST(CommandLine, ChoosesTheOneHeadlessCommandAskedFor) {
    Commands commands;
    const CommandLine commandLine =
        Parse({"--first", "x", "--format", "csv", "--output", "out.csv", "5А", "Физика"}, commands);
    ASSERT_FALSE(commandLine.ExitStatus) << commandLine.Message.toStdString();
    // Compared by address: it must be the very probe in the list, as that one holds what was read.
    EXPECT_EQ(commandLine.Headless, &commands.First());
    EXPECT_EQ(commands.First().positional, QStringList({"5А", "Физика"}));
    EXPECT_EQ(commands.First().format, "csv");
}

// An option without its value is refused even after -x and notes.txt, which by themselves are
// merely ignored.
TEST(CommandLine, RefusesWhatNoCommandTakes) {
    // (arguments, a part of the one line on standard error)
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--first", "bad"}, "the probe's value is bad"},
        {{"--first", "x", "--second", "y"}, "only one command at a time"},
        {{"--format", "csv"}, "--format goes with a command that writes a file"},
        {{"--output", "out.csv"}, "--output goes with a command that writes a file"},
        {{"--data"}, "Missing value after '--data'"},
        {{"-x", "notes.txt", "--data"}, "Missing value after '--data'"},
        {{"--version=1"}, "Unexpected value after '--version'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // New probes for each case, so nothing recorded in one carries over to the next.
        Commands commands;
        const CommandLine commandLine = Parse(arguments, commands);
        EXPECT_EQ(commandLine.ExitStatus, kUsageError);
        EXPECT_TRUE(commandLine.Message.startsWith("vedator: ")) << commandLine.Message.toStdString();
        EXPECT_TRUE(commandLine.Message.contains(message)) << commandLine.Message.toStdString();
        // A second line, or a help text added to the message, would fail here.
        EXPECT_EQ(commandLine.Message.count('\n'), 1);
        EXPECT_EQ(commandLine.Headless, nullptr);
    }
}

// A launcher or a file manager may pass a file, or an option of another program: the windows open all the same,
// and what was passed is named so that it does not vanish unseen.
TEST(CommandLine, ShowsTheWindowsNamingWhatItIgnores) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // (arguments, those ignored)
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        {{"notes.txt"}, {"notes.txt"}},
        {{"-x"}, {"-x"}},
        {{"--bogus=1", "5А", "-", "--", "-y", "--data"}, {"--bogus=1", "5А", "-", "-y", "--data"}},
        {{"-x", "--data", dir.path(), "notes.txt"}, {"-x", "notes.txt"}},
        {{"-platform", "offscreen", "-y", "-reverse"}, {"-y"}},
    };
    for (const auto& [arguments, ignored] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Commands commands;
        const CommandLine commandLine = Parse(arguments, commands);
        EXPECT_FALSE(commandLine.ExitStatus) << commandLine.Message.toStdString();
        // The order given is kept and the separator "--" is not named, though all that follows it
        // is. In the last case Qt's own options -platform, with its value, and -reverse are not
        // named either, which leaves only -y.
        EXPECT_EQ(commandLine.Ignored, ignored);
        EXPECT_EQ(commandLine.Headless, nullptr);
        // After "--" the word --data is an ordinary argument and sets no folder. So DataDir must
        // be empty in every case but the fourth, where --data comes with the temporary folder and
        // no "--".
        EXPECT_EQ(commandLine.DataDir.empty(), !arguments.contains("--data") || arguments.contains("--"));
    }
}

TEST(CommandLine, HelpListsTheCommandsOptions) {
    Commands commands;
    const CommandLine commandLine = Parse({"--help"}, commands);
    // Help that was asked for ends with status 0, whereas the refusals end with kUsageError.
    EXPECT_EQ(commandLine.ExitStatus, 0);
    for (const char* option : {"--first <VALUE>", "--second <VALUE>", "--format <FORMAT>", "--output <FILE>"}) {
        EXPECT_TRUE(commandLine.Message.contains(option)) << option;
    }
    // Qt's -platform is accepted, as the test above shows, but the help does not mention it.
    EXPECT_FALSE(commandLine.Message.contains("platform"));
}

} // namespace
