/*
 * Checks the format and path for commands that write a file and words their error lines; a caller
 * must test the result for a message before taking the FileOutput from it.
 */
#include "app/FileOutputOptions.h"

#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

std::variant<FileOutput, QString> ReadFileOutput(const QCommandLineParser& parser, const QString& command) {
    const QStringList formats = parser.values(FormatOption());
    // Counting the values refuses a repeated option, where value() would quietly take the last
    // one.
    if (formats.size() != 1) {
        return QStringLiteral("%1 needs one --format: csv, xlsx or pdf").arg(command);
    }
    const std::pair<const char*, ExportFormat> known[] = {
        {"csv", ExportFormat::Csv}, {"xlsx", ExportFormat::Xlsx}, {"pdf", ExportFormat::Pdf}};
    // Whole names are compared without regard to case: XLSX finds the second entry and gives
    // ExportFormat::Xlsx, while xls finds nothing.
    const auto chosen = std::find_if(std::begin(known), std::end(known), [&](const auto& each) {
        return formats.front().compare(QLatin1String(each.first), Qt::CaseInsensitive) == 0;
    });
    if (chosen == std::end(known)) {
        return QStringLiteral("--format '%1' is none of csv, xlsx, pdf").arg(formats.front());
    }
    const QStringList outputs = parser.values(OutputOption());
    if (outputs.size() != 1 || outputs.front().isEmpty()) {
        return QStringLiteral("%1 needs one --output FILE").arg(command);
    }
    return FileOutput{chosen->second, outputs.front()};
}

// The line goes out as UTF-8 whatever the locale's encoding is.
void PrintError(const QString& line) {
    const QByteArray bytes = (QStringLiteral("vedator: ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// Both values go into one arg() call, so a path that itself contains %2 is not taken for a
// placeholder.
QString WriteFailureLine(const QString& path, const WriteResult& result) {
    return QStringLiteral("cannot write '%1': %2").arg(path, result.reasonInEnglish);
}
