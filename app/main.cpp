#include "admin/AdminFrmUnt.h"
#include "app/MainFrmUnt.h"
#include "data/DataDirs.h"
#include "report/ReportFrmUnt.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    const DataDirs dirs = DataDirs::BesideExecutable();
    // Created once, in this order; the report and administration windows belong to the main window.
    TMainForm MainForm;
    auto* ReportForm = new TReportForm(dirs, &MainForm);
    auto* AdminForm = new TAdminForm(dirs, &MainForm);
    MainForm.SetForms(ReportForm, AdminForm);
    MainForm.show();
    return app.exec();
}
