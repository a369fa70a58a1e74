/*
 * Runs the subject comparison without windows, in two phases. ParseCommandLine registers the
 * option, asks whether it was given and has Read check the arguments and store subject, format and
 * path; Run relies on those stored values, so Read must have succeeded first.
 */
#include "app/CompareCommand.h"

#include "app/FileOutputOptions.h"
#include "pupils/ClassComparisonOutput.h"
#include "text/Cp1251.h"

#include <QCommandLineParser>

CompareCommand::CompareCommand()
    : option_(QStringLiteral("compare"),
              QStringLiteral("vedator --compare SUBJECT --format F --output FILE writes the subject in every group "
                             "that has it, a row per group (people, tests, mean mark, the marks' distribution, the "
                             "mean of each test date two groups share), and ends. Test files that cannot be read "
                             "are named on standard error and the file is written all the same; a subject no "
                             "group lists ends with status 1.")) {}

void CompareCommand::AddOptions(QCommandLineParser& parser) {
    parser.addOption(option_);
}

bool CompareCommand::IsChosen(const QCommandLineParser& parser) const {
    return parser.isSet(option_);
}

std::optional<QString> CompareCommand::Read(const QCommandLineParser& parser) {
    const QStringList names = parser.positionalArguments();
    // The option itself takes no value, so the subject arrives as a positional argument: an
    // unquoted two-word subject counts as two names and is refused.
    if (names.size() != 1) {
        return QStringLiteral("--compare takes a subject");
    }
    const auto output = ReadFileOutput(parser, QStringLiteral("--compare"));
    if (const QString* problem = std::get_if<QString>(&output)) {
        return *problem;
    }
    // Members are set only once both checks have passed, so a refused command line leaves them
    // unchanged.
    output_ = std::get<FileOutput>(output).path;
    subject_ = EncodeCp1251(names[0]);
    format_ = GradebookFormatOf(std::get<FileOutput>(output).format);
    return std::nullopt;
}

int CompareCommand::Run(const DataDirs& dirs) {
    const ClassComparison comparison = CompareClasses(dirs, subject_);
    if (comparison.groups.empty()) {
        PrintError(QStringLiteral("no group lists a subject «%1»").arg(DecodeCp1251(subject_)));
        return 1;
    }
    // Warnings go out before the write, so they are reported even when writing then fails.
    for (const QString& warning : comparison.WarningsInEnglish()) {
        PrintError(warning);
    }
    const WriteResult written = ClassComparisonOutput(comparison).Write(format_, output_);
    if (!written.ok) {
        PrintError(WriteFailureLine(output_, written));
        return 1;
    }
    return 0;
}
