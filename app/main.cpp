#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/HeadlessCommands.h"
#include "app/HeadlessSignals.h"
#include "app/QtTranslations.h"
#include "app/SignalShutdown.h"
#include "data/DataDirs.h"
#include "export/FileWrite.h"
#include "modules/OptionalModule.h"
#include "ui/Application.h"
#include "ui/CharacterLocale.h"

#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Qt's own notes (a runtime folder it lacks, say) are not this command's to tell: it says what went wrong itself.
QtMessageHandler qtMessageOutput = nullptr;

void KeepQtWarningsQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && qtMessageOutput != nullptr) {
        qtMessageOutput(type, context, message);
    }
}

// A command that needs no window runs under the offscreen platform, whatever display there is, and takes
// none of the arguments, which are read already.
int RunHeadless(HeadlessCommand& command, const DataDirs& dirs, char* programName) {
    EndHeadlessCommandOnSignals();
    qtMessageOutput = qInstallMessageHandler(KeepQtWarningsQuiet);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char* arguments[] = {programName, platformOption, offscreen, nullptr};
    int count = 3;
    QGuiApplication app(count, arguments);
    try {
        return command.Run(dirs);
    } catch (const std::exception& error) {
        Print(stderr, QStringLiteral("vedator: %1\n").arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The program's folder, found once at start: its modules lie there, and by default its data.
    const DataDirs besideProgram = DataDirs::BesideExecutable();
    if (besideProgram.AppDir()) {
        FindModulesIn(*besideProgram.AppDir());
    }
    const auto headlessCommands = HeadlessCommands();
    const CommandLine commandLine = ParseCommandLine(RawArguments(argc, argv), headlessCommands);
    if (commandLine.ExitStatus) {
        Print(*commandLine.ExitStatus == 0 ? stdout : stderr, commandLine.Message);
        return *commandLine.ExitStatus;
    }
    if (!commandLine.Ignored.isEmpty()) {
        QStringList quoted;
        for (const QString& argument : commandLine.Ignored) {
            quoted << QLatin1Char('\'') + argument + QLatin1Char('\'');
        }
        Print(stderr, QStringLiteral("vedator: ignored: %1\n").arg(quoted.join(QLatin1Char(' '))));
    }
    const DataDirs dirs = commandLine.DataDir.empty() ? besideProgram : DataDirs::At(commandLine.DataDir);
    // Nothing is ever written into the data.
    std::optional<ProtectedFolder> results;
    std::optional<ProtectedFolder> reference;
    if (dirs.ResultsDir() && dirs.ReferenceDir()) {
        results.emplace(*dirs.ResultsDir());
        reference.emplace(*dirs.ReferenceDir());
    }
    if (commandLine.Headless) {
        return RunHeadless(*commandLine.Headless, dirs, argv[0]);
    }

    SignalShutdown::CatchSignals();
    UseUtf8CharacterLocale();
    Application app(argc, argv);
    InstallQtTranslations(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/vedator-32.png")));
    AppWindows windows(dirs, AppWindows::Creation::AfterFirstPaint);
    SignalShutdown shutdown(windows.MainForm);
    windows.MainForm.show();
    const int status = app.exec();
    return shutdown.Signal() != 0 ? 128 + shutdown.Signal() : status;
}
