#pragma once

#include "app/HeadlessCommand.h"

#include <QCommandLineOption>
#include <QString>

// vedator --find TEXT: every person of the archive whose names begin as TEXT's words do (surname, then first
// name, then patronymic; letter case and "ё"/"е" alike), one line each on standard output, tab-separated:
// surname, first name, patronymic, groups, tests. Status 0 when someone is found, 1 when no one is.
class FindCommand : public HeadlessCommand {
public:
    FindCommand();

    void AddOptions(QCommandLineParser& parser) override;
    bool IsChosen(const QCommandLineParser& parser) const override;
    std::optional<QString> Read(const QCommandLineParser& parser) override;
    int Run(const DataDirs& dirs) override;

private:
    QCommandLineOption option_;
    QString text_;
};
