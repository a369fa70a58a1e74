// The archive of a school, 30 groups × 15 subjects × 100 tests × 30 pupils (45,000 files, 1.35 million records;
// a tenth of the tests in the smoke run):
// - the first search, with no index: against a floor that reads every file with as many threads and decodes
//   the three names of every record, checked to find the same people;
// - a search with the index after 1 % of the files changed: against a floor that stats every file, and against
//   100 ms;
// - both searches again over a private file server's share (a smaller school), against the same floors run
//   over the share; without the Samba packages, root or /dev/fuse they are left out, and the reason is told;
// - a pupil's card of 1,500 records, as long as its window waits when the search has just checked the
//   archive: against a floor that reads that pupil's files and decodes them;
// - one subject compared across its 30 groups: against a floor that reads those files and decodes them;
// - the index's size on disk against the archive's.
#include "bench/SideBySide.h"
#include "pupils/Archive.h"
#include "pupils/ArchiveIndex.h"
#include "pupils/CardSource.h"
#include "pupils/ClassComparison.h"
#include "pupils/ParallelFor.h"
#include "pupils/PupilCard.h"
#include "pupils/PupilSummary.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/SmbShare.h"

#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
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
// Tests per subject: the whole school, the smoke run's tenth, and over the share.
constexpr int kFullTests = 100;
constexpr int kSmokeTests = 10;
constexpr int kShareTests = 12;
constexpr int kShareSmokeTests = 1;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string GroupName(int group) {
    return std::to_string(5 + group % 7) + "-" + std::to_string(group);
}

// Where a school's archive lies: a directory of the local disk, or a file server's share.
enum class Where { Local, Share };

// The caches of every school's index, removed at the end.
const testkit::TempDir& Cache() {
    static const testkit::TempDir cache;
    return cache;
}

// A generated archive, removed at the end. Over a share its files are written on the server's side and read
// through the mount.
class School {
public:
    School(int tests, Where where)
        : tests_(tests), share_(where == Where::Share ? std::make_unique<sharetest::SmbShare>() : nullptr),
          tree_(share_ ? share_->ServerDir() : dir_.Path()) {
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(Cache().Path().string()));
        if (share_) {
            share_->StartServer();
        }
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
        written_ = Clock::now();
        if (share_) {
            share_->Mount();
        }
        dirs_ = DataDirs::At(share_ ? share_->MountedDir() : dir_.Path());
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
    // How many files the last ChangeOnePercent rewrote.
    int Changed() const { return changed_; }
    // Waits until every file written so far is old enough to be trusted by its signature.
    void Settle() const {
        std::this_thread::sleep_until(written_ + std::chrono::nanoseconds(kFileClockTickNs) +
                                      std::chrono::milliseconds(100));
    }
    // Rewrites one file in a hundred in place, each with other marks; they are then left to settle.
    void ChangeOnePercent() {
        std::mt19937 random(static_cast<unsigned>(round_++));
        changed_ = 0;
        for (std::size_t index = round_ % 100; index < files_.size(); index += 100, ++changed_) {
            const int fd = ::open(files_[index].c_str(), O_WRONLY | O_CLOEXEC);
            for (int pupil = 0; pupil < kPupils; ++pupil) {
                const auto mark = static_cast<unsigned char>(2 + random() % 4);
                if (::pwrite(fd, &mark, 1, pupil * 120 + 116) != 1) {
                    std::abort();
                }
            }
            ::close(fd);
        }
        written_ = Clock::now();
        Settle();
    }

private:
    int tests_;
    testkit::TempDir dir_;
    std::unique_ptr<sharetest::SmbShare> share_;
    testkit::TreeWriter tree_;
    DataDirs dirs_ = DataDirs::At({});
    std::vector<fs::path> files_;
    PupilName card_;
    std::vector<fs::path> cardFiles_;
    int round_ = 0;
    int changed_ = 0;
    Clock::time_point written_;
};

