#pragma once

#include "ui/TextGridModel.h"

#include <QItemSelection>
#include <QMimeData>
#include <memory>

// Cells of a grid for the clipboard, as tab-separated text and as an HTML table, so that they paste as
// cells into a spreadsheet, a web form or a mail. The selection's bounding range of cells is taken; with
// nothing selected, the whole table under its header. Tabs and line breaks inside a cell become spaces in
// the text form, which has no way to hold them; rows end in a line break but the last, so that one cell
// pastes into a single-line field as itself.
std::unique_ptr<QMimeData> GridMimeData(const TextGridModel& grid, const QItemSelection& selection);
