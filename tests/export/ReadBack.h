#pragma once

#include "export/ExportTable.h"
#include "ui/TextGridModel.h"

#include <QJsonObject>
#include <QString>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A grid filled from UTF-8 rows, the first being the header, as the writers get it.
std::unique_ptr<TextGridModel> GridOf(std::initializer_list<std::vector<std::string>> rows);

// The seven columns of a result table over a grid.
ExportTable ResultColumns(const TextGridModel& grid);

// What Debian's Python makes of a written file ("csv" or "xlsx"), as read_back.py prints it.
QJsonObject ReadBack(const char* kind, const QString& path);
