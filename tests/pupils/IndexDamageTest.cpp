/*
 * Disturbs the stored index of a small tree of result files and checks that a search still lists
 * the people the tree holds. Each test writes the tree and has an Archive build the index or race
 * to build it, with most of the disturbance coming from outside that Archive: damaged bytes, a
 * foreign lock, a second searcher. A fresh Archive then has to give the same list. Where
 * FilesRead() is expected to be 0, that list must have come from the index alone, which shows that
 * a whole index was left behind.
 */
#include "ArchiveFixture.h"

#include "pupils/Archive.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using testkit::Person;
using Lines = std::vector<std::string>;

namespace {

// The last column counts tests: Иванов is in both files WriteTree makes, so 2, and Петрова only in
// the one of Физика, so 1. The lists are compared whole, so the order counts as well.
const Lines kListed = {"Иванов Пётр Ильич | 5А | 2", "Петрова Анна Сергеевна | 5А | 1"};

void WriteTree(const testkit::TreeWriter& tree) {
    tree.Results("5А", "Физика", "1.09.2024",
                 {Person("Иванов", "Пётр", "Ильич"), Person("Петрова", "Анна", "Сергеевна")});
    tree.Results("5А", "Химия", "1.09.2024", {Person("Иванов", "Пётр", "Ильич")});
}

// A connection of another program to the index, through the same driver.
class OtherProgram {
public:
    // The connection name is fixed, so only one object of this class may live at a time. The short
    // busy timeout makes a statement on a locked database fail after about 100 ms. EXPECT is used
    // because ASSERT returns from its function, which a constructor does not allow.
    explicit OtherProgram(const fs::path& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(QString::fromStdString(file.string()));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    // The temporary handle of the first line is gone before removeDatabase runs; Qt warns when a
    // connection is removed while a handle to it still exists.
    ~OtherProgram() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    void Run(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
    // First column of the first row. The && keeps next() from being called on a query that failed.
    QByteArray Value(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        EXPECT_TRUE(query.exec(sql) && query.next()) << sql.toStdString();
        return query.value(0).toByteArray();
    }
    // The SQLite driver binds a QByteArray as a blob, so the bytes are stored as given, with no
    // text conversion.
    void Bind(const QString& sql, const QByteArray& value) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        query.prepare(sql);
        query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << sql.toStdString();
    }

private:
    static inline const QString kName = QStringLiteral("other-program");
};

// A plain function pointer, so the lambdas in the table below must capture nothing; all they get
// is the path of the index.
struct Damage {
    const char* what;
    void (*make)(const fs::path& index);
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.what;
}

// Opening for both reading and writing keeps the bytes around the changed ones; opening for
// writing alone would empty the file first. The stream is flushed and closed on return.
void Overwrite(const fs::path& file, std::streamoff at, const std::string& bytes) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A byte of a stored value changed, the rest of the database intact.
void FlipByteOf(const fs::path& index, const QString& table, const QString& column, int from) {
    // Counts from the end of the value: 0 is the last byte, 12 the thirteenth from the end, so the
    // value must be longer than that. Flipping the lowest bit, 0x31 to 0x30 for instance, keeps
    // the length, so nothing but the content tells of the damage.
    OtherProgram other(index);
    QByteArray value = other.Value(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(column, table));
    ASSERT_GT(value.size(), from);
    value[value.size() - 1 - from] = static_cast<char>(value[value.size() - 1 - from] ^ 0x01);
    other.Bind(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)").arg(table, column),
               value);
}

// Each entry runs while no connection is open. The first wipes the SQLite header, the third starts
// at byte 4096 and so leaves the header readable, and the flipped bytes leave a database that
// SQLite itself opens without complaint.
const Damage kDamages[] = {
    {"not a database", [](const fs::path& index) { Overwrite(index, 0, std::string(4096, 'x')); }},
    {"cut short", [](const fs::path& index) { fs::resize_file(index, 1000); }},
    {"its pages overwritten", [](const fs::path& index) { Overwrite(index, 4096, std::string(8192, '\xA5')); }},
    {"a stored count changed",
     [](const fs::path& index) { FlipByteOf(index, QStringLiteral("subject"), QStringLiteral("content"), 12); }},
    {"a person's name changed",
     [](const fs::path& index) { FlipByteOf(index, QStringLiteral("person"), QStringLiteral("surname"), 0); }},
    {"of another version",
     [](const fs::path& index) { OtherProgram(index).Run(QStringLiteral("PRAGMA user_version=99")); }},
    {"of another program",
     [](const fs::path& index) {
         // Removed first, so that the connection creates a new file: a valid database with a table
         // of the expected name but without the others.
         fs::remove(index);
         OtherProgram other(index);
         other.Run(QStringLiteral("CREATE TABLE subject(dir, content)"));
         other.Run(QStringLiteral("INSERT INTO subject VALUES ('x', 'y')"));
     }},
    {"of another tree",
     [](const fs::path& index) { OtherProgram(index).Run(QStringLiteral("UPDATE meta SET value = '/elsewhere'")); }},
    {"removed", [](const fs::path& index) { fs::remove(index); }},
};

// Lets a test tell an index left in place from one deleted and created again under the same path.
ino_t InodeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_ino;
}

