/*
 * Writes the card of one person, found in the archive by full name, to a file. Read checks the
 * name, then the format, then the path, and keeps them for Run. Run refreshes the archive, looks
 * the name up in the state this gives, reads that person's tests into a card and has the card
 * written. A name not found or a failed write gives status 1, while files that could not be read
 * are only named on standard error.
 */
#include "app/PupilCommand.h"

#include "app/CommandLine.h"
#include "pupils/Archive.h"
#include "pupils/ParallelFor.h"
#include "pupils/PupilCardOutput.h"
#include "text/Cp1251.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// The unnamed namespace keeps this apart at link time from the PrintError that
// app/FileOutputOptions.h declares. Including that header here would make the calls below
// ambiguous.
void PrintError(const QString& line) {
    const QByteArray bytes = (QStringLiteral("vedator: ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

} // namespace

PupilCommand::PupilCommand()
    : option_(QStringLiteral("pupil"),
              QStringLiteral("vedator --pupil \"SURNAME NAME PATRONYMIC\" --format F --output FILE writes the "
                             "pupil's card: every test of theirs in the archive, by subject, with the mean marks. "
                             "The name is given exactly as the results hold it (vedator --find shows it). Files "
                             "that cannot be read are named on standard error; a name no one has ends with "
                             "status 1."),
              QStringLiteral("NAME")) {}

void PupilCommand::AddOptions(QCommandLineParser& parser) {
    parser.addOption(option_);
}

bool PupilCommand::IsChosen(const QCommandLineParser& parser) const {
    return parser.isSet(option_);
}

std::optional<QString> PupilCommand::Read(const QCommandLineParser& parser) {
    const QStringList values = parser.values(option_);
    if (values.size() > 1) {
        return QStringLiteral("--pupil given more than once");
    }
    // Words left outside the quotes arrive as positional arguments; without this check the name
    // would be cut to its first word and looked up that way.
    if (!parser.positionalArguments().isEmpty()) {
        return QStringLiteral("--pupil takes one NAME; put its words in quotes");
    }
    // Trims the ends and turns each run of spaces into one, so " Фамилия  Имя " becomes "Фамилия
    // Имя" and stray spacing does not spoil the lookup. A name of spaces alone becomes empty and
    // is refused next.
    name_ = values.front().simplified();
    if (name_.isEmpty()) {
        return QStringLiteral("--pupil needs the pupil's surname, name and patronymic");
    }
    // value() takes the last of a repeated option, so --format csv --format pdf means pdf here.
    const auto format = GradebookFormatNamed(parser.value(FormatOption()));
    if (!format) {
        return QStringLiteral("--pupil needs --format csv, xlsx or pdf");
    }
    output_ = parser.value(OutputOption());
    if (output_.isEmpty()) {
        return QStringLiteral("--pupil needs --output FILE");
    }
    format_ = *format;
    return std::nullopt;
}

int PupilCommand::Run(const DataDirs& dirs) {
    Archive archive(dirs);
    const ArchiveState& state = archive.Refresh();
    // The lookup takes CP1251, while name_ stays Unicode for the message below.
    const auto name = PupilNamed(state, EncodeCp1251(name_));
    if (!name) {
        PrintError(QStringLiteral("no one in the archive is named «%1»").arg(name_));
        return 1;
    }
    const PupilCard card = ReadPupilCard(*dirs.ResultsDir(), state, *name, ArchiveThreads());
    // Printed before the write, so the files that failed are named even when the card cannot be
    // written.
    for (const QString& warning : card.warnings) {
        PrintError(warning);
    }
    const WriteResult written = PupilCardOutput(card).Write(format_, output_);
    if (!written.ok) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(output_, written.reason));
        return 1;
    }
    return 0;
}
