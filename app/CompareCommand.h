#pragma once

#include "app/HeadlessCommand.h"
#include "gradebook/GradebookOutput.h"

#include <QCommandLineOption>
#include <string>

// vedator --compare SUBJECT --format csv|xlsx|pdf --output FILE: the subject in every group that has it, as
// the comparison window's "Сохранить как…" writes it. Test files that fail are named on standard error and the
// file is written all the same (status 0); a subject no group lists writes nothing (status 1).
class CompareCommand : public HeadlessCommand {
public:
    CompareCommand();

    void AddOptions(QCommandLineParser& parser) override;
    bool IsChosen(const QCommandLineParser& parser) const override;
    std::optional<QString> Read(const QCommandLineParser& parser) override;
    int Run(const DataDirs& dirs) override;

private:
    QCommandLineOption option_;
    std::string subject_;
    GradebookFormat format_ = GradebookFormat::Csv;
    QString output_;
};
