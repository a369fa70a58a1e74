// The program's own start-up, as app/main.cpp makes it, ending once the main window is painted.
#include "admin/AdminFrmUnt.h"
#include "app/MainFrmUnt.h"
#include "bench/StartupProbe.h"
#include "data/DataDirs.h"
#include "report/ReportFrmUnt.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    const DataDirs dirs = DataDirs::BesideExecutable();
    TMainForm MainForm;
    auto* ReportForm = new TReportForm(dirs, &MainForm);
    auto* AdminForm = new TAdminForm(dirs, &MainForm);
    MainForm.SetForms(ReportForm, AdminForm);
    bench::EndProbe(bench::ShowAndWait(MainForm));
}
