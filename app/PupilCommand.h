#pragma once

#include "app/HeadlessCommand.h"
#include "gradebook/GradebookOutput.h"

#include <QCommandLineOption>
#include <string>

// vedator --pupil "Фамилия Имя Отчество" --format csv|xlsx|pdf --output FILE: the pupil's card, every test of
// theirs in the archive, written as the card's "Сохранить как…" writes it. Files that fail are named on standard
// error and the card is written all the same; a name no one in the archive has writes nothing (status 1).
class PupilCommand : public HeadlessCommand {
public:
    PupilCommand();

    void AddOptions(QCommandLineParser& parser) override;
    bool IsChosen(const QCommandLineParser& parser) const override;
    std::optional<QString> Read(const QCommandLineParser& parser) override;
    int Run(const DataDirs& dirs) override;

private:
    QCommandLineOption option_;
    QString name_;
    GradebookFormat format_ = GradebookFormat::Csv;
    QString output_;
};
