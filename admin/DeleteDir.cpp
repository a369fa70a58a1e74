#include "admin/DeleteDir.h"

#include "admin/DeleteDirSeam.h"
#include "admin/ReadOnly.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace delete_dir_seam {
std::function<bool(Step, const fs::path&)> beforeStep;
} // namespace delete_dir_seam

namespace {

using delete_dir_seam::Step;

// Lock-free, so that a signal handler may set and read them.
std::atomic<bool> stopped{false};
std::atomic<int> removals{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

class InProgress {
public:
    InProgress() { removals.fetch_add(1); }
    ~InProgress() { removals.fetch_sub(1); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
};

// Asked before every step on an entry; the seam, where a test set it, also decides.
bool MayStep(Step step, const fs::path& entry) {
    return !stopped.load() && (!delete_dir_seam::beforeStep || delete_dir_seam::beforeStep(step, entry));
}

class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { Reset(-1); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// What the walk needs to know of an entry: which one it is, on which mount, and its kind and permissions.
struct Entry {
    dev_t device;
    ino_t inode;
    std::uint64_t mount;
    mode_t mode;

    bool SameAs(const Entry& other) const {
        return device == other.device && inode == other.inode && mount == other.mount;
    }
};

// `name` in `dirFd`, or `dirFd` itself for an empty name; never through a link, never mounting anything.
// Nothing where the kernel cannot say which mount the entry is on: a mount point could not be told apart.
std::optional<Entry> Look(int dirFd, const char* name) {
    constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID;
    struct statx status {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name, flags, kWanted, &status) != 0 || (status.stx_mask & kWanted) != kWanted) {
        return std::nullopt;
    }
    return Entry{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino, status.stx_mnt_id,
                 static_cast<mode_t>(status.stx_mode)};
}

// The names of an open directory but "." and "..", in byte order; nothing when reading it fails. The
// descriptor stays open and usable.
std::optional<std::vector<std::string>> EntryNames(int dirFd) {
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return std::nullopt;
    }
    std::vector<std::string> names;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            failed = errno != 0;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    if (failed) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Empties a directory and removes it, without recursion and with one directory open at a time, so that
// neither the stack nor the open-file limit bounds the depth. Every directory is entered by an open that
// refuses links and is then checked to be the entry that was looked at; the walk goes back up through
// "..", but only into the very directory it came from. A directory on another mount is never entered.
class Removal {
public:
    Removal(int topFd, fs::path shown) : topFd_(topFd), shown_(std::move(shown)) {}

    bool Run(const std::string& name, const Entry& entry, const Entry& parent) {
        if (!Enter(topFd_, name, entry, parent)) {
            return false;
        }
        for (;;) {
            Level& level = levels_.back();
            if (level.next < level.names.size()) {
                const std::string child = std::move(level.names[level.next++]);
                if (!RemoveEntry(child, level.self)) {
                    return false;
                }
                continue;
            }
            const std::string done = std::move(level.name);
            levels_.pop_back();
            if (levels_.empty()) {
                current_.Reset(-1);
                return Allowed(Step::RemoveDir, {}) && ::unlinkat(topFd_, done.c_str(), AT_REMOVEDIR) == 0;
            }
            if (!BackUp() || !Allowed(Step::RemoveDir, done) ||
                ::unlinkat(current_.Get(), done.c_str(), AT_REMOVEDIR) != 0) {
                return false;
            }
        }
    }

private:
    struct Level {
        std::string name; // in its parent
        Entry self;
        std::vector<std::string> names;
        std::size_t next = 0;
    };

    bool RemoveEntry(const std::string& name, const Entry& dir) {
        const auto entry = Look(current_.Get(), name.c_str());
        if (!entry || IsReadOnly(entry->mode)) {
            return false;
        }
        if (S_ISDIR(entry->mode)) {
            return Enter(current_.Get(), name, *entry, dir);
        }
        // Links, files and the rest go by their own name; unlinking a link never reaches its target.
        return Allowed(Step::Unlink, name) && ::unlinkat(current_.Get(), name.c_str(), 0) == 0;
    }

    bool Enter(int parentFd, const std::string& name, const Entry& entry, const Entry& parent) {
        // A mount point is no part of the tree and cannot be removed.
        if (entry.mount != parent.mount || !Allowed(Step::Descend, levels_.empty() ? std::string_view() : name)) {
            return false;
        }
        OwnedFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Get() < 0) {
            return false;
        }
        const auto opened = Look(fd.Get(), "");
        if (!opened || !opened->SameAs(entry)) {
            return false; // swapped since it was looked at
        }
        auto names = EntryNames(fd.Get());
        if (!names) {
            return false;
        }
        levels_.push_back(Level{name, *opened, std::move(*names)});
        current_ = std::move(fd);
        return true;
    }

    bool BackUp() {
        OwnedFd parent(::openat(current_.Get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (parent.Get() < 0) {
            return false;
        }
        const auto opened = Look(parent.Get(), "");
        if (!opened || !opened->SameAs(levels_.back().self)) {
            return false; // the directory was moved away from where it was entered
        }
        current_ = std::move(parent);
        return true;
    }

    // The seam gets the path of the step's entry; built only for it, as it grows with the depth.
    bool Allowed(Step step, std::string_view child) const {
        if (stopped.load()) {
            return false;
        }
        if (!delete_dir_seam::beforeStep) {
            return true;
        }
        fs::path entry = shown_;
        for (std::size_t i = 1; i < levels_.size(); ++i) {
            entry /= levels_[i].name;
        }
        if (!child.empty()) {
            entry /= child;
        }
        return delete_dir_seam::beforeStep(step, entry);
    }

    int topFd_;
    fs::path shown_;
    OwnedFd current_;
    std::vector<Level> levels_;
};

} // namespace

void StopDeletions() {
    stopped.store(true);
}

bool DeletionInProgress() {
    return removals.load() > 0;
}

bool DeleteDir(const fs::path& dir) {
    const InProgress inProgress;
    fs::path target = dir;
    while (!target.has_filename() && target.has_relative_path()) {
        target = target.parent_path(); // "a/b/" names "a/b"
    }
    const std::string name = target.filename().native();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    const fs::path parent = target.parent_path();
    OwnedFd opened;
    if (!parent.empty()) {
        opened.Reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (opened.Get() < 0) {
            return false;
        }
    }
    const int parentFd = parent.empty() ? AT_FDCWD : opened.Get();
    const auto entry = Look(parentFd, name.c_str());
    if (!entry) {
        return false;
    }
    if (S_ISLNK(entry->mode)) {
        // A link that stands for a directory goes as a link; what it points to stays as it is.
        struct stat pointedTo {};
        if (::fstatat(parentFd, name.c_str(), &pointedTo, 0) != 0 || !S_ISDIR(pointedTo.st_mode)) {
            return false;
        }
        return MayStep(Step::Unlink, target) && ::unlinkat(parentFd, name.c_str(), 0) == 0;
    }
    const auto parentEntry = Look(parentFd, "");
    if (!S_ISDIR(entry->mode) || IsReadOnly(entry->mode) || !parentEntry) {
        return false;
    }
    return Removal(parentFd, target).Run(name, *entry, *parentEntry);
}