// One school of each size and place at a time: the last one asked for.
School& SchoolOf(int tests, Where where = Where::Local) {
    static std::unique_ptr<School> school;
    static std::pair<int, Where> of;
    if (!school || of != std::pair(tests, where)) {
        school.reset();
        school = std::make_unique<School>(tests, where);
        of = {tests, where};
    }
    return *school;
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

// Every entry of the directory but "." and "..", each as a path.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> entries;
    if (DIR* stream = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_name[0] != '.') {
                entries.push_back(dir + '/' + entry->d_name);
            }
        }
        ::closedir(stream);
    }
    return entries;
}

// The floor's own walk: every file three levels below the results directory, the directories of each level
// listed by as many threads.
std::vector<std::string> Below(const std::vector<std::string>& dirs, int threads) {
    std::vector<std::vector<std::string>> found(dirs.size());
    OnThreads(dirs.size(), threads, [&](std::size_t item, int) { found[item] = Entries(dirs[item]); });
    std::vector<std::string> all;
    for (auto& part : found) {
        std::move(part.begin(), part.end(), std::back_inserter(all));
    }
    return all;
}

std::vector<std::string> SubjectDirs(const fs::path& root, int threads) {
    return Below(Entries(root.string()), threads);
}

std::vector<std::string> ListFiles(const fs::path& root, int threads) {
    return Below(SubjectDirs(root, threads), threads);
}

// Reads the file whole into the buffer; its size.
std::size_t ReadWhole(const char* path, std::vector<unsigned char>& buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        ::close(fd);
        return 0;
    }
    // One byte more than the size: a file that grew meanwhile still reads to its end.
    if (buffer.size() <= static_cast<std::size_t>(info.st_size)) {
        buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
    }
    std::size_t size = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data() + size, buffer.size() - size)) > 0;) {
        size += static_cast<std::size_t>(got);
        if (size == buffer.size()) {
            buffer.resize(size * 2);
        }
    }
    ::close(fd);
    return size;
}

