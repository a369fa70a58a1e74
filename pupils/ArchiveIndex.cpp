/*
 * Keeps the state of one results tree in an SQLite database of its own in the user's cache folder.
 * Open finds or makes the database and checks that it belongs to the tree, Load turns its rows
 * into an ArchiveState, and Save writes back the subjects that changed, in one transaction. busy_
 * decides what a failure means: a locked database is left for the program using it, another
 * failure while opening or loading leads to Discard, which deletes the file and starts afresh
 * once. loadedDirs_ carries from Load to Save, and from one Save to the next, which subjects the
 * database is known to hold.
 */
#include "pupils/ArchiveIndex.h"

#include "pupils/IndexFormat.h"
#include "pupils/ParallelFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// "Вдтр" in the database's header, and the version of what it holds: a file of another program or of another
// version of this one is never read as ours.
constexpr int kApplicationId = 0x56445452;
// Prepare discards a database with another number, so a change to the tables or to the encoded
// content needs a new one here.
constexpr int kSchemaVersion = 1;
// How long SQLite itself waits for another program's lock before a statement fails as busy.
constexpr int kBusyTimeoutMs = 2000;

// SQLite's result codes, as Qt's driver gives them.
constexpr int kBusy = 5;
constexpr int kLocked = 6;

int Code(const QSqlError& error) {
    // Qt gives the code as text; an error without one becomes 0, which counts as neither busy nor
    // locked.
    return error.nativeErrorCode().toInt();
}

bool Busy(const QSqlError& error) {
    return Code(error) == kBusy || Code(error) == kLocked;
}

QByteArray Bytes(const std::string& text) {
    // A byte array is bound as a BLOB, so the text comes back byte for byte, whatever its
    // encoding.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Text(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The tree as one text, the same for every way of naming it.
std::string CanonicalRoot(const fs::path& resultsDir) {
    std::error_code error;
    // Links are followed as far as the path exists, and the rest is only tidied. On an error the
    // whole path is only tidied: "/a/./b/../c" becomes "/a/c".
    fs::path canonical = fs::weakly_canonical(resultsDir, error);
    return (error ? resultsDir.lexically_normal() : canonical).string();
}

// A query that remembers whether any step failed, and how.
class Statement {
public:
    // Rows are read once from first to last, so Qt need not keep those already passed.
    explicit Statement(const QSqlDatabase& db) : query_(db) { query_.setForwardOnly(true); }
    bool Run(const QString& sql) {
        if (!query_.exec(sql)) {
            error_ = query_.lastError();
            return false;
        }
        return true;
    }
    bool Prepare(const QString& sql) {
        if (!query_.prepare(sql)) {
            error_ = query_.lastError();
            return false;
        }
        return true;
    }
    bool Run() {
        if (!query_.exec()) {
            error_ = query_.lastError();
            return false;
        }
        return true;
    }
    QSqlQuery& Query() { return query_; }
    // A later success does not clear it: after steps chained with && it is the failure of the step
    // that stopped the chain, and it is not valid if no Run or Prepare has failed.
    const QSqlError& Error() const { return error_; }

private:
    QSqlQuery query_;
    QSqlError error_;
};

} // namespace

std::optional<QString> ArchiveIndex::FileFor(const fs::path& resultsDir) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return std::nullopt;
    }
    const std::string root = CanonicalRoot(resultsDir);
    // 32 hex digits are the first 16 bytes of the hash. The name is only a short form of the root,
    // so Prepare compares the full root kept in the database as well.
    const QByteArray digest = QCryptographicHash::hash(Bytes(root), QCryptographicHash::Sha256).toHex().left(32);
    return cache + QStringLiteral("/vedator/archive-") + QString::fromLatin1(digest) + QStringLiteral(".sqlite");
}

