#include "app/CommandLine.h"

#include "app/HeadlessCommand.h"

#include <QCommandLineParser>
#include <QFile>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const QString kProgram = QStringLiteral("vedator");

// The options QGuiApplication, QApplication and the X11 platform read from the command line; hidden from
// --help and never acted on here.
void AddQtOptions(QCommandLineParser& parser) {
    const char* const withValue[] = {"platform",        "platformpluginpath", "platformtheme", "plugin",
                                     "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                     "display",         "geometry",           "name",          "style",
                                     "stylesheet",      "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine Exit(int status, const QString& message) {
    CommandLine result;
    result.ExitStatus = status;
    result.Message = message;
    return result;
}

CommandLine UsageError(const QString& line) {
    return Exit(kUsageError, kProgram + QStringLiteral(": ") + line + QStringLiteral(" (see vedator --help)\n"));
}

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// What the parser says when the one thing wrong is options it was not given: then no option of ours is at fault.
QString UnknownOptionsError(const QStringList& unknown) {
    if (unknown.isEmpty()) {
        return QString();
    }
    if (unknown.size() == 1) {
        return QCommandLineParser::tr("Unknown option '%1'.").arg(unknown.front());
    }
    return QCommandLineParser::tr("Unknown options: %1.").arg(unknown.join(QStringLiteral(", ")));
}

// "-x", "--x" and "--x=1" name the option x.
QString OptionName(const QString& argument) {
    const qsizetype dashes = argument.startsWith(QStringLiteral("--")) ? 2 : 1;
    return argument.mid(dashes).section(QLatin1Char('='), 0, 0);
}

// The arguments the parser found no option of ours in, and those that are no option's value, as given.
QStringList IgnoredArguments(const QStringList& arguments, const QCommandLineParser& parser) {
    QStringList unknown = parser.unknownOptionNames();
    QStringList positional = parser.positionalArguments();
    QStringList ignored;
    bool optionsEnded = false;
    for (const QString& argument : arguments.mid(1)) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        // Each name is taken once: an argument that looks the same may be an option's value.
        if (option ? unknown.removeOne(OptionName(argument)) : positional.removeOne(argument)) {
            ignored << argument;
        }
    }
    return ignored;
}

} // namespace

const QCommandLineOption& FormatOption() {
    static const QCommandLineOption option(QStringLiteral("format"),
                                           QStringLiteral("The kind of file to write: csv, xlsx or pdf."),
                                           QStringLiteral("FORMAT"));
    return option;
}

const QCommandLineOption& OutputOption() {
    static const QCommandLineOption option(QStringLiteral("output"), QStringLiteral("The file to write."),
                                           QStringLiteral("FILE"));
    return option;
}

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QFile::decodeName(argv[i]);
    }
    return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments,
                             const std::vector<std::unique_ptr<HeadlessCommand>>& commands) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform xcb), so such a word is never a row of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows, prints and deletes the results of school tests, kept in the directories\n"
                       "Результаты and Справочник beside the program, or in the folder --data names."));
    // Not addHelpOption(): its --help-all lists Qt's options only once an application object exists.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("Use the directories Результаты and Справочник in DIR instead of those beside the "
                       "program. A relative DIR is taken from the working directory once, at start."),
        QStringLiteral("DIR"));
    parser.addOption(data);
    if (!commands.empty()) {
        parser.addOption(FormatOption());
        parser.addOption(OutputOption());
    }
    for (const auto& command : commands) {
        command->AddOptions(parser);
    }
    AddQtOptions(parser);

    const bool parsed = parser.parse(arguments);
    QString error = parser.errorText();
    if (error.endsWith(QLatin1Char('.'))) {
        error.chop(1);
    }
    if (!parsed && parser.errorText() != UnknownOptionsError(parser.unknownOptionNames())) {
        return UsageError(error);
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), kProgram);
        return Exit(0, text);
    }
    if (parser.isSet(version)) {
        return Exit(0, kProgram + QStringLiteral(" " VEDATOR_VERSION "\n"));
    }

    CommandLine result;
    if (parser.isSet(data)) {
        const QStringList values = parser.values(data);
        if (values.size() > 1) {
            return UsageError(QStringLiteral("--data given more than once"));
        }
        // Made absolute now, once: the working directory plays no part in any path built later.
        std::error_code error;
        const fs::path dir = fs::absolute(fs::path(QFile::encodeName(values.front()).toStdString()), error);
        if (values.front().isEmpty() || error || !fs::is_directory(dir, error)) {
            return UsageError(QStringLiteral("--data: %1 is not a directory").arg(Quoted(values.front())));
        }
        result.DataDir = dir;
    }

    for (const auto& command : commands) {
        if (!command->IsChosen(parser)) {
            continue;
        }
        if (result.Headless) {
            return UsageError(QStringLiteral("only one command at a time"));
        }
        result.Headless = command.get();
    }
    if (result.Headless) {
        // A command is run from a script, where a mistyped option must not pass unseen.
        if (!parsed) {
            return UsageError(error);
        }
        if (const auto problem = result.Headless->Read(parser)) {
            return UsageError(*problem);
        }
        return result;
    }
    // The windows take no file and no other program's option: a launcher or a file manager may pass one.
    result.Ignored = IgnoredArguments(arguments, parser);
    if (!commands.empty()) {
        for (const QCommandLineOption* option : {&FormatOption(), &OutputOption()}) {
            if (parser.isSet(*option)) {
                return UsageError(
                    QStringLiteral("--%1 goes with a command that writes a file").arg(option->names().front()));
            }
        }
    }
    return result;
}
