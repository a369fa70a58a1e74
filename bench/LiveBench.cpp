// Following a test as it is taken: the CPU time the program takes while the followed file stays as it is,
// and the time from a record appended to its row painted, on a local disk and over a file server's share
// (a private Samba server on loopback mounted through smbnetfs, as in the file server tests; skipped with the
// reason where it cannot run).
//
// Floors, which call no code of ours: for the idle CPU, a window showing the same rows in a QTableView with
// no file followed at all (over the share, one that stat()s the file as often as the program polls); for the
// latency, a QTableView whose QFileSystemWatcher (over the share, a stat() every poll period) reads the new
// bytes, decodes the record's seven fields and appends them as a row.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "live/ArrivalGrid.h"
#include "live/LiveWindow.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/SmbShare.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kPeople = 30;
constexpr auto kPollPeriod = 2000ms; // as the program asks over a share

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void RunEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

TResultRec Arrival(int i) {
    return testkit::Person("Ученик", "Номер" + std::to_string(i), "Тестович", 45000.5 + i / 86400.0, 20, i % 21, 4);
}

void AppendRecord(const fs::path& file, const TResultRec& record) {
    const auto bytes = testkit::EncodeResultRec(record);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror("append");
    }
    ::close(fd);
}

// Follows the paints of a widget: how many rows of its model the last one showed.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* viewport, std::function<int()> rows) : rows_(std::move(rows)) {
        viewport->installEventFilter(this);
    }
    // Runs events until a paint has shown `wanted` rows, the paint itself done; false after 10 s.
    bool Until(int wanted) {
        if (shown_ >= wanted) {
            return true;
        }
        wanted_ = wanted;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop_, &QEventLoop::quit);
        deadline.start(10s);
        loop_.exec();
        return shown_ >= wanted;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            shown_ = rows_();
            // The loop ends once this paint is done.
            if (shown_ >= wanted_ && loop_.isRunning()) {
                loop_.quit();
            }
        }
        return false;
    }

private:
    std::function<int()> rows_;
    QEventLoop loop_;
    int wanted_ = 0;
    int shown_ = 0;
};

// The floor's table: the records' seven fields decoded with Qt alone.
class FloorTable {
public:
    explicit FloorTable(fs::path file) : file_(std::move(file)), model_(0, 7) {
        view_.setModel(&model_);
        view_.resize(800, 500);
        view_.show();
    }
    QTableView& View() { return view_; }
    int Rows() const { return model_.rowCount(); }
    QString LastSurname() const { return Rows() == 0 ? QString() : model_.item(Rows() - 1, 0)->text(); }

    // Reads what was appended since the last read and adds its whole records as rows.
    void ReadOn() {
        QFile file(QString::fromStdString(file_.string()));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset_)) {
            return;
        }
        const QByteArray bytes = file.readAll();
        const qsizetype whole = bytes.size() / 120 * 120;
        for (qsizetype at = 0; at < whole; at += 120) {
            AddRow(bytes.constData() + at);
        }
        offset_ += whole;
    }

private:
    QString Text(const char* record, int offset, int capacity) {
        const int length = std::min<int>(static_cast<unsigned char>(record[offset]), capacity);
        return decode_(QByteArrayView(record + offset + 1, length));
    }
    void AddRow(const char* record) {
        double testTime = 0;
        std::int32_t questions = 0;
        std::int32_t correct = 0;
        std::memcpy(&testTime, record, 8);
        std::memcpy(&questions, record + 108, 4);
        std::memcpy(&correct, record + 112, 4);
        const double day = testTime - std::floor(testTime);
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(day * 86400000.0)) % 86400000);
        QList<QStandardItem*> row;
        for (const QString& cell :
             {Text(record, 8, 30), Text(record, 39, 30), Text(record, 70, 37),
              QLocale().toString(time, QLocale::LongFormat), QString::number(questions), QString::number(correct),
              QString::number(static_cast<unsigned char>(record[116]))}) {
            row << new QStandardItem(cell);
        }
        model_.appendRow(row);
    }

    fs::path file_;
    QStandardItemModel model_;
    QTableView view_;
    QStringDecoder decode_{"windows-1251"};
    qint64 offset_ = 0;
};

// The floor that is told by the kernel, or that asks every poll period.
class Floor {
public:
    Floor(const fs::path& file, bool polls) : table_(file) {
        table_.ReadOn();
        if (polls) {
            QObject::connect(&poll_, &QTimer::timeout, [this, file] {
                struct stat info {};
                if (::stat(file.c_str(), &info) == 0 && info.st_size != size_) {
                    size_ = info.st_size;
                    table_.ReadOn();
                }
            });
            poll_.start(kPollPeriod);
        } else {
            watcher_.addPath(QString::fromStdString(file.string()));
            QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { table_.ReadOn(); });
        }
    }
    FloorTable& Table() { return table_; }

private:
    FloorTable table_;
    QFileSystemWatcher watcher_;
    QTimer poll_;
    off_t size_ = -1;
};

const TestNames kNames{bench::kGroup, bench::kSubject, bench::kDate};

std::unique_ptr<LiveWindow> FollowingWindow(const fs::path& file) {
    auto window = std::make_unique<LiveWindow>(file, kNames);
    window->resize(820, 560);
    window->show();
    return window;
}

