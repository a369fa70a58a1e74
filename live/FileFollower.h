#pragma once

#include "live/FollowedFile.h"

#include <QObject>
#include <chrono>
#include <filesystem>
#include <memory>

class QFileSystemWatcher;
class QThread;
class QTimer;

// How often a file is asked about where no change is told, how long a record left incomplete at the end is
// waited for before it counts as an error, and how long the window marks the last record to arrive.
struct FollowTimes {
    std::chrono::milliseconds poll{2000};
    std::chrono::milliseconds incomplete{10000};
    std::chrono::milliseconds arrivalShown{5000};
};

// Follows a result file from the thread it lives in. Where the kernel tells of changes, the file and its
// directory are watched (inotify) and nothing runs while the file stays as it is; where it cannot (a network
// share), the file is asked about every FollowTimes::poll.
class FileFollower : public QObject {
    Q_OBJECT

public:
    enum class Notice { AsTheFileSystemAllows, Polling };

    explicit FileFollower(std::filesystem::path path, FollowTimes times = {},
                          Notice notice = Notice::AsTheFileSystemAllows);
    ~FileFollower() override;

    // The first look, then the following; in the object's own thread.
    void Start();
    bool Polls() const { return polls_; }

signals:
    void News(const FileNews& news);
    // A record at the end stayed incomplete for FollowTimes::incomplete: told once for each such record, in
    // the words of the reader's error.
    void RecordStuck(const QString& text);

private:
    void LookSoon();
    void Look();
    void KeepWatching();
    void WaitForPending();
    void PendingTooLong();

    FollowedFile file_;
    FollowTimes times_;
    bool polls_;
    QFileSystemWatcher* watcher_ = nullptr;
    ino_t watchedInode_ = 0;
    QTimer* soon_ = nullptr;  // many changes told at once make one look
    QTimer* poll_ = nullptr;  // the polling; where changes are told, only while the directory is missing
    QTimer* stuck_ = nullptr; // runs while a record at the end is incomplete
    off_t pendingAt_ = -1;    // where that record begins
    off_t toldAt_ = -1;       // where the record last told of as stuck begins
};

// A FileFollower on a thread of its own, so that a file server that does not answer never holds up the
// window. Connect to the follower before Start().
class FollowerThread {
public:
    explicit FollowerThread(std::unique_ptr<FileFollower> follower);
    // Ends the thread; one still waiting on a hung server is left to end by itself once the call returns.
    ~FollowerThread();
    FollowerThread(const FollowerThread&) = delete;
    FollowerThread& operator=(const FollowerThread&) = delete;

    FileFollower& Follower() const { return *follower_; }
    void Start();

private:
    QThread* thread_;
    FileFollower* follower_;
};
