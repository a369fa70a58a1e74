#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class HeadlessCommand;

// What the program's arguments ask for, read before any application object exists, so that --help, --version
// and a mistyped option need no display.
struct CommandLine {
    // Set when the program is to end at once, with this status, printing Message (on standard output for
    // status 0, else on standard error).
    std::optional<int> ExitStatus;
    QString Message;
    // The folder that holds the data directories, made absolute at start; empty: the one beside the program.
    std::filesystem::path DataDir;
    // The command to run without windows, or null to show the windows.
    HeadlessCommand* Headless = nullptr;
    // Arguments the windows do not take and go without, as given: named on standard error, nothing more.
    QStringList Ignored;
};

// The status for arguments the program cannot take.
constexpr int kUsageError = 2;

// `arguments` are the raw ones, the program's name first. Qt's own options (-platform, -display, -style, ...)
// are taken and left for the application object to act on.
CommandLine ParseCommandLine(const QStringList& arguments,
                             const std::vector<std::unique_ptr<HeadlessCommand>>& commands);

// The options every command that writes a file shares; offered only when such a command exists.
const QCommandLineOption& FormatOption();
const QCommandLineOption& OutputOption();

// main()'s arguments as text, the program's name first.
QStringList RawArguments(int argc, char** argv);
