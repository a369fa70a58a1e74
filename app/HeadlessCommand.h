#pragma once

#include <QString>
#include <optional>

class DataDirs;
class QCommandLineParser;

// Work the program does without a window and then ends, chosen by an option of its own (it writes a file, say).
// Each command is one class, listed in HeadlessCommands(); the command line offers its options, and main()
// runs the chosen one under a QGuiApplication on the offscreen platform, so that no display is needed.
class HeadlessCommand {
public:
    virtual ~HeadlessCommand() = default;

    // Adds the option that chooses the command and any it alone reads. The options every file-writing command
    // shares (FormatOption(), OutputOption()) are added by the command line itself.
    virtual void AddOptions(QCommandLineParser& parser) = 0;
    // Whether the parsed command line asks for this command.
    virtual bool IsChosen(const QCommandLineParser& parser) const = 0;
    // Reads and checks the command's values and positional arguments, before any application object exists;
    // gives one line for standard error when they do not hold (the program then ends with status 2).
    virtual std::optional<QString> Read(const QCommandLineParser& parser) = 0;
    // Does the work; returns the program's exit status.
    virtual int Run(const DataDirs& dirs) = 0;
};
