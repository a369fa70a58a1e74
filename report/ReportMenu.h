#pragma once

class ResultGridMenu;
class TReportForm;

// The report window's functions beyond its buttons, in the result grid's context menu: copy, save as, print
// preview and statistics, each with its shortcut.
ResultGridMenu* AddReportMenu(TReportForm& form);
