// Stands in for the program in ReplacedProgramTest: finds its data directories as the program does at
// start, is then replaced on disk the way a package upgrade replaces a program (or removed first, with
// "--removed-before-start"), and only afterwards opens the windows: it prints what the report and the
// administration windows list, deletes group "5А" on both sides of the administration window, and prints
// the lists again. "--removed-before-start LOOKALIKE" leaves a link named as the kernel then names the
// running program ("<path> (deleted)"), pointing to LOOKALIKE.

#include "admin/AdminFrmUnt.h"
#include "data/DataDirs.h"
#include "report/ReportFrmUnt.h"
#include "tests/support/FormDriver.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

void Print(const char* what, const DropDownList* list) {
    std::printf("%s: %s\n", what, Items(list).join('|').toStdString().c_str());
}

// cp vedator vedator.new && mv vedator.new vedator
void ReplaceOnDisk(const fs::path& self) {
    const fs::path fresh = self.string() + ".new";
    fs::copy_file(self, fresh);
    fs::rename(fresh, self);
}

void DeleteListed(DropDownList* list, BitBtn* button) {
    if (Items(list).contains("5А")) {
        PickItem(list, "5А");
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool removedBeforeStart = argc > 1 && std::string_view(argv[1]) == "--removed-before-start";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    if (removedBeforeStart) {
        fs::remove(self);
        if (argc > 2) {
            fs::create_symlink(argv[2], self.string() + " (deleted)");
        }
    }
    const DataDirs dirs = DataDirs::BesideExecutable();
    if (!removedBeforeStart) {
        ReplaceOnDisk(self);
    }

    QApplication app(argc, argv);
    TReportForm report(dirs);
    ShowAndActivate(report);
    Print("report groups", report.GroupCB);
    report.hide();

    TAdminForm admin(dirs);
    admin.FillLists();
    ShowAndActivate(admin);
    Print("reference", admin.GroupCB);
    Print("results", admin.GroupCB2);
    DeleteListed(admin.GroupCB, admin.Del1Btn);
    DeleteListed(admin.GroupCB2, admin.Del2Btn);
    Print("reference after", admin.GroupCB);
    Print("results after", admin.GroupCB2);
    return 0;
}
