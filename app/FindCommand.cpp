/*
 * Searches the archive by the beginnings of people's names and prints a line for each match. Read
 * keeps the text only as a string, and Run builds its query from it again, so Read must have
 * succeeded first. The matches are printed from inside the callback given to Refresh, and their
 * count decides the exit status.
 */
#include "app/FindCommand.h"

#include "app/CommandLine.h"
#include "pupils/Archive.h"
#include "pupils/PupilSearch.h"

#include <QCommandLineParser>
#include <cstdio>

FindCommand::FindCommand()
    : option_(QStringLiteral("find"),
              QStringLiteral("vedator --find TEXT lists every person of the archive whose surname begins with "
                             "TEXT (\"фамилия имя\": and whose first name begins so), in any letter case and "
                             "with ё as е: one line each, surname, first name, patronymic, groups and number "
                             "of tests, separated by tabs. Ends with status 1 when no one is found."),
              QStringLiteral("TEXT")) {}

void FindCommand::AddOptions(QCommandLineParser& parser) {
    parser.addOption(option_);
}

bool FindCommand::IsChosen(const QCommandLineParser& parser) const {
    return parser.isSet(option_);
}

std::optional<QString> FindCommand::Read(const QCommandLineParser& parser) {
    const QStringList values = parser.values(option_);
    if (values.size() > 1) {
        return QStringLiteral("--find given more than once");
    }
    // Without quotes, --find фамилия имя gives the option only "фамилия" and leaves "имя" as a
    // positional argument, which is refused here instead of being ignored.
    if (!parser.positionalArguments().isEmpty()) {
        return QStringLiteral("--find takes one TEXT; put a name of several words in quotes");
    }
    // The parser knows the shared options whichever command is chosen, so it accepts them beside
    // --find and they have to be refused by hand.
    for (const QCommandLineOption* option : {&FormatOption(), &OutputOption()}) {
        if (parser.isSet(*option)) {
            return QStringLiteral("--%1 goes with a command that writes a file").arg(option->names().front());
        }
    }
    // front() needs at least one value, so Read is meant for a command line that IsChosen has
    // accepted.
    text_ = values.front();
    // The query is tested and not the raw text, so text that is not empty but leaves nothing to
    // search for is refused too.
    if (NameQuery(text_).IsEmpty()) {
        return QStringLiteral("--find needs the first letters of a surname");
    }
    return std::nullopt;
}

int FindCommand::Run(const DataDirs& dirs) {
    const NameQuery query(text_);
    int found = 0;
    Archive archive(dirs);
    // The answer is printed as soon as it is known; the index is written after it.
    archive.Refresh([&](const ArchiveState& state) {
        for (const PupilSummary& pupil : FindPupils(SummarizePupils(state), query)) {
            const QByteArray line = PupilLine(pupil).toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
            ++found;
        }
        // Standard output into a pipe is usually buffered in full; without the flush a reader
        // could wait for the lines until the index has been written.
        std::fflush(stdout);
    });
    return found > 0 ? 0 : 1;
}
