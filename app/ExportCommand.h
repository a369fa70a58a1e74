#pragma once

#include "app/HeadlessCommand.h"
#include "report/ResultExport.h"

// vedator --export GROUP SUBJECT DATE --format csv|xlsx|pdf --output FILE: the file "Сохранить как…" writes
// for that test, without a window. A test that cannot be opened or read in full writes nothing, says why on
// standard error, and ends with status 1.
class ExportCommand : public HeadlessCommand {
public:
    void AddOptions(QCommandLineParser& parser) override;
    bool IsChosen(const QCommandLineParser& parser) const override;
    std::optional<QString> Read(const QCommandLineParser& parser) override;
    int Run(const DataDirs& dirs) override;

private:
    TestNames test_;
    ExportFormat format_ = ExportFormat::Csv;
    QString output_;
};
