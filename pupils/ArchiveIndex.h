#pragma once

#include "pupils/ArchiveState.h"

#include <QString>

class QSqlError;
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The archive's index: what every test file held when it was last read, kept in an SQLite database in the
// user's cache directory ($XDG_CACHE_HOME/vedator), one per results tree. A cache, never a source: what it
// holds is only ever taken for a file whose signature is still the one it was read under. A database that is
// damaged, of another version or of another tree is emptied and filled again; one that cannot be had (no
// cache directory, no room, locked for longer than a moment) leaves the program working without it. Two
// programs share one database: it is kept in WAL mode and waits a little for the other's writing.
class ArchiveIndex {
public:
    // Nothing when there is no index to be had for the tree.
    static std::unique_ptr<ArchiveIndex> Open(const std::filesystem::path& resultsDir);
    // Where the tree's index lies; nothing without a cache directory.
    static std::optional<QString> FileFor(const std::filesystem::path& resultsDir);

    ~ArchiveIndex();
    ArchiveIndex(const ArchiveIndex&) = delete;
    ArchiveIndex& operator=(const ArchiveIndex&) = delete;

    // What the index holds; nothing at all when it is new, or was found damaged (and has been emptied), or
    // could not be read.
    ArchiveState Load();
    // Writes the subjects that changed since Load() and forgets those that are gone; false when the database
    // would not take them (the next Load then finds what was there before).
    bool Save(const ArchiveState& state, const std::vector<bool>& changed);
    // Closes the connection, so that the index may pass to another thread: the next Load or Save opens one
    // in its own thread.
    void Detach();

private:
    ArchiveIndex(QString file, std::string root);
    bool Connect();
    void Disconnect();
    // Connects unless connected.
    bool Attach();
    // Sets up an empty database, or checks that the one found is ours, of this version and of this tree.
    bool Prepare();
    // Removes the database and starts an empty one.
    bool Discard();
    // After a failed step: another program's lock leaves the database as it is, anything else discards it.
    bool Refused(const QSqlError& error);

    QString file_;
    std::string root_;
    QString connection_;
    std::unordered_set<std::string> loadedDirs_;
    bool busy_ = false;      // the last connection failed for another program's lock
    bool discarded_ = false; // emptied once since it was opened
};
