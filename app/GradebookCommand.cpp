#include "app/GradebookCommand.h"

#include "app/CommandLine.h"
#include "gradebook/Gradebook.h"
#include "text/Cp1251.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

void PrintError(const QString& line) {
    const QByteArray bytes = (QStringLiteral("vedator: ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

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
    if (names.size() != 2) {
        return QStringLiteral("--gradebook takes a group and a subject");
    }
    const auto format = GradebookFormatNamed(parser.value(FormatOption()));
    if (!format) {
        return QStringLiteral("--gradebook needs --format csv, xlsx or pdf");
    }
    output_ = parser.value(OutputOption());
    if (output_.isEmpty()) {
        return QStringLiteral("--gradebook needs --output FILE");
    }
    group_ = EncodeCp1251(names[0]);
    subject_ = EncodeCp1251(names[1]);
    format_ = *format;
    return std::nullopt;
}

int GradebookCommand::Run(const DataDirs& dirs) {
    if (!IsListedSubject(dirs, group_, subject_)) {
        PrintError(QStringLiteral("no subject %1 is listed for a group %2").arg(Quoted(subject_), Quoted(group_)));
        return 1;
    }
    const GradebookModel model(ReadGradebook(dirs, group_, subject_));
    for (const QString& warning : GradebookWarnings(model.Book())) {
        PrintError(warning);
    }
    const WriteResult written = GradebookOutput(model, group_, subject_).Write(format_, output_);
    if (!written.ok) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(output_, written.reason));
        return 1;
    }
    return 0;
}