// CPU time over the span (seconds, the argument) while nothing happens to the file.
void IdleCpu(benchmark::State& state, const fs::path& file, bool overShare) {
    const auto span = std::chrono::seconds(state.range(0));
    double ours = 0;
    double floor = 0;
    bool shown = true;
    for (auto _ : state) {
        {
            Floor idle(file, overShare);
            RunEventsFor(200ms);
            const double start = CpuSeconds();
            RunEventsFor(span);
            floor += CpuSeconds() - start;
            shown = shown && idle.Table().Rows() == kPeople;
        }
        {
            const auto window = FollowingWindow(file);
            PaintWatch painted(window->Table()->viewport(), [&] { return window->Grid().RowCount() - 1; });
            shown = painted.Until(kPeople) && shown;
            RunEventsFor(200ms);
            const double start = CpuSeconds();
            RunEventsFor(span);
            const double took = CpuSeconds() - start;
            ours += took;
            state.SetIterationTime(took);
        }
    }
    if (!shown) {
        state.SkipWithError("a table did not show the file's rows");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["n"] = static_cast<double>(state.range(0));
    state.counters["floor_s"] = floor / iterations;
    // Both are next to nothing: a millisecond each way keeps the ratio about the program, not the noise.
    state.counters["ratio"] = (ours + 1e-3 * iterations) / (floor + 1e-3 * iterations);
    state.counters["goal"] = 2.0;
}

// From the append to the row painted; the append lands at a random point of the poll period.
void AppendToPainted(benchmark::State& state, const fs::path& written, const fs::path& followed, bool overShare) {
    std::mt19937 random(25);
    std::uniform_int_distribution<int> phase(0, overShare ? static_cast<int>(kPollPeriod.count()) : 50);
    const auto window = FollowingWindow(followed);
    PaintWatch ours(window->Table()->viewport(), [&] { return window->Grid().RowCount() - 1; });
    Floor floorWindow(followed, overShare);
    PaintWatch floors(floorWindow.Table().View().viewport(), [&] { return floorWindow.Table().Rows(); });
    bool shown = ours.Until(kPeople) && floors.Until(kPeople);
    int rows = kPeople;
    double floorSeconds = 0;
    double oursSeconds = 0;
    double slowest = 0;
    const auto timed = [&](PaintWatch& watch, int wait) {
        RunEventsFor(std::chrono::milliseconds(wait));
        const auto start = std::chrono::steady_clock::now();
        AppendRecord(written, Arrival(rows));
        ++rows;
        shown = watch.Until(rows) && shown;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        // Each append reaches both; each is timed with the other's table already showing it, at the same point
        // of the poll period.
        const int wait = phase(random);
        const double took = timed(ours, wait);
        shown = floors.Until(rows) && shown;
        floorSeconds += timed(floors, wait);
        shown = ours.Until(rows) && shown;
        oursSeconds += took;
        slowest = std::max(slowest, took);
        state.SetIterationTime(took);
    }
    // The same result: the last record, decoded by the floor, is the last row the program put in.
    const QString last = floorWindow.Table().LastSurname();
    if (!shown || last != QStringLiteral("Ученик")) {
        state.SkipWithError("a table did not show the appended rows");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["n"] = kPeople;
    state.counters["floor_s"] = floorSeconds / iterations;
    state.counters["slowest_s"] = slowest;
    state.counters["ratio"] = oursSeconds / floorSeconds;
    state.counters["goal"] = overShare ? 1.5 : 3.0;
}

void IdleCpuLocal(benchmark::State& state) {
    testkit::TempDir tmp;
    const fs::path file = bench::WriteResults(tmp.Path(), bench::People(kPeople));
    IdleCpu(state, file, false);
}

void AppendToPaintedLocal(benchmark::State& state) {
    testkit::TempDir tmp;
    const fs::path file = bench::WriteResults(tmp.Path(), bench::People(kPeople));
    AppendToPainted(state, file, file, false);
}

struct Share {
    Share() { share.StartServer(); }
    sharetest::SmbShare share;
};

void IdleCpuOverShare(benchmark::State& state) {
    Share s;
    const fs::path onServer = bench::WriteResults(s.share.ServerDir(), bench::People(kPeople));
    s.share.Mount();
    IdleCpu(state, s.share.MountedDir() / onServer.lexically_relative(s.share.ServerDir()), true);
}

void AppendToPaintedOverShare(benchmark::State& state) {
    Share s;
    const fs::path onServer = bench::WriteResults(s.share.ServerDir(), bench::People(kPeople));
    s.share.Mount();
    AppendToPainted(state, onServer, s.share.MountedDir() / onServer.lexically_relative(s.share.ServerDir()), true);
}

const bool registered = [] {
    // The span in seconds: 60 for the figure, 1 for the smoke run.
    benchmark::RegisterBenchmark("IdleCpuLocal", IdleCpuLocal)
        ->Arg(1)
        ->Arg(60)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AppendToPaintedLocal", AppendToPaintedLocal)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (const auto why = sharetest::WhyNoShare()) {
        std::fprintf(stderr, "LiveBench: nothing measured over a share: %s\n", why->c_str());
        return true;
    }
    benchmark::RegisterBenchmark("IdleCpuOverShare", IdleCpuOverShare)
        ->Arg(1)
        ->Arg(60)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AppendToPaintedOverShare", AppendToPaintedOverShare)
        ->Iterations(6)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
