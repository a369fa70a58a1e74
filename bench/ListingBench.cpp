// Listing a directory into a sorted drop-down list, against the least a listing must do: read the
// directory's entries and sort their names.
#include "bench/SideBySide.h"
#include "data/NameList.h"
#include "testkit/Fixture.h"
#include "ui/DropDownList.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Half of them dates of tests, half Cyrillic names, as a subject's and a group's directories hold them.
void WriteEntries(const std::filesystem::path& dir, int count) {
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 2 == 0) {
            std::snprintf(name, sizeof name, "%02d.%02d.%04d.res", 1 + i % 28, 1 + i / 28 % 12, 1990 + i / 336);
        } else {
            std::snprintf(name, sizeof name, "Контрольная работа %05d", i);
        }
        std::ofstream(dir / name).put('\0');
    }
}

std::vector<std::string> ReadAndSort(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(dir.c_str());
    while (const dirent* entry = ::readdir(stream)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

void FillSortedList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const testkit::TempDir dir;
    WriteEntries(dir.Path(), count);
    DropDownList list;
    list.SetSorted(true);
    const std::optional<std::filesystem::path> where = dir.Path();

    bool complete = true;
    RunSideBySide(
        state, count, 2.0, [&] { list.Empty(); },
        [&] {
            FillNameList(where, list);
            complete = complete && list.ItemCount() == count;
        },
        [&] {
            auto names = ReadAndSort(dir.Path());
            benchmark::DoNotOptimize(names);
        });
    if (!complete) {
        state.SkipWithError("the list lost entries");
    }
}

} // namespace

BENCHMARK(FillSortedList)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
