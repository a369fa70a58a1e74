#pragma once

#include "admin/AdminFrmUnt.h"
#include "app/MainFrmUnt.h"
#include "data/DataDirs.h"
#include "report/ReportFrmUnt.h"

// The program's three windows, created once, in this order, and living as long as the program. The report
// and administration windows belong to the main window, which opens them.
struct AppWindows {
    explicit AppWindows(const DataDirs& dirs)
        : ReportForm(new TReportForm(dirs, &MainForm)), AdminForm(new TAdminForm(dirs, &MainForm)) {
        MainForm.SetForms(ReportForm, AdminForm);
    }

    TMainForm MainForm;
    TReportForm* ReportForm;
    TAdminForm* AdminForm;
};
