#pragma once

#include "admin/AdminFrmUnt.h"
#include "app/MainFrmUnt.h"
#include "data/DataDirs.h"
#include "report/ReportFrmUnt.h"

// The program's three windows, created once, in this order, and living as long as the program. The report
// and administration windows belong to the main window, which opens them.
struct AppWindows {
    enum class Creation {
        AtOnce,
        // The report and administration windows are created just after the main window is first painted,
        // so that it shows without waiting for them; a button of the main window pressed before that
        // creates them first.
        AfterFirstPaint,
    };

    explicit AppWindows(const DataDirs& dirs, Creation creation = Creation::AtOnce);
    // Creates the report and administration windows unless they exist.
    void CreateForms();

    TMainForm MainForm;
    TReportForm* ReportForm = nullptr;
    TAdminForm* AdminForm = nullptr;

private:
    DataDirs dirs_;
};