class DamagedIndex : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedIndex, IsNeverBelievedAndIsBuiltAgain) {
    ArchiveFixture fixture;
    WriteTree(fixture.Tree());
    LetFilesSettle();
    {
        // The block ends this Archive before the damage is done, so no open connection can write
        // over it.
        Archive first(fixture.Dirs());
        ASSERT_EQ(Listed(first.Refresh()), kListed);
    }
    // The WAL is folded into the database when the last connection closes: the damage hits the real pages.
    ASSERT_FALSE(fs::exists(fixture.IndexFile().string() + "-wal"));
    GetParam().make(fixture.IndexFile());

    Archive damaged(fixture.Dirs());
    EXPECT_EQ(Listed(damaged.Refresh()), kListed);
    // The list alone could come from the files; this asks that the index is in use again too.
    EXPECT_TRUE(damaged.Indexed());
    Archive rebuilt(fixture.Dirs());
    EXPECT_EQ(Listed(rebuilt.Refresh()), kListed);
    // No result file was read, so the index built after the damage was complete.
    EXPECT_EQ(rebuilt.FilesRead(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedIndex, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // Test names may hold only letters, digits and underscores: "a
                             // person's name changed" becomes a_person_s_name_changed. The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* at = info.param.what; *at != '\0'; ++at) {
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             }
                             return name;
                         });

TEST(LockedIndex, AnotherProgramWritingDelaysNothingButTheIndexsOwnUpdate) {
    ArchiveFixture fixture;
    WriteTree(fixture.Tree());
    LetFilesSettle();
    Archive(fixture.Dirs()).Refresh();
    // Written after the index was built, so the next search has something to store. It raises
    // Петрова from 1 test to 2.
    fixture.Tree().Results("5А", "Химия", "2.09.2024", {Person("Петрова", "Анна", "Сергеевна")});
    const Lines changed = {"Иванов Пётр Ильич | 5А | 2", "Петрова Анна Сергеевна | 5А | 2"};
    {
        OtherProgram other(fixture.IndexFile());
        // Takes the write lock at once and holds it until ROLLBACK; in WAL mode others can still
        // read.
        other.Run(QStringLiteral("BEGIN IMMEDIATE"));
        Archive meanwhile(fixture.Dirs());
        EXPECT_EQ(Listed(meanwhile.Refresh()), changed);
        // The list is already right but could not be saved while the lock was held. Once it is
        // released, the Archive below saves it.
        EXPECT_FALSE(meanwhile.Indexed());
        other.Run(QStringLiteral("ROLLBACK"));
    }
    Archive after(fixture.Dirs());
    EXPECT_EQ(Listed(after.Refresh()), changed);
    EXPECT_TRUE(after.Indexed());
}

TEST(LockedIndex, ADatabaseNoOneElseMayReadIsLeftAsItIsAndTheSearchGoesOn) {
    ArchiveFixture fixture;
    WriteTree(fixture.Tree());
    LetFilesSettle();
    Archive(fixture.Dirs()).Refresh();
    // Another process holds the database in exclusive locking mode: no one else may even read it.
    QProcess other;
    // The script prints only after its SELECT, so the lock is surely held once "locked" arrives.
    // It then waits for a line on its input, which lets the test decide when the lock ends.
    other.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3, sys\n"
                                "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                "db.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                                "db.execute('BEGIN EXCLUSIVE')\n"
                                "db.execute('SELECT count(*) FROM subject').fetchall()\n"
                                "print('locked', flush=True)\n"
                                "sys.stdin.readline()\n"),
                 QString::fromStdString(fixture.IndexFile().string())});
    if (!other.waitForStarted(5000)) {
        GTEST_SKIP() << "no /usr/bin/python3 to hold the lock";
    }
    ASSERT_TRUE(other.waitForReadyRead(10000)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readLine().trimmed(), "locked");
    const ino_t inode = InodeOf(fixture.IndexFile());
    Archive meanwhile(fixture.Dirs());
    EXPECT_EQ(Listed(meanwhile.Refresh()), kListed);
    // The newline ends the script's readline(), the script exits and its lock goes with it.
    other.write("\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
    // Not thrown away for being locked.
    EXPECT_EQ(InodeOf(fixture.IndexFile()), inode);
    Archive after(fixture.Dirs());
    EXPECT_EQ(Listed(after.Refresh()), kListed);
    EXPECT_EQ(after.FilesRead(), 0);
}

TEST(SharedIndex, TwoProgramsSearchingAtOnceBothSeeTheFilesAndLeaveAnIndexThatHolds) {
    ArchiveFixture fixture;
    WriteTree(fixture.Tree());
    LetFilesSettle();
    std::vector<std::string> failures;
    std::mutex lock;
    // Each thread has its own Archive and shares only the failures, which the mutex guards. No
    // index exists when they start, so they also race to build it.
    const auto search = [&](int rounds) {
        Archive archive(fixture.Dirs());
        for (int round = 0; round < rounds; ++round) {
            const Lines listed = Listed(archive.Refresh());
            if (listed.size() < 2) {
                const std::lock_guard guard(lock);
                failures.push_back(std::to_string(listed.size()) + " people listed");
            }
        }
    };
    std::thread one(search, 20);
    std::thread two(search, 20);
    one.join();
    two.join();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    Archive after(fixture.Dirs());
    EXPECT_EQ(Listed(after.Refresh()), kListed);
    EXPECT_EQ(after.FilesRead(), 0);
}

} // namespace
