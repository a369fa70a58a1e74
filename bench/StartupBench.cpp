// Start-up, from launching the program until its main window is painted, against a program that shows one
// window of the same size holding one label (so that, as the program does, it finds and loads a font). Both
// run as fresh processes, on the platform the benchmark runs on (scripts/bench runs it offscreen and on an
// X server); the figures are medians of paired runs. Two figures without a goal show where the time goes:
// the same start against an empty window, which loads no font, and the windows alone, the three created
// and the main one shown inside a running application, against one empty window.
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
    RunAgainstFloors(
        state, 3, goal, [] {}, [&] { started = RunProbe(app) && started; },
        {{"window", [&] { started = RunProbe(floor, floorArgument) && started; }}});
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

// The platform in the names, so that the offscreen and the X server runs give rows of their own.
const bool registered = [] {
    const QByteArray platform =
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM");
    const std::string prefix = "StartProgram/" + platform.toStdString();
    benchmark::RegisterBenchmark((prefix + "/WindowWithLabel").c_str(), StartProgram, "label", 1.3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark((prefix + "/EmptyWindow").c_str(), StartProgram, nullptr, 0.0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK(CreateWindows)->UseManualTime()->Unit(benchmark::kMillisecond);
