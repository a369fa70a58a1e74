#pragma once

#include "export/FileWrite.h"
#include "report/ResultExport.h"

#include <QString>
#include <variant>

class QCommandLineParser;

// --format and --output, read alike by every command that writes a file: the format's name in any case.
struct FileOutput {
    ExportFormat format = ExportFormat::Csv;
    QString path;
};

// The two options of the command `command` ("--export"), or one line for standard error when they do not hold.
std::variant<FileOutput, QString> ReadFileOutput(const QCommandLineParser& parser, const QString& command);

// "vedator: " and the line on standard error.
void PrintError(const QString& line);

// The line for standard error when the file could not be written.
QString WriteFailureLine(const QString& path, const WriteResult& result);