// The three names of a record, each followed by a zero byte, on the stack: copied to the heap only for a
// person not met before.
class NameKey {
public:
    explicit NameKey(const unsigned char* record) {
        for (const std::size_t at : {8u, 39u, 70u}) {
            const std::size_t bytes = std::min<std::size_t>(record[at], at == 70 ? 37 : 30);
            std::memcpy(key_ + length_, record + at + 1, bytes);
            length_ += bytes;
            key_[length_++] = '\0';
        }
    }
    std::string_view View() const { return {key_, length_}; }

private:
    char key_[100];
    std::size_t length_ = 0;
};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Every person of the tree, read by as many threads as the program uses, with no code of the program's.
std::set<std::string> ReadEveryName(const fs::path& root, int threads) {
    const std::vector<std::string> files = ListFiles(root, threads);
    std::vector<NameSet> found(static_cast<std::size_t>(threads));
    OnThreads(files.size(), threads, [&](std::size_t item, int thread) {
        thread_local std::vector<unsigned char> buffer;
        const std::size_t size = ReadWhole(files[item].c_str(), buffer);
        auto& people = found[static_cast<std::size_t>(thread)];
        for (std::size_t at = 0; at + 120 <= size; at += 120) {
            const NameKey key(buffer.data() + at);
            if (people.find(key.View()) == people.end()) {
                people.emplace(key.View());
            }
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
    // Each subject's files taken while its listing is open, by the thread that lists it and relative to the
    // directory (no path to walk): a share's client may still hold what the listing told of them.
    const std::vector<std::string> subjects = SubjectDirs(root, threads);
    std::atomic<std::size_t> regular{0};
    OnThreads(subjects.size(), threads, [&](std::size_t item, int) {
        std::size_t mine = 0;
        if (DIR* stream = ::opendir(subjects[item].c_str())) {
            const int dir = ::dirfd(stream);
            while (const dirent* entry = ::readdir(stream)) {
                struct stat info {};
                mine += entry->d_name[0] != '.' && ::fstatat(dir, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)
                            ? 1
                            : 0;
            }
            ::closedir(stream);
        }
        regular += mine;
    });
    return regular;
}

// Whether the record's three names are those of `names` (each followed by a zero byte), compared where they lie.
bool HasNames(const unsigned char* record, std::string_view names) {
    for (const std::size_t at : {8u, 39u, 70u}) {
        const std::size_t length = std::min<std::size_t>(record[at], at == 70 ? 37 : 30);
        if (names.size() <= length || names[length] != '\0' ||
            std::memcmp(names.data(), record + at + 1, length) != 0) {
            return false;
        }
        names.remove_prefix(length + 1);
    }
    return names.empty();
}

// The marks of one person, read from their files.
std::int64_t CardFloor(const std::vector<fs::path>& files, const std::string& names, int threads, int& records) {
    std::atomic<std::int64_t> marks{0};
    std::atomic<int> found{0};
    OnThreads(files.size(), threads, [&](std::size_t item, int) {
        thread_local std::vector<unsigned char> buffer;
        const std::size_t size = ReadWhole(files[item].c_str(), buffer);
        std::int64_t fileMarks = 0;
        int fileRecords = 0;
        for (std::size_t at = 0; at + 120 <= size; at += 120) {
            if (HasNames(buffer.data() + at, names)) {
                fileMarks += buffer[at + 116];
                ++fileRecords;
            }
        }
        marks += fileMarks;
        found += fileRecords;
    });
    records = found;
    return marks;
}

// The goals are the whole school's (over the share, the smaller school's): a smoke run's school pays the same
// fixed costs (threads started, the index opened) for a tenth of the work or less.
double GoalAt(const benchmark::State& state, double goal) {
    return state.range(0) == kFullTests || state.range(0) == kShareTests ? goal : 0.0;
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

// The people, tests, records, sum of marks and records per mark of each group of a subject, read with no
// code of the program's: every file of the subject's directory of every group, read whole.
struct GroupCounts {
    int people = 0;
    int tests = 0;
    int records = 0;
    std::int64_t markSum = 0;
    std::map<int, int> perMark;

    bool operator==(const GroupCounts&) const = default;
};

std::map<std::string, GroupCounts> CompareFloor(const fs::path& root, const std::string& subject, int threads) {
    std::vector<std::string> groups;
    if (DIR* stream = ::opendir(root.c_str())) {
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_name[0] != '.') {
                groups.emplace_back(entry->d_name);
            }
        }
        ::closedir(stream);
    }
    // A group's directory listed and its files read by one thread.
    std::vector<GroupCounts> counts(groups.size());
    OnThreads(groups.size(), threads, [&](std::size_t group, int) {
        thread_local std::vector<unsigned char> buffer;
        const std::string dir = root.string() + '/' + groups[group] + '/' + subject;
        DIR* stream = ::opendir(dir.c_str());
        if (stream == nullptr) {
            return;
        }
        GroupCounts& mine = counts[group];
        std::array<int, 256> perMark{};
        NameSet people;
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::size_t size = ReadWhole((dir + '/' + entry->d_name).c_str(), buffer);
            ++mine.tests;
            for (std::size_t at = 0; at + 120 <= size; at += 120) {
                const NameKey key(buffer.data() + at);
                if (people.find(key.View()) == people.end()) {
                    people.emplace(key.View());
                }
                ++mine.records;
                mine.markSum += buffer[at + 116];
                ++perMark[buffer[at + 116]];
            }
        }
        ::closedir(stream);
        mine.people = static_cast<int>(people.size());
        for (std::size_t mark = 0; mark < perMark.size(); ++mark) {
            if (perMark[mark] > 0) {
                mine.perMark[static_cast<int>(mark)] = perMark[mark];
            }
        }
    });
    std::map<std::string, GroupCounts> byGroup;
    for (std::size_t group = 0; group < groups.size(); ++group) {
        if (counts[group].tests > 0) {
            byGroup[groups[group]] = counts[group];
        }
    }
    return byGroup;
}

std::map<std::string, GroupCounts> CountsOf(const ClassComparison& comparison) {
    std::map<std::string, GroupCounts> byGroup;
    for (const GroupFigures& group : comparison.groups) {
        byGroup[group.group] = {group.people, group.tests, group.marks.records, group.marks.sum, group.recordsPerMark};
    }
    return byGroup;
}

void FirstSearch(benchmark::State& state, Where where) {
    School& school = SchoolOf(static_cast<int>(state.range(0)), where);
    const int threads = ArchiveThreads();
    const std::set<std::string> expected = ReadEveryName(school.ResultsDir(), threads);
    school.RemoveIndex();
    if (expected.size() != static_cast<std::size_t>(kGroups * kPupils) ||
        NamesOf(SummarizePupils(Archive(school.Dirs()).Refresh())) != expected) {
        state.SkipWithError("the search and the floor found different people");
        return;
    }
    SideBySideTimedBy(
        state, school.Records(), GoalAt(state, 1.5), [&] { school.RemoveIndex(); },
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

void WarmSearch(benchmark::State& state, Warm warm, Where where) {
    const bool againstGoal = warm == Warm::Against100ms;
    School& school = SchoolOf(static_cast<int>(state.range(0)), where);
    const int threads = ArchiveThreads();
    school.RemoveIndex();
    // Every file settled, as in a tree written more than a moment ago.
    school.Settle();
    Archive(school.Dirs()).Refresh();
    int wrongReads = 0;
    if (StatEveryFile(school.ResultsDir(), threads) != school.Files().size()) {
        state.SkipWithError("the floor did not find every file");
        return;
    }
    SideBySideTimedBy(
        state, static_cast<std::int64_t>(school.Files().size()),
        GoalAt(state, warm == Warm::WithIndexWritten ? 0.0 : (againstGoal ? 1.0 : 2.0)),
        [&] { school.ChangeOnePercent(); },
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
            if (people != static_cast<std::size_t>(kGroups * kPupils) || archive.FilesRead() != school.Changed()) {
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

// Where the card's list of the person's files comes from.
enum class CardFrom { Search, Index, TreeChecked };

// The card as long as its window waits before it shows: from the archive the search has just checked, from
// the index on disk (the report window's menu), or with the whole tree checked first (the command line).
void OpenCard(benchmark::State& state, CardFrom from) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    const PupilName& pupil = school.CardPupil();
    const std::string names = pupil.surname + '\0' + pupil.firstName + '\0' + pupil.patronymic + '\0';
    Archive searched(school.Dirs());
    searched.Refresh();
    const std::shared_ptr<const ArchiveState> checked = searched.Checked();
    const auto open = [&] {
        if (from == CardFrom::TreeChecked) {
            Archive archive(school.Dirs());
            return ReadPupilCard(school.ResultsDir(), archive.Refresh(), pupil, threads);
        }
        OpenedCard opened = OpenPupilCard(school.Dirs(), pupil, from == CardFrom::Search ? checked : nullptr);
        return opened.listed ? std::move(opened.card) : PupilCard{};
    };
    int floorRecords = 0;
    const std::int64_t floorMarks = CardFloor(school.CardFiles(), names, threads, floorRecords);
    const PupilCard card = open();
    if (card.Records() != floorRecords || card.MarkSum() != floorMarks ||
        floorRecords != kSubjects * static_cast<int>(state.range(0))) {
        state.SkipWithError("the card and the floor read different records");
        return;
    }
    SideBySideTimedBy(
        state, floorRecords, GoalAt(state, from == CardFrom::Search ? 2.0 : 0.0), [] {},
        [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(open().Records());
            return SecondsSince(start);
        },
        [&] {
            int records = 0;
            benchmark::DoNotOptimize(CardFloor(school.CardFiles(), names, threads, records));
        });
}

void CompareSubject(benchmark::State& state) {
    School& school = SchoolOf(static_cast<int>(state.range(0)));
    const int threads = ArchiveThreads();
    const std::string subject = "Предмет0";
    const std::map<std::string, GroupCounts> expected = CompareFloor(school.ResultsDir(), subject, threads);
    if (expected.size() != static_cast<std::size_t>(kGroups) ||
        CountsOf(CompareClasses(school.Dirs(), testkit::Cp(subject))) != expected) {
        state.SkipWithError("the comparison and the floor read different figures");
        return;
    }
    SideBySideTimedBy(
        state, static_cast<std::int64_t>(kGroups) * kPupils * state.range(0), GoalAt(state, 2.0), [] {},
        [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(CompareClasses(school.Dirs(), testkit::Cp(subject)).groups.size());
            return SecondsSince(start);
        },
        [&] { benchmark::DoNotOptimize(CompareFloor(school.ResultsDir(), subject, threads).size()); });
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

// The smoke run's tenth of the archive takes one warm round of each: a warm round waits for its changes to
// settle.
int WarmRounds(int tests) {
    return tests <= kSmokeTests ? 1 : 4;
}

// In the order of the schools they use, so that each is written once.
const bool registered = [] {
    using benchmark::RegisterBenchmark;
    for (const int tests : {kSmokeTests, kFullTests}) {
        const auto timed = [tests](benchmark::internal::Benchmark* bench, int rounds) {
            bench->Arg(tests)->UseManualTime()->Iterations(rounds)->Unit(benchmark::kMillisecond);
        };
        timed(RegisterBenchmark("FirstSearch", FirstSearch, Where::Local), 3);
        timed(RegisterBenchmark("FirstSearchWithIndexWritten", FirstSearchWithIndexWritten), 3);
        timed(RegisterBenchmark("WarmSearch/AgainstStatFloor", WarmSearch, Warm::AgainstStatFloor, Where::Local),
              WarmRounds(tests));
        timed(RegisterBenchmark("WarmSearch/Against100ms", WarmSearch, Warm::Against100ms, Where::Local),
              WarmRounds(tests));
        timed(RegisterBenchmark("WarmSearch/WithIndexWritten", WarmSearch, Warm::WithIndexWritten, Where::Local),
              WarmRounds(tests));
        timed(RegisterBenchmark("OpenCard/FromSearch", OpenCard, CardFrom::Search), 5);
        timed(RegisterBenchmark("OpenCard/FromIndex", OpenCard, CardFrom::Index), 5);
        timed(RegisterBenchmark("OpenCard/TreeCheckedFirst", OpenCard, CardFrom::TreeChecked), 5);
        timed(RegisterBenchmark("CompareSubject", CompareSubject), 5);
        RegisterBenchmark("IndexSize", IndexSize)->Arg(tests)->Iterations(1);
    }
    if (const auto why = sharetest::WhyNoShare()) {
        std::fprintf(stderr, "PupilBench: nothing measured over a share: %s\n", why->c_str());
        return true;
    }
    for (const int tests : {kShareSmokeTests, kShareTests}) {
        const auto timed = [tests](benchmark::internal::Benchmark* bench, int rounds) {
            bench->Arg(tests)->UseManualTime()->Iterations(rounds)->Unit(benchmark::kMillisecond);
        };
        timed(RegisterBenchmark("FirstSearchOverShare", FirstSearch, Where::Share), tests == kShareSmokeTests ? 1 : 3);
        timed(
            RegisterBenchmark("WarmSearchOverShare/AgainstStatFloor", WarmSearch, Warm::AgainstStatFloor, Where::Share),
            tests == kShareSmokeTests ? 1 : 3);
    }
    return true;
}();

} // namespace