std::unique_ptr<ArchiveIndex> ArchiveIndex::Open(const fs::path& resultsDir) {
    const auto file = FileFor(resultsDir);
    if (!file || !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return nullptr;
    }
    const QString dir = QFileInfo(*file).absolutePath();
    if (!QDir().mkpath(dir)) {
        return nullptr;
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Something else under the name (a directory, a pipe that would block the first read) is left alone.
    struct stat info {};
    // lstat does not follow a link, so a link under this name is refused too. A name that does not
    // exist yet passes: SQLite makes the file.
    if (::lstat(QFile::encodeName(*file).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    std::unique_ptr<ArchiveIndex> index(new ArchiveIndex(*file, CanonicalRoot(resultsDir)));
    bool ready = index->Connect() && index->Prepare();
    // A file SQLite refuses outright (not a database, cut short) is no index either.
    if (!ready && !index->busy_) {
        ready = index->Discard();
    }
    return ready ? std::move(index) : nullptr;
}

ArchiveIndex::ArchiveIndex(QString file, std::string root) : file_(std::move(file)), root_(std::move(root)) {
    // Qt finds connections by name across the whole process, and adding a name twice would replace
    // the first. The counter is atomic because indexes may be opened in several threads.
    static std::atomic<int> connections{0};
    connection_ = QStringLiteral("vedator-archive-index-%1").arg(connections++);
}

ArchiveIndex::~ArchiveIndex() {
    Disconnect();
}

bool ArchiveIndex::Connect() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    // Each attempt judges afresh whether the database is locked; Open and Refused discard the file
    // only when this stays false.
    busy_ = false;
    if (!db.open()) {
        busy_ = Busy(db.lastError());
        return false;
    }
    // The synchronous setting belongs to the connection and has to be repeated at each one. With a
    // write-ahead log, NORMAL may lose the last commits in a power cut but leaves the database
    // consistent.
    Statement setup(db);
    // The journal mode is the database's own: asked for each time, it stays what the first program set.
    if (setup.Run(QStringLiteral("PRAGMA journal_mode=WAL")) &&
        setup.Run(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        return true;
    }
    busy_ = Busy(setup.Error());
    return false;
}

void ArchiveIndex::Disconnect() {
    if (QSqlDatabase::contains(connection_)) {
        // The false keeps Qt from opening the connection just to close it. The handle is a
        // temporary, gone before removeDatabase runs.
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// Sorts the database into one of three cases: this tree's and of this version, which is ready;
// empty, which gets its tables; anything else, which is discarded.
bool ArchiveIndex::Prepare() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    Statement check(db);
    bool ok = check.Run(QStringLiteral("PRAGMA application_id")) && check.Query().next();
    const int application = ok ? check.Query().value(0).toInt() : 0;
    ok = ok && check.Run(QStringLiteral("PRAGMA user_version")) && check.Query().next();
    const int version = ok ? check.Query().value(0).toInt() : 0;
    if (!ok) {
        return Refused(check.Error());
    }
    if (application == kApplicationId && version == kSchemaVersion) {
        Statement root(db);
        if (root.Run(QStringLiteral("SELECT value FROM meta WHERE key = 'root'")) && root.Query().next() &&
            Text(root.Query().value(0)) == root_) {
            return true;
        }
        // A missing or different root leaves an error without a code, which Refused takes as a
        // reason to discard; a lock keeps the file.
        return Refused(root.Error());
    }
    Statement tables(db);
    if (!tables.Run(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !tables.Query().next()) {
        return Refused(tables.Error());
    }
    // A new database has 0 in both numbers and no tables. One with our application number but
    // version 2, for example, is discarded here.
    if (application != 0 || version != 0 || tables.Query().value(0).toInt() != 0) {
        return Discard();
    }
    // A new database: its tables are made at once, by whichever of two programs comes first.
    Statement create(db);
    // BEGIN IMMEDIATE takes the write lock at once, so a second program waits, then finds the
    // tables made and changes nothing that matters. The two header numbers are set in the same
    // transaction: a database made only halfway cannot pass for a finished one.
    const bool made =
        create.Run(QStringLiteral("BEGIN IMMEDIATE")) &&
        create.Run(QStringLiteral("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)")) &&
        create.Run(QStringLiteral("CREATE TABLE IF NOT EXISTS person(id INTEGER PRIMARY KEY, surname BLOB NOT NULL, "
                                  "first_name BLOB NOT NULL, patronymic BLOB NOT NULL, checksum INTEGER NOT NULL)")) &&
        create.Run(
            QStringLiteral("CREATE TABLE IF NOT EXISTS subject(id INTEGER PRIMARY KEY, dir BLOB NOT NULL UNIQUE, "
                           "content BLOB NOT NULL)")) &&
        create.Prepare(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES ('root', ?)"));
    if (made) {
        create.Query().addBindValue(Bytes(root_));
    }
    const bool done = made && create.Run() &&
                      create.Run(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
                      create.Run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion)) &&
                      create.Run(QStringLiteral("COMMIT"));
    if (!done) {
        busy_ = Busy(create.Error());
        Statement(db).Run(QStringLiteral("ROLLBACK"));
    }
    return done;
}

bool ArchiveIndex::Refused(const QSqlError& error) {
    busy_ = Busy(error);
    // False for a lock; otherwise the answer is whether a fresh database could be made in its
    // place.
    return !busy_ && Discard();
}

bool ArchiveIndex::Discard() {
    Disconnect();
    // Once per opening: a fresh database that fails as well is no index to be had.
    if (discarded_) {
        return false;
    }
    // Set before Connect and Prepare, since Prepare may come back here: the second call then
    // returns false and ends the recursion.
    discarded_ = true;
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        // The side files go with the database: SQLite could otherwise apply an old log or journal
        // to the new file.
        QFile::remove(file_ + suffix);
    }
    loadedDirs_.clear();
    // If the old file could not be removed, connecting would only open it again.
    if (QFileInfo::exists(file_)) {
        return false;
    }
    return Connect() && Prepare();
}

void ArchiveIndex::Detach() {
    // A Qt connection may be used only in the thread that made it. Once it is closed here, the
    // next Attach makes one in the thread that calls it.
    Disconnect();
}

bool ArchiveIndex::Attach() {
    if (QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen()) {
        return true;
    }
    // Clears away a connection that is registered but not open, so that Connect can add the name
    // again.
    Disconnect();
    return Connect();
}

ArchiveState ArchiveIndex::Load() {
    loadedDirs_.clear();
    ArchiveState state;
    if (!Attach()) {
        return state;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // One read transaction: the people and the subjects naming them are of one moment, whoever writes meanwhile.
    Statement people(db);
    bool ok = people.Run(QStringLiteral("BEGIN")) &&
              people.Run(QStringLiteral("SELECT id, surname, first_name, patronymic, checksum FROM person"));
    std::vector<std::int64_t> ids;
    std::set<PupilName> names;
    bool damaged = false;
    while (ok && !damaged && people.Query().next()) {
        const QSqlQuery& row = people.Query();
        const std::int64_t id = row.value(0).toLongLong();
        PupilName name{Text(row.value(1)), Text(row.value(2)), Text(row.value(3))};
        // The checksum covers the number together with the name, so a row in which either was
        // altered does not match. The same name under two numbers is damage too.
        damaged = row.value(4).toLongLong() != PersonChecksum(id, name) || !names.insert(name).second;
        ids.push_back(id);
        state.people.push_back(std::move(name));
    }
    // Save numbers people from 1 up and never removes one: numbers far beyond their count are not ours.
    const auto maxId = static_cast<std::int64_t>(2 * ids.size() + 64);
    // Turns a database number into a place in state.people, -1 where there is none. With 10 people
    // the highest number accepted is 84, so the table has 85 places; without the limit one damaged
    // number could ask for a huge table.
    std::vector<int> personOfId(static_cast<std::size_t>(maxId) + 1, -1);
    for (std::size_t person = 0; person < ids.size() && !damaged; ++person) {
        const std::int64_t id = ids[person];
        // The range is checked before the number is used as a place; a place already filled means
        // the number came twice.
        damaged = id < 0 || id > maxId || personOfId[static_cast<std::size_t>(id)] >= 0;
        if (!damaged) {
            personOfId[static_cast<std::size_t>(id)] = static_cast<int>(person);
        }
    }
    Statement subjects(db);
    ok = ok && !damaged && subjects.Run(QStringLiteral("SELECT dir, content FROM subject ORDER BY id"));
    // The values are fetched in turn and decoded in parallel: decoding is most of the work.
    std::vector<std::pair<std::string, QByteArray>> stored;
    while (ok && !damaged && subjects.Query().next()) {
        stored.emplace_back(Text(subjects.Query().value(0)), subjects.Query().value(1).toByteArray());
        damaged = !loadedDirs_.insert(stored.back().first).second;
    }
    std::vector<std::optional<ArchiveSubject>> decoded(stored.size());
    if (!damaged) {
        // Each call writes only its own place in decoded, which has its full size beforehand, and
        // only reads stored and personOfId, so no lock is needed.
        ParallelFor(static_cast<int>(stored.size()), ArchiveThreads(), [&](int index, int) {
            const auto& [dir, content] = stored[static_cast<std::size_t>(index)];
            auto& subject = decoded[static_cast<std::size_t>(index)];
            subject = DecodeSubject(content, personOfId);
            // The content names its directory as well; if it differs from the row's, the content
            // belongs to another subject.
            if (subject && subject->dir != dir) {
                subject.reset();
            }
        });
    }
    for (auto& subject : decoded) {
        // One subject that cannot be decoded condemns the whole index, as the state must not be
        // given out in part.
        damaged = damaged || !subject;
        if (!damaged) {
            state.subjects.push_back(std::move(*subject));
        }
    }
    // The subjects are not asked for once the people have failed, so at most one of the two holds
    // an error.
    const QSqlError error = !people.Error().isValid() ? subjects.Error() : people.Error();
    Statement(db).Run(QStringLiteral("COMMIT"));
    if (damaged || (error.isValid() && !Busy(error))) {
        Discard();
        return {};
    }
    if (error.isValid()) {
        // The database was only locked and stays. With no directories remembered, the next Save
        // takes every subject as not yet stored and writes it.
        loadedDirs_.clear();
        return {};
    }
    return state;
}

// `changed` runs parallel to state.subjects. A failed step rolls everything back and leaves
// loadedDirs_ as it was, still matching what this index last knew to be stored.
bool ArchiveIndex::Save(const ArchiveState& state, const std::vector<bool>& changed) {
    if (!Attach()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) {
        return false;
    }
    Statement begin(db);
    // The write lock is taken before the people are read, so no other program can give out the
    // same numbers between that reading and the inserts below.
    if (!begin.Run(QStringLiteral("BEGIN IMMEDIATE"))) {
        return false;
    }
    const auto fail = [&db] {
        Statement(db).Run(QStringLiteral("ROLLBACK"));
        return false;
    };
    // The people as the database numbers them now: another program may have added some since Load().
    std::map<PupilName, std::int64_t> idOfName;
    std::int64_t nextId = 1;
    Statement people(db);
    if (!people.Run(QStringLiteral("SELECT id, surname, first_name, patronymic FROM person"))) {
        return fail();
    }
    while (people.Query().next()) {
        const std::int64_t id = people.Query().value(0).toLongLong();
        idOfName.emplace(
            PupilName{Text(people.Query().value(1)), Text(people.Query().value(2)), Text(people.Query().value(3))}, id);
        // One above the highest number in use: 1, 2 and 5 give 6, an empty table gives 1.
        nextId = std::max(nextId, id + 1);
    }
    std::vector<bool> written(state.subjects.size());
    std::vector<bool> named(state.people.size());
    for (std::size_t index = 0; index < state.subjects.size(); ++index) {
        const ArchiveSubject& subject = state.subjects[index];
        // A subject is written if its files changed or if the database is not known to hold it.
        written[index] = changed.at(index) || !loadedDirs_.contains(subject.dir);
        if (written[index]) {
            for (const ArchiveTest& test : subject.tests) {
                for (const PersonRecords& seen : test.people) {
                    // Only people in subjects about to be written need a number; the rest keep -1
                    // in idOfPerson, which is not looked at for them.
                    named[static_cast<std::size_t>(seen.person)] = true;
                }
            }
        }
    }
    std::vector<std::int64_t> idOfPerson(state.people.size(), -1);
    Statement addPerson(db);
    if (!addPerson.Prepare(QStringLiteral(
            "INSERT INTO person(id, surname, first_name, patronymic, checksum) VALUES (?, ?, ?, ?, ?)"))) {
        return fail();
    }
    for (std::size_t person = 0; person < state.people.size(); ++person) {
        if (!named[person]) {
            continue;
        }
        const PupilName& name = state.people[person];
        // Finds the person's number or claims nextId for a new one. If the next free number is 6,
        // a new name gets 6 and the following one 7, while a known name uses up none.
        const auto [at, added] = idOfName.try_emplace(name, nextId);
        if (added) {
            QSqlQuery& insert = addPerson.Query();
            insert.addBindValue(static_cast<qlonglong>(nextId));
            insert.addBindValue(Bytes(name.surname));
            insert.addBindValue(Bytes(name.firstName));
            insert.addBindValue(Bytes(name.patronymic));
            insert.addBindValue(static_cast<qlonglong>(PersonChecksum(nextId, name)));
            if (!addPerson.Run()) {
                return fail();
            }
            ++nextId;
        }
        idOfPerson[person] = at->second;
    }
    Statement put(db);
    // The directory is unique in the table, so a new row takes the place of the subject's old one.
    if (!put.Prepare(QStringLiteral("INSERT OR REPLACE INTO subject(dir, content) VALUES (?, ?)"))) {
        return fail();
    }
    std::unordered_set<std::string> dirs;
    for (std::size_t index = 0; index < state.subjects.size(); ++index) {
        const ArchiveSubject& subject = state.subjects[index];
        // Noted before unchanged subjects are skipped: a directory missing from this set would be
        // deleted below.
        dirs.insert(subject.dir);
        if (!written[index]) {
            continue;
        }
        put.Query().addBindValue(Bytes(subject.dir));
        put.Query().addBindValue(EncodeSubject(subject, idOfPerson));
        if (!put.Run()) {
            return fail();
        }
    }
    Statement remove(db);
    if (!remove.Prepare(QStringLiteral("DELETE FROM subject WHERE dir = ?"))) {
        return fail();
    }
    // Deletes what this index knew of and the state no longer has. With a, b and c known and a, c
    // and d in the state, only b goes; a subject that only another program added stays.
    for (const std::string& dir : loadedDirs_) {
        if (!dirs.contains(dir)) {
            remove.Query().addBindValue(Bytes(dir));
            if (!remove.Run()) {
                return fail();
            }
        }
    }
    if (!Statement(db).Run(QStringLiteral("COMMIT"))) {
        return fail();
    }
    // Taken over only after the commit, so that the set does not name subjects that a rollback has
    // undone.
    loadedDirs_ = std::move(dirs);
    return true;
}
