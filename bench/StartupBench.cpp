// Start-up, from launching the program until its main window is painted, against a program that only
// shows one empty window of the same size. Both run as fresh processes on the offscreen platform.
// Beside it, the windows alone: the three created and the main one shown inside a running application,
// against one empty window; no goal is set for that figure, it shows where start-up time goes.
#include "admin/AdminFrmUnt.h"
#include "app/MainFrmUnt.h"
#include "bench/SideBySide.h"
#include "bench/StartupProbe.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"

#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

std::filesystem::path BesideThisProgram(const char* name) {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

// Runs the probe to its end; false when it could not start or its window never came up.
bool RunProbe(const std::filesystem::path& probe) {
    const std::string path = probe.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartProgram(benchmark::State& state) {
    const auto app = BesideThisProgram("StartupProbeApp");
    const auto empty = BesideThisProgram("StartupProbeEmpty");
    bool started = true;
    RunSideBySide(
        state, 3, 1.5, [] {}, [&] { started = RunProbe(app) && started; },
        [&] { started = RunProbe(empty) && started; });
    if (!started) {
        state.SkipWithError("a probe did not show its window");
    }
}

void CreateWindows(benchmark::State& state) {
    const DataDirs dirs = DataDirs::At(std::filesystem::temp_directory_path() / "vedator-no-data");
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<QWidget> emptyWindow;
    bool shown = true;
    RunSideBySide(
        state, 3, 0,
        [&] {
            mainForm.reset();
            emptyWindow.reset();
            QCoreApplication::processEvents();
        },
        [&] {
            mainForm = std::make_unique<TMainForm>();
            auto* reportForm = new TReportForm(dirs, mainForm.get());
            auto* adminForm = new TAdminForm(dirs, mainForm.get());
            mainForm->SetForms(reportForm, adminForm);
            shown = bench::ShowAndWait(*mainForm) && shown;
        },
        [&] {
            emptyWindow = std::make_unique<QWidget>();
            emptyWindow->resize(341, 375);
            shown = bench::ShowAndWait(*emptyWindow) && shown;
        });
    if (!shown) {
        state.SkipWithError("a window was never exposed");
    }
}

} // namespace

BENCHMARK(StartProgram)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateWindows)->UseManualTime()->Unit(benchmark::kMillisecond);
