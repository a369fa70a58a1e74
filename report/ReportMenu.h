#pragma once

class ResultGridMenu;
class TReportForm;

// The report window's functions beyond its buttons, in the result grid's context menu: copy, save as and
// print preview, each with its shortcut, then the items of ReportMenuItems().
ResultGridMenu* AddReportMenu(TReportForm& form);
