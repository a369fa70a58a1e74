// The archive of a school, 30 groups × 15 subjects × 100 tests × 30 pupils (45,000 files, 1.35 million records;
// a tenth of the tests in the smoke run):
// - the first search, with no index: against a floor that reads every file with as many threads and decodes
//   the three names of every record, checked to find the same people;
// - a search with the index after 1 % of the files changed: against a floor that stats every file, and against
//   100 ms;
// - a pupil's card of 1,500 records, the archive checked first: against a floor that reads that pupil's files
//   and decodes them;
// - the index's size on disk against the archive's.
#include "bench/SideBySide.h"
#include "pupils/Archive.h"
#include "pupils/ArchiveIndex.h"
#include "pupils/ParallelFor.h"
#include "pupils/PupilCard.h"
#include "pupils/PupilSummary.h"
#include "testkit/Fixture.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr int kGroups = 30;
constexpr int kSubjects = 15;
constexpr int kPupils = 30;
constexpr double kWarmGoalSeconds = 0.100;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string GroupName(int group) {
    return std::to_string(5 + group % 7) + "-" + std::to_string(group);
}

// A generated archive and a cache of its own, both removed at the end.
class School {
public:
    explicit School(int tests) : tests_(tests), tree_(dir_.Path()), dirs_(DataDirs::At(dir_.Path())) {
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache_.Path().string()));
        static const char* const surnames[] = {"Иванов", "Петрова", "Сидоров", "Кузнецова", "Смирнов", "Попова"};
        std::mt19937 random(24);
        for (int group = 0; group < kGroups; ++group) {
            std::vector<TResultRec> pupils;
            for (int pupil = 0; pupil < kPupils; ++pupil) {
                pupils.push_back(testkit::Person(surnames[pupil % 6], "Имя" + std::to_string(pupil),
                                                 "Гр" + std::to_string(group), 45000.4));
            }
            for (int subject = 0; subject < kSubjects; ++subject) {
                for (int test = 0; test < tests; ++test) {
                    for (TResultRec& rec : pupils) {
                        rec.Mark = static_cast<std::uint8_t>(2 + random() % 4);
                    }
                    files_.push_back(tree_.Results(
                        GroupName(group), "Предмет" + std::to_string(subject),
                        std::to_string(1 + test % 28) + "." + std::to_string(1 + test / 28) + ".2024", pupils));
                }
            }
        }
        card_ = {testkit::Cp("Иванов"), testkit::Cp("Имя0"), testkit::Cp("Гр0")};
        for (const fs::path& file : files_) {
            if (file.string().find("/" + GroupName(0) + "/") != std::string::npos) {
                cardFiles_.push_back(file);
            }
        }
    }

    const DataDirs& Dirs() const { return dirs_; }
    fs::path ResultsDir() const { return *dirs_.ResultsDir(); }
    const std::vector<fs::path>& Files() const { return files_; }
    const PupilName& CardPupil() const { return card_; }
    const std::vector<fs::path>& CardFiles() const { return cardFiles_; }
    std::int64_t Records() const { return static_cast<std::int64_t>(files_.size()) * kPupils; }
    void RemoveIndex() const {
        const QString file = ArchiveIndex::FileFor(ResultsDir()).value();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove((file + QString::fromLatin1(suffix)).toStdString());
        }
    }
    // Rewrites one file in a hundred in place, each with other marks; they are then left to settle.
    void ChangeOnePercent() {
        std::mt19937 random(static_cast<unsigned>(round_++));
        for (std::size_t index = round_ % 100; index < files_.size(); index += 100) {
            const int fd = ::open(files_[index].c_str(), O_WRONLY | O_CLOEXEC);
            for (int pupil = 0; pupil < kPupils; ++pupil) {
                const auto mark = static_cast<unsigned char>(2 + random() % 4);
                if (::pwrite(fd, &mark, 1, pupil * 120 + 116) != 1) {
                    std::abort();
                }
            }
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(kFileClockTickNs) + std::chrono::milliseconds(100));
    }

