/*
 * Saves the results of one test to a file, given the group, subject and date on the command line.
 * Read has to succeed before Run, because it fills the names, format and path that Run works from.
 * Run loads the test into a grid that no widget shows and hands that grid to SaveResults. A test
 * that cannot be opened, a read error or a failed write each becomes a line on standard error and
 * status 1.
 */
#include "app/ExportCommand.h"

#include "app/CommandLine.h"
#include "app/FileOutputOptions.h"
#include "data/DataDirs.h"
#include "data/ResultFile.h"
#include "report/ResultTable.h"
#include "text/Cp1251.h"
#include "ui/ErrorReport.h"

#include <QCommandLineParser>

namespace {

// Built on the first call and kept, so the parser is asked about the same option that was added to
// it. The option takes no value: the three names arrive as positional arguments.
const QCommandLineOption& ExportOption() {
    static const QCommandLineOption option(
        QStringLiteral("export"),
        QStringLiteral("--export GROUP SUBJECT DATE: write the results of the test of group GROUP in subject SUBJECT "
                       "on date DATE (the three "
                       "names as the lists show them) to the file --output names, in the --format given, "
                       "without a window. A test that cannot be opened or ends in a partial record writes no "
                       "file at all and ends with status 1."));
    return option;
}

} // namespace

void ExportCommand::AddOptions(QCommandLineParser& parser) {
    parser.addOption(ExportOption());
}

bool ExportCommand::IsChosen(const QCommandLineParser& parser) const {
    return parser.isSet(ExportOption());
}

std::optional<QString> ExportCommand::Read(const QCommandLineParser& parser) {
    const QStringList names = parser.positionalArguments();
    if (names.size() != 3) {
        return QStringLiteral("--export needs GROUP SUBJECT DATE");
    }
    // From here on the names are CP1251 bytes, the form in which Run passes them to the file
    // lookup and the loader.
    test_ = {EncodeCp1251(names[0]), EncodeCp1251(names[1]), EncodeCp1251(names[2])};
    const auto output = ReadFileOutput(parser, QStringLiteral("--export"));
    if (const QString* problem = std::get_if<QString>(&output)) {
        return *problem;
    }
    // No message came back, so the variant holds a FileOutput and std::get cannot throw.
    format_ = std::get<FileOutput>(output).format;
    output_ = std::get<FileOutput>(output).path;
    return std::nullopt;
}

int ExportCommand::Run(const DataDirs& dirs) {
    // Opened once beforehand, so that a missing test is told here rather than by the window's message box.
    const auto path = dirs.ResultFile(test_.group, test_.subject, test_.date);
    if (!path || !ResultFile::Open(*path)) {
        PrintError(QStringLiteral("cannot open the test's file"));
        return 1;
    }
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);
    try {
        // A ReadError may leave the grid partly filled. That grid is dropped, since saving starts
        // only after the try block has been passed.
        LoadResults(grid, dirs, test_.group, test_.subject, test_.date);
    } catch (const ReadError& error) {
        PrintError(ErrorReportText(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    const WriteResult written = SaveResults(format_, grid, test_, test_, output_);
    if (!written.ok) {
        PrintError(WriteFailureLine(output_, written));
        return 1;
    }
    return 0;
}
