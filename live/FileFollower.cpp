/*
 * Turns change notices and timer ticks into looks at one file and emits what each look found. A
 * notice passes through soon_, a poll tick goes straight to Look, and each look renews the watches
 * where they are used, reads, and then adjusts the wait for an incomplete record. FollowerThread
 * moves the follower to its own thread and queues Start there, so the timers and the watcher are
 * created in the thread that uses them.
 */
#include "live/FileFollower.h"

#include "live/ChangeNotice.h"

#include <QDeadlineTimer>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>

namespace {

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

QTimer* SingleShot(QObject* parent, std::chrono::milliseconds interval) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(interval);
    return timer;
}

} // namespace

FileFollower::FileFollower(std::filesystem::path path, FollowTimes times, Notice notice)
    : file_(std::move(path)), times_(times),
      polls_(notice == Notice::Polling || !KernelSeesChanges(file_.Path().parent_path())) {
    // News crosses from the follower's thread to a receiver in another by a queued connection,
    // which needs the type registered.
    qRegisterMetaType<FileNews>();
}

FileFollower::~FileFollower() = default;

void FileFollower::Start() {
    soon_ = SingleShot(this, std::chrono::milliseconds(0));
    connect(soon_, &QTimer::timeout, this, &FileFollower::Look);
    poll_ = new QTimer(this);
    poll_->setInterval(times_.poll);
    connect(poll_, &QTimer::timeout, this, &FileFollower::Look);
    stuck_ = SingleShot(this, times_.incomplete);
    connect(stuck_, &QTimer::timeout, this, &FileFollower::PendingTooLong);
    if (polls_) {
        poll_->start();
    } else {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileFollower::LookSoon);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileFollower::LookSoon);
    }
    Look();
}

void FileFollower::LookSoon() {
    if (!soon_->isActive()) {
        soon_->start();
    }
}

void FileFollower::Look() {
    // Watched first, read after: a watch tells only of what happens once it is there.
    if (watcher_ != nullptr) {
        KeepWatching();
    }
    if (std::optional<FileNews> news = file_.Look()) {
        emit News(*news);
    }
    WaitForPending();
}

// The watch follows the file under its name: a file put in its place is another inode, and a file removed
// drops out of the watch. The directory's watch tells when one comes back.
void FileFollower::KeepWatching() {
    const QString file = PathText(file_.Path());
    const QString directory = PathText(file_.Path().parent_path());
    struct stat info {};
    if (::stat(file_.Path().c_str(), &info) == 0) {
        if (!watcher_->files().contains(file) || info.st_ino != watchedInode_) {
            watcher_->removePath(file);
            // A failed addPath leaves the file out of the watch, so the next look tries again.
            watchedInode_ = watcher_->addPath(file) ? info.st_ino : 0;
        }
    } else if (watcher_->files().contains(file)) {
        watcher_->removePath(file);
        watchedInode_ = 0;
    }
    if (!watcher_->directories().contains(directory) &&
        !(::stat(file_.Path().parent_path().c_str(), &info) == 0 && watcher_->addPath(directory))) {
        // Nothing tells when a removed directory is made again: it is asked about until it is.
        poll_->start();
    } else {
        poll_->stop();
    }
}

void FileFollower::WaitForPending() {
    if (file_.PendingBytes() == 0 || file_.State() != FileNews::State::Readable) {
        stuck_->stop();
        pendingAt_ = -1;
        return;
    }
    // More bytes for the same record do not restart the wait: only a record beginning at another
    // offset gets a new deadline. One already told of gets none.
    if (file_.RecordsEnd() != pendingAt_) {
        pendingAt_ = file_.RecordsEnd();
        if (pendingAt_ != toldAt_) {
            stuck_->start();
        }
    }
}

void FileFollower::PendingTooLong() {
    // Copied first, because Look updates pendingAt_. The last look catches a record completed
    // without a notice; only one still pending at the same offset is reported.
    const off_t waitedAt = pendingAt_;
    Look();
    if (pendingAt_ == waitedAt && waitedAt >= 0 && toldAt_ != waitedAt) {
        toldAt_ = waitedAt;
        emit RecordStuck(QStringLiteral("Read beyond end of file"));
    }
}

FollowerThread::FollowerThread(std::unique_ptr<FileFollower> follower)
    : thread_(new QThread), follower_(follower.release()) {
    follower_->moveToThread(thread_);
    // The follower must be deleted in its own thread, and deferred deletions are still carried out
    // as that thread finishes.
    QObject::connect(thread_, &QThread::finished, follower_, &QObject::deleteLater);
}

FollowerThread::~FollowerThread() {
    thread_->quit();
    if (!thread_->isRunning() || thread_->wait(QDeadlineTimer(2000))) {
        // Neither running nor finished means never started: finished() will not come, so the
        // follower is deleted directly.
        if (!thread_->isRunning() && !thread_->isFinished()) {
            delete follower_; // never started
        }
        delete thread_;
        return;
    }
    // Destroying a running QThread aborts the program, so after 2000 ms of waiting the thread
    // object is left to be deleted when it finishes.
    QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
}

void FollowerThread::Start() {
    thread_->start();
    // Queued, so Start runs in the follower's event loop even if the thread is not yet up when
    // this is posted.
    QMetaObject::invokeMethod(follower_, &FileFollower::Start, Qt::QueuedConnection);
}
