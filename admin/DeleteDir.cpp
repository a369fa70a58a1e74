#include "admin/DeleteDir.h"

#include "admin/DeleteDirSeam.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace delete_dir_seam {
std::function<bool(Step, const fs::path&)> beforeStep;
} // namespace delete_dir_seam

namespace {

using delete_dir_seam::Step;

bool Allowed(Step step, const fs::path& entry) {
    return !delete_dir_seam::beforeStep || delete_dir_seam::beforeStep(step, entry);
}

class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The names of an open directory but "." and "..", in byte order; nothing when reading it fails.
std::optional<std::vector<std::string>> EntryNames(DIR* dir) {
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                return std::nullopt;
            }
            break;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveEntry(int parentFd, const std::string& name, const fs::path& shown);

// Empties the directory `name` of `parentFd` and removes it. It is entered only by an open that refuses
// links, so a directory swapped for a link after it was looked at is never followed: the open fails and
// the removal stops.
bool RemoveTree(int parentFd, const std::string& name, const fs::path& shown) {
    {
        if (!Allowed(Step::Descend, shown)) {
            return false;
        }
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const DirHandle dir(::fdopendir(fd));
        if (!dir) {
            ::close(fd);
            return false;
        }
        const auto names = EntryNames(dir.get());
        if (!names) {
            return false;
        }
        for (const auto& child : *names) {
            if (!RemoveEntry(::dirfd(dir.get()), child, shown / child)) {
                return false;
            }
        }
    }
    return Allowed(Step::RemoveDir, shown) && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

bool RemoveEntry(int parentFd, const std::string& name, const fs::path& shown) {
    struct stat status {};
    if (::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        return RemoveTree(parentFd, name, shown);
    }
    // Links, files and the rest go by their own name; unlinking a link never reaches its target.
    return Allowed(Step::Unlink, shown) && ::unlinkat(parentFd, name.c_str(), 0) == 0;
}

} // namespace

bool DeleteDir(const fs::path& dir) {
    fs::path target = dir;
    while (!target.has_filename() && target.has_relative_path()) {
        target = target.parent_path(); // "a/b/" names "a/b"
    }
    const std::string name = target.filename().native();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    const fs::path parent = target.parent_path();
    const OwnedFd parentFd(parent.empty() ? AT_FDCWD : ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.Get() < 0 && parentFd.Get() != AT_FDCWD) {
        return false;
    }
    struct stat status {};
    if (::fstatat(parentFd.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        // A link that stands for a directory goes as a link; what it points to stays as it is.
        struct stat pointedTo {};
        if (::fstatat(parentFd.Get(), name.c_str(), &pointedTo, 0) != 0 || !S_ISDIR(pointedTo.st_mode)) {
            return false;
        }
        return Allowed(Step::Unlink, target) && ::unlinkat(parentFd.Get(), name.c_str(), 0) == 0;
    }
    if (!S_ISDIR(status.st_mode)) {
        return false;
    }
    return RemoveTree(parentFd.Get(), name, target);
}
