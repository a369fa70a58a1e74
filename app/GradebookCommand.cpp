/*
 * Writes the gradebook of one group and subject to a file. Read checks the arguments and stores
 * the names, format and path that Run needs. Run first makes sure the subject is listed for the
 * group, then reads the gradebook into a model, prints its warnings and has the file written from
 * that model. An unlisted subject or a failed write gives status 1, while warnings do not change
 * the status.
 */
#include "app/GradebookCommand.h"

#include "app/FileOutputOptions.h"
#include "gradebook/Gradebook.h"
#include "text/Cp1251.h"

#include <QCommandLineParser>

namespace {

// The names are held as CP1251 bytes, so they are decoded before they go into a message, which
// PrintError then encodes as UTF-8.
QString Quoted(const std::string& name) {
    return QStringLiteral("«%1»").arg(DecodeCp1251(name));
}

} // namespace

GradebookCommand::GradebookCommand()
    : option_(QStringLiteral("gradebook"),
              QStringLiteral("vedator --gradebook GROUP SUBJECT --format F --output FILE writes the subject's "
                             "gradebook (every test of it, people down, tests across), the names given as the "
                             "report window lists them, and ends. Test files that cannot be read are named on "
                             "standard error and the file is written all the same; a group or subject that is "
                             "not listed ends with status 1.")) {}

void GradebookCommand::AddOptions(QCommandLineParser& parser) {
    parser.addOption(option_);
}

bool GradebookCommand::IsChosen(const QCommandLineParser& parser) const {
    return parser.isSet(option_);
}

std::optional<QString> GradebookCommand::Read(const QCommandLineParser& parser) {
    const QStringList names = parser.positionalArguments();
    // The shell splits at spaces, so a group or subject of several words has to be quoted, or each
    // word counts as a name of its own.
    if (names.size() != 2) {
        return QStringLiteral("--gradebook takes a group and a subject");
    }
    const auto output = ReadFileOutput(parser, QStringLiteral("--gradebook"));
    if (const QString* problem = std::get_if<QString>(&output)) {
        return *problem;
    }
    // Members are set only after both checks have passed, so a refused command line leaves them as
    // they were.
    output_ = std::get<FileOutput>(output).path;
    group_ = EncodeCp1251(names[0]);
    subject_ = EncodeCp1251(names[1]);
    // The shared reader gives an ExportFormat, while the gradebook's writer takes a
    // GradebookFormat.
    format_ = GradebookFormatOf(std::get<FileOutput>(output).format);
    return std::nullopt;
}

int GradebookCommand::Run(const DataDirs& dirs) {
    // Checked before the gradebook is read, so a mistyped name ends here and the output path is
    // not touched.
    if (!IsListedSubject(dirs, group_, subject_)) {
        PrintError(QStringLiteral("no subject %1 is listed for a group %2").arg(Quoted(subject_), Quoted(group_)));
        return 1;
    }
    const GradebookModel model(ReadGradebook(dirs, group_, subject_));
    for (const QString& warning : GradebookWarningsInEnglish(model.Book())) {
        PrintError(warning);
    }
    const WriteResult written = GradebookOutput(model, group_, subject_).Write(format_, output_);
    if (!written.ok) {
        PrintError(WriteFailureLine(output_, written));
        return 1;
    }
    return 0;
}
