// Opening a subject's gradebook: every test of the subject read and its records grouped into people, with
// the table model over them; against the least that gives the same records: list the subject's directory,
// read each file and decode every field of every record, with no code of the program's.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "report/GradebookModel.h"
#include "testkit/Fixture.h"

#include <QDate>
#include <algorithm>
#include <bit>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRecordsPerTest = 40;

// What both sides must agree on: every record counted, and its marks and counts summed.
struct Totals {
    long long records = 0;
    long long marks = 0;
    long long counts = 0;
    bool operator==(const Totals&) const = default;
};

// A class of forty taking a test every day: each file holds the same people in another order.
void WriteSubject(const std::filesystem::path& appDir, int tests) {
    const std::vector<TResultRec> people = bench::People(kRecordsPerTest);
    const testkit::TreeWriter tree(appDir);
    std::mt19937 random(15);
    QDate day(2004, 9, 1);
    for (int test = 0; test < tests; ++test, day = day.addDays(1)) {
        std::vector<TResultRec> records = people;
        std::shuffle(records.begin(), records.end(), random);
        for (TResultRec& rec : records) {
            rec.Mark = static_cast<std::uint8_t>(2 + random() % 4);
        }
        tree.Results("5А", "Физика", day.toString(QStringLiteral("d.M.yyyy")).toStdString(), records);
    }
}

static_assert(std::endian::native == std::endian::little, "the floor reads the little-endian fields in place");

template <class T> T LittleEndian(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

struct Decoded {
    double testTime;
    std::string_view surname;
    std::string_view firstName;
    std::string_view patronymic;
    std::int32_t questions;
    std::int32_t correct;
    std::uint8_t mark;
};

std::string_view ShortString(const unsigned char* slot, std::size_t capacity) {
    return {reinterpret_cast<const char*>(slot + 1), std::min<std::size_t>(slot[0], capacity)};
}

// Lists the subject's directory and reads every file in it whole, decoding each 120-byte record.
Totals ReadAndDecode(const std::filesystem::path& subjectDir, std::vector<unsigned char>& buffer) {
    Totals totals;
    DIR* dir = ::opendir(subjectDir.c_str());
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC);
        std::size_t size = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data() + size, buffer.size() - size)) > 0;) {
            size += static_cast<std::size_t>(got);
        }
        ::close(fd);
        for (std::size_t at = 0; at + 120 <= size; at += 120) {
            const unsigned char* rec = buffer.data() + at;
            const Decoded decoded{LittleEndian<double>(rec),
                                  ShortString(rec + 8, 30),
                                  ShortString(rec + 39, 30),
                                  ShortString(rec + 70, 37),
                                  LittleEndian<std::int32_t>(rec + 108),
                                  LittleEndian<std::int32_t>(rec + 112),
                                  rec[116]};
            benchmark::DoNotOptimize(decoded);
            ++totals.records;
            totals.marks += decoded.mark;
            totals.counts += decoded.questions + decoded.correct;
        }
    }
    ::closedir(dir);
    return totals;
}

Totals TotalsOf(const Gradebook& book) {
    Totals totals;
    for (int person = 0; person < book.PersonCount(); ++person) {
        for (int test = 0; test < book.TestCount(); ++test) {
            for (const GradebookResult& result : book.Results(person, test)) {
                ++totals.records;
                totals.marks += result.mark;
                totals.counts += result.questions + result.correct;
            }
        }
    }
    return totals;
}

void OpenGradebook(benchmark::State& state) {
    const int tests = static_cast<int>(state.range(0));
    const testkit::TempDir dir;
    WriteSubject(dir.Path(), tests);
    const DataDirs dirs = DataDirs::At(dir.Path());
    const std::string group = testkit::Cp("5А");
    const std::string subject = testkit::Cp("Физика");
    const std::filesystem::path subjectDir = testkit::TreeWriter(dir.Path()).Subject("5А", "Физика");
    std::vector<unsigned char> buffer(1 << 20);

    const Totals expected = ReadAndDecode(subjectDir, buffer);
    {
        const GradebookModel model(ReadGradebook(dirs, group, subject));
        if (expected.records != static_cast<long long>(tests) * kRecordsPerTest || TotalsOf(model.Book()) != expected ||
            model.Book().TestCount() != tests || model.Book().PersonCount() != kRecordsPerTest) {
            state.SkipWithError("the gradebook and the floor read different records");
            return;
        }
    }
    RunSideBySide(
        state, tests, 2.0, [] {},
        [&] {
            GradebookModel model(ReadGradebook(dirs, group, subject));
            benchmark::DoNotOptimize(model.rowCount());
        },
        [&] {
            auto totals = ReadAndDecode(subjectDir, buffer);
            benchmark::DoNotOptimize(totals);
        });
}

} // namespace

BENCHMARK(OpenGradebook)->Arg(30)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);
