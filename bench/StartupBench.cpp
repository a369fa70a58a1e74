// Start-up, from launching the program until its main window is painted, against a program that only
// shows one empty window of the same size. Both run as fresh processes on the offscreen platform.
// Two figures without a goal show where the time goes: the same start against a window showing one line
// of text (an empty window never loads a font, which any text costs once), and the windows alone, the
// three created and the main one shown inside a running application, against one empty window.
#include "app/AppWindows.h"
#include "bench/SideBySide.h"
#include "bench/StartupProbe.h"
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
bool RunProbe(const std::filesystem::path& probe, const char* argument = nullptr) {
    const std::string path = probe.string();
    std::string copy = argument != nullptr ? argument : "";
    char* argv[] = {const_cast<char*>(path.c_str()), argument != nullptr ? copy.data() : nullptr, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The floor's argument: none for the empty window, "label" for one line of text.
void StartProgram(benchmark::State& state, const char* floorArgument, double goal) {
    const auto app = BesideThisProgram("StartupProbeApp");
    const auto floor = BesideThisProgram("StartupProbeEmpty");
    bool started = true;
    RunSideBySide(
        state, 3, goal, [] {}, [&] { started = RunProbe(app) && started; },
        [&] { started = RunProbe(floor, floorArgument) && started; });
    if (!started) {
        state.SkipWithError("a probe did not show its window");
    }
}

void CreateWindows(benchmark::State& state) {
    const DataDirs dirs = DataDirs::At(std::filesystem::temp_directory_path() / "vedator-no-data");
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<QWidget> emptyWindow;
    bool shown = true;
    RunSideBySide(
        state, 3, 0,
        [&] {
            windows.reset();
            emptyWindow.reset();
            QCoreApplication::processEvents();
        },
        [&] {
            windows = std::make_unique<AppWindows>(dirs);
            shown = bench::ShowAndWait(windows->MainForm) && shown;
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

BENCHMARK_CAPTURE(StartProgram, EmptyWindow, nullptr, 1.5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartProgram, WindowWithText, "label", 0.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateWindows)->UseManualTime()->Unit(benchmark::kMillisecond);
