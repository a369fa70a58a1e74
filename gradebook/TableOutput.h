#pragma once

#include "export/FileWrite.h"
#include "gradebook/GradebookOutput.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The ways out of a window of tables (the gradebook and the windows built on it), with the same dialogs and
// warnings.

// "Сохранить как…": asks for a file in the save dialog of the results, with the suggested name; the format is
// the chosen name's extension. write writes it under the busy pointer; a failure is a warning naming the file
// and the reason.
void SaveTableAs(QWidget* parent, const QString& suggestedName,
                 const std::function<WriteResult(GradebookFormat, const QString&)>& write);

// "Печать": the lines for the page of the default printer, printed there in the page's orientation; a
// failure is a warning.
void PrintTable(QPageLayout::Orientation orientation,
                const std::function<std::vector<std::string>(const QPageLayout&)>& lines);