private:
    int tests_;
    testkit::TempDir dir_;
    testkit::TempDir cache_;
    testkit::TreeWriter tree_;
    DataDirs dirs_;
    std::vector<fs::path> files_;
    PupilName card_;
    std::vector<fs::path> cardFiles_;
    int round_ = 0;
};

School& SchoolOf(int tests) {
    static std::map<int, std::unique_ptr<School>> schools;
    auto& school = schools[tests];
    if (!school) {
        school = std::make_unique<School>(tests);
    }
    return *school;
}

// The floor's own walk: every regular file three levels below the results directory.
std::vector<std::string> ListFiles(const fs::path& root) {
    std::vector<std::string> files;
    const auto list = [](const std::string& dir, auto&& visit) {
        DIR* stream = ::opendir(dir.c_str());
        if (stream == nullptr) {
            return;
        }
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_name[0] != '.') {
                visit(dir + '/' + entry->d_name);
            }
        }
        ::closedir(stream);
    };
    list(root.string(), [&](const std::string& group) {
        list(group, [&](const std::string& subject) {
            list(subject, [&](const std::string& file) { files.push_back(file); });
        });
    });
    return files;
}

// Splits the items over the threads, each taking every threads-th one.
template <class Work> void OnThreads(std::size_t items, int threads, Work work) {
    std::vector<std::thread> pool;
    for (int thread = 0; thread < threads; ++thread) {
        pool.emplace_back([&, thread] {
            for (std::size_t item = static_cast<std::size_t>(thread); item < items;
                 item += static_cast<std::size_t>(threads)) {
                work(item, thread);
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

// Reads the file whole into the buffer; its size.
std::size_t ReadWhole(const char* path, std::vector<unsigned char>& buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    std::size_t size = 0;
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer.data() + size, buffer.size() - size)) > 0;) {
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return size;
}

std::string Names(const unsigned char* record) {
    std::string key;
    for (const std::size_t at : {8u, 39u, 70u}) {
        key.append(reinterpret_cast<const char*>(record + at + 1),
                   std::min<std::size_t>(record[at], at == 70 ? 37 : 30));
        key.push_back('\0');
    }
    return key;
}

// Every person of the tree, read by as many threads as the program uses, with no code of the program's.
std::set<std::string> ReadEveryName(const fs::path& root, int threads) {
    const std::vector<std::string> files = ListFiles(root);
    std::vector<std::unordered_set<std::string>> found(static_cast<std::size_t>(threads));
    OnThreads(files.size(), threads, [&](std::size_t item, int thread) {
        thread_local std::vector<unsigned char> buffer(1 << 20);
        const std::size_t size = ReadWhole(files[item].c_str(), buffer);
        auto& people = found[static_cast<std::size_t>(thread)];
        for (std::size_t at = 0; at + 120 <= size; at += 120) {
            people.insert(Names(buffer.data() + at));
        }
    });
    std::set<std::string> all;
    for (auto& part : found) {
        all.insert(part.begin(), part.end());
    }
    return all;
}

std::set<std::string> NamesOf(const std::vector<PupilSummary>& people) {
    std::set<std::string> names;
    for (const PupilSummary& person : people) {
        names.insert(person.name.surname + '\0' + person.name.firstName + '\0' + person.name.patronymic + '\0');
    }
    return names;
}

// Every file's signature, with as many threads.
std::size_t StatEveryFile(const fs::path& root, int threads) {
    const std::vector<std::string> files = ListFiles(root);
    std::atomic<std::size_t> regular{0};
    OnThreads(files.size(), threads, [&](std::size_t item, int) {
        struct stat info {};
        if (::stat(files[item].c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ++regular;
        }
    });
    return regular;
}

// The marks of one person, read from their files.
std::int64_t CardFloor(const std::vector<fs::path>& files, const std::string& names, int threads, int& records) {
    std::atomic<std::int64_t> marks{0};
    std::atomic<int> found{0};
    OnThreads(files.size(), threads, [&](std::size_t item, int) {
        thread_local std::vector<unsigned char> buffer(1 << 20);
        const std::size_t size = ReadWhole(files[item].c_str(), buffer);
        for (std::size_t at = 0; at + 120 <= size; at += 120) {
            if (Names(buffer.data() + at) == names) {
                marks += buffer[at + 116];
                ++found;
            }
        }
    });
    records = found;
    return marks;
}

// Times the work and the floor in turn, as RunSideBySide does, the work timing itself.
template <class Prepare, class Work, class Floor>
void SideBySideTimedBy(benchmark::State& state, std::int64_t n, double goal, Prepare prepare, Work work, Floor floor) {
    double workSeconds = 0;
    double floorSeconds = 0;
    bool workFirst = false;
    const auto timedFloor = [&] {
        const auto start = Clock::now();
        floor();
        return SecondsSince(start);
    };
    for (auto _ : state) {
        prepare();
        double thisWork = 0;
        if (workFirst) {
            thisWork = work();
            floorSeconds += timedFloor();
        } else {
            floorSeconds += timedFloor();
            thisWork = work();
        }
        workSeconds += thisWork;
        workFirst = !workFirst;
        state.SetIterationTime(thisWork);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["n"] = static_cast<double>(n);
    state.counters["floor_s"] = floorSeconds / iterations;
    state.counters["ratio"] = workSeconds / floorSeconds;
    state.counters["goal"] = goal;
}

void FirstSearch(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    const std::set<std::string> expected = ReadEveryName(school.ResultsDir(), threads);
    school.RemoveIndex();
    if (expected.size() != static_cast<std::size_t>(kGroups * kPupils) ||
        NamesOf(SummarizePupils(Archive(school.Dirs()).Refresh())) != expected) {
        state.SkipWithError("the search and the floor found different people");
        return;
    }
    SideBySideTimedBy(
        state, school.Records(), 1.5, [&] { school.RemoveIndex(); },
        [&] {
            // Until the answer: the index is written after it.
            const auto start = Clock::now();
            double answered = 0;
            Archive(school.Dirs()).Refresh([&](const ArchiveState& archive) {
                benchmark::DoNotOptimize(SummarizePupils(archive).size());
                answered = SecondsSince(start);
            });
            return answered;
        },
        [&] { benchmark::DoNotOptimize(ReadEveryName(school.ResultsDir(), threads).size()); });
}

void FirstSearchWithIndexWritten(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    SideBySideTimedBy(
        state, school.Records(), 0, [&] { school.RemoveIndex(); },
        [&] {
            const auto start = Clock::now();
            Archive archive(school.Dirs());
            benchmark::DoNotOptimize(SummarizePupils(archive.Refresh()).size());
            return SecondsSince(start);
        },
        [&] { benchmark::DoNotOptimize(ReadEveryName(school.ResultsDir(), threads).size()); });
}

enum class Warm { AgainstStatFloor, Against100ms, WithIndexWritten };

void WarmSearch(benchmark::State& state, Warm warm) {
    const bool againstGoal = warm == Warm::Against100ms;
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    school.RemoveIndex();
    // Every file settled, as in a tree written more than a moment ago.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kFileClockTickNs) + std::chrono::milliseconds(100));
    Archive(school.Dirs()).Refresh();
    int wrongReads = 0;
    if (StatEveryFile(school.ResultsDir(), threads) != school.Files().size()) {
        state.SkipWithError("the floor did not find every file");
        return;
    }
    SideBySideTimedBy(
        state, static_cast<std::int64_t>(school.Files().size()),
        warm == Warm::WithIndexWritten ? 0.0 : (againstGoal ? 1.0 : 2.0), [&] { school.ChangeOnePercent(); },
        [&] {
            // A program started afresh: the index opened, every file checked, the changed ones read and the
            // index brought up to date.
            const auto start = Clock::now();
            Archive archive(school.Dirs());
            double seconds = 0;
            std::size_t people = 0;
            // Until the answer, as the search shows it; or until the index is written too.
            archive.Refresh([&](const ArchiveState& checked) {
                people = SummarizePupils(checked).size();
                seconds = SecondsSince(start);
            });
            if (warm == Warm::WithIndexWritten) {
                seconds = SecondsSince(start);
            }
            if (people != static_cast<std::size_t>(kGroups * kPupils) ||
                archive.FilesRead() != static_cast<int>(school.Files().size() / 100)) {
                wrongReads = archive.FilesRead();
            }
            return seconds;
        },
        [&] {
            if (againstGoal) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kWarmGoalSeconds));
            } else {
                benchmark::DoNotOptimize(StatEveryFile(school.ResultsDir(), threads));
            }
        });
    if (wrongReads != 0) {
        state.SkipWithError(("the search read " + std::to_string(wrongReads) + " files, not the 1 % changed").c_str());
    }
}

void OpenCard(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    const PupilName& pupil = school.CardPupil();
    const std::string names = pupil.surname + '\0' + pupil.firstName + '\0' + pupil.patronymic + '\0';
    Archive(school.Dirs()).Refresh();
    int floorRecords = 0;
    const std::int64_t floorMarks = CardFloor(school.CardFiles(), names, threads, floorRecords);
    {
        Archive archive(school.Dirs());
        const PupilCard card = ReadPupilCard(school.ResultsDir(), archive.Refresh(), pupil, threads);
        if (card.Records() != floorRecords || card.MarkSum() != floorMarks ||
            floorRecords != kSubjects * static_cast<int>(state.range(0))) {
            state.SkipWithError("the card and the floor read different records");
            return;
        }
    }
    SideBySideTimedBy(
        state, floorRecords, 2.0, [] {},
        [&] {
            // As the window opens it: the archive checked against the files, then the pupil's files read.
            const auto start = Clock::now();
            Archive archive(school.Dirs());
            const PupilCard card = ReadPupilCard(school.ResultsDir(), archive.Refresh(), pupil, threads);
            benchmark::DoNotOptimize(card.Records());
            return SecondsSince(start);
        },
        [&] {
            int records = 0;
            benchmark::DoNotOptimize(CardFloor(school.CardFiles(), names, threads, records));
        });
}

// The card's own part, from an archive checked just before: what the card costs beyond the check of the files.
void CardFromCheckedArchive(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    const PupilName& pupil = school.CardPupil();
    const std::string names = pupil.surname + '\0' + pupil.firstName + '\0' + pupil.patronymic + '\0';
    Archive archive(school.Dirs());
    const ArchiveState checked = archive.Refresh();
    int floorRecords = 0;
    const std::int64_t floorMarks = CardFloor(school.CardFiles(), names, threads, floorRecords);
    const PupilCard card = ReadPupilCard(school.ResultsDir(), checked, pupil, threads);
    if (card.Records() != floorRecords || card.MarkSum() != floorMarks) {
        state.SkipWithError("the card and the floor read different records");
        return;
    }
    SideBySideTimedBy(
        state, floorRecords, 0, [] {},
        [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(ReadPupilCard(school.ResultsDir(), checked, pupil, threads).Records());
            return SecondsSince(start);
        },
        [&] {
            int records = 0;
            benchmark::DoNotOptimize(CardFloor(school.CardFiles(), names, threads, records));
        });
}

void IndexSize(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    school.RemoveIndex();
    Archive(school.Dirs()).Refresh();
    const QString file = ArchiveIndex::FileFor(school.ResultsDir()).value();
    double index = 0;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code error;
        const auto size = fs::file_size((file + QString::fromLatin1(suffix)).toStdString(), error);
        index += error ? 0 : static_cast<double>(size);
    }
    double archive = 0;
    for (const fs::path& each : school.Files()) {
        archive += static_cast<double>(fs::file_size(each));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
    }
    ReportAmounts(state, school.Records(), index, archive, 0.5);
}

} // namespace

BENCHMARK(FirstSearch)->Arg(10)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSearchWithIndexWritten)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WarmSearch, AgainstStatFloor, Warm::AgainstStatFloor)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WarmSearch, Against100ms, Warm::Against100ms)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WarmSearch, WithIndexWritten, Warm::WithIndexWritten)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCard)->Arg(10)->Arg(100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CardFromCheckedArchive)->Arg(10)->Arg(100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexSize)->Arg(10)->Arg(100)->Iterations(1);
