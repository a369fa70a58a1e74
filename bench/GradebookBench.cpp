// Opening a subject's gradebook: every test of the subject read and its records grouped into people, with
// the table model over them; against the least that gives the same records: list the subject's directory,
// read each file and decode every field of every record, with no code of the program's.
//
// Scrolling the gradebook's window over 500 people and 300 tests, a page at a time, each step painted: against
// a plain table view of the same size over a model that hands out the same texts, computed beforehand.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "gradebook/GradebookModel.h"
#include "gradebook/GradebookWindow.h"
#include "testkit/Fixture.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <array>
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

BENCHMARK(OpenGradebook)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);

namespace {

constexpr int kScrollPeople = 500;
constexpr int kScrollTests = 300;

// The mark person p got in test t, for both sides.
int MarkOf(int person, int test) {
    return 2 + (person * 7 + test * 3) % 4;
}

// The least a scrolled table must paint: the same texts on the same tints, from a model that only hands
// out what was computed beforehand.
class PlainMarks : public QAbstractTableModel {
public:
    PlainMarks(int rows, int columns) : rows_(rows), columns_(columns) {
        texts_.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                texts_.push_back(Expected(row, col));
            }
        }
        for (int mark = 0; mark < 6; ++mark) {
            tints_[static_cast<std::size_t>(mark)] = QBrush(QColor::fromHsv(mark * 40, 60, 240));
        }
    }

    // The text a cell must show: names, then one mark per test; the total rows with their labels and counts.
    static QString Expected(int row, int col) {
        if (row >= kScrollPeople) {
            if (col == 0) {
                return row == kScrollPeople ? QStringLiteral("Человек") : QStringLiteral("Средний балл");
            }
            return col >= 3 ? QString::number(kScrollPeople) : QString();
        }
        if (col == 0) {
            return QStringLiteral("Фамилия%1").arg(row, 3, 10, QLatin1Char('0'));
        }
        if (col < 3) {
            return {};
        }
        if (col < 3 + kScrollTests) {
            return QString::number(MarkOf(row, col - 3));
        }
        return {};
    }

    int rowCount(const QModelIndex& = {}) const override { return rows_; }
    int columnCount(const QModelIndex& = {}) const override { return columns_; }
    QVariant data(const QModelIndex& index, int role) const override {
        const std::size_t cell = static_cast<std::size_t>(index.row()) * static_cast<std::size_t>(columns_) +
                                 static_cast<std::size_t>(index.column());
        if (role == Qt::DisplayRole) {
            return texts_[cell];
        }
        if (role == Qt::BackgroundRole && index.column() >= 3 && index.column() < 3 + kScrollTests &&
            index.row() < kScrollPeople) {
            return tints_[static_cast<std::size_t>(MarkOf(index.row(), index.column() - 3))];
        }
        return {};
    }

private:
    int rows_;
    int columns_;
    std::vector<QString> texts_;
    std::array<QBrush, 6> tints_;
};

void WriteClass(const std::filesystem::path& appDir) {
    const testkit::TreeWriter tree(appDir);
    std::vector<TResultRec> people;
    for (int person = 0; person < kScrollPeople; ++person) {
        people.push_back(
            testkit::Person(QStringLiteral("Фамилия%1").arg(person, 3, 10, QLatin1Char('0')).toStdString(), "", ""));
    }
    QDate day(2004, 9, 1);
    for (int test = 0; test < kScrollTests; ++test, day = day.addDays(1)) {
        for (int person = 0; person < kScrollPeople; ++person) {
            people[static_cast<std::size_t>(person)].Mark = static_cast<std::uint8_t>(MarkOf(person, test));
        }
        tree.Results("5А", "Физика", day.toString(QStringLiteral("d.M.yyyy")).toStdString(), people);
    }
}

// One step of scrolling: a page down, or back to the top and a page to the right, painted at once.
void ScrollStep(QTableView& view, int& step) {
    QScrollBar* down = view.verticalScrollBar();
    QScrollBar* right = view.horizontalScrollBar();
    if (down->value() >= down->maximum()) {
        down->setValue(0);
        right->setValue(right->value() >= right->maximum() ? 0 : right->value() + right->pageStep());
    } else {
        down->setValue(down->value() + down->pageStep());
    }
    view.viewport()->repaint();
    ++step;
}

void ScrollGradebook(benchmark::State& state) {
    const testkit::TempDir dir;
    WriteClass(dir.Path());
    GradebookWindow window(ReadGradebook(DataDirs::At(dir.Path()), testkit::Cp("5А"), testkit::Cp("Физика")),
                           testkit::Cp("5А"), testkit::Cp("Физика"));
    window.resize(1000, 700);
    window.show();
    QTableView& ours = *window.Table();

    PlainMarks plain(ours.model()->rowCount(), ours.model()->columnCount());
    QTableView floor;
    floor.setModel(&plain);
    floor.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    floor.verticalHeader()->setDefaultSectionSize(ours.verticalHeader()->defaultSectionSize());
    for (int col = 0; col < plain.columnCount(); ++col) {
        floor.setColumnWidth(col, ours.columnWidth(col));
    }
    floor.resize(ours.size());
    floor.show();
    QCoreApplication::processEvents();

    for (int row = 0; row < kScrollPeople; ++row) {
        for (const int col : {0, 3, 3 + kScrollTests - 1}) {
            if (ours.model()->index(row, col).data().toString() != PlainMarks::Expected(row, col)) {
                state.SkipWithError("the gradebook shows other texts than the floor");
                return;
            }
        }
    }
    int oursStep = 0;
    int floorStep = 0;
    RunSideBySide(
        state, kScrollPeople * kScrollTests, 2.0, [] {}, [&] { ScrollStep(ours, oursStep); },
        [&] { ScrollStep(floor, floorStep); });
}

} // namespace

BENCHMARK(ScrollGradebook)->UseManualTime()->Unit(benchmark::kMillisecond);
