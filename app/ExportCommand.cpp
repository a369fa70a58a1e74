#include "app/ExportCommand.h"

#include "app/CommandLine.h"
#include "data/DataDirs.h"
#include "data/ResultFile.h"
#include "report/ResultTable.h"
#include "text/Cp1251.h"
#include "ui/ErrorReport.h"

#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <cstdio>

namespace {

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

void Complain(const QString& text) {
    const QByteArray bytes = (QStringLiteral("vedator: ") + text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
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
    test_ = {EncodeCp1251(names[0]), EncodeCp1251(names[1]), EncodeCp1251(names[2])};
    const QStringList formats = parser.values(FormatOption());
    const QStringList outputs = parser.values(OutputOption());
    if (formats.size() != 1) {
        return QStringLiteral("--export needs one --format: csv, xlsx or pdf");
    }
    const std::pair<const char*, ExportFormat> known[] = {
        {"csv", ExportFormat::Csv}, {"xlsx", ExportFormat::Xlsx}, {"pdf", ExportFormat::Pdf}};
    const auto chosen = std::find_if(std::begin(known), std::end(known), [&](const auto& each) {
        return formats.front().compare(QLatin1String(each.first), Qt::CaseInsensitive) == 0;
    });
    if (chosen == std::end(known)) {
        return QStringLiteral("--format '%1' is none of csv, xlsx, pdf").arg(formats.front());
    }
    format_ = chosen->second;
    if (outputs.size() != 1 || outputs.front().isEmpty()) {
        return QStringLiteral("--export needs one --output FILE");
    }
    output_ = outputs.front();
    return std::nullopt;
}

int ExportCommand::Run(const DataDirs& dirs) {
    // Opened once beforehand, so that a missing test is told here rather than by the window's message box.
    const auto path = dirs.ResultFile(test_.group, test_.subject, test_.date);
    if (!path || !ResultFile::Open(*path)) {
        Complain(QStringLiteral("Ошибка открытия файла."));
        return 1;
    }
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);
    try {
        LoadResults(grid, dirs, test_.group, test_.subject, test_.date);
    } catch (const ReadError& error) {
        Complain(ErrorReportText(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    const WriteResult written = SaveResults(format_, grid, test_, test_, output_);
    if (!written.ok) {
        Complain(QStringLiteral("Не удалось сохранить файл «%1»: %2.")
                     .arg(QDir::toNativeSeparators(output_), written.reason));
        return 1;
    }
    return 0;
}
