#include "export/FileWrite.h"

#include "export/NamedTemporaries.h"
#include "export/RandomLetters.h"
#include "print/UnnamedFile.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Owns a descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        Descriptor gone(std::exchange(fd_, std::exchange(other.fd_, -1)));
        return *this;
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::vector<const ProtectedFolder*>& ProtectedFolders() {
    static std::vector<const ProtectedFolder*> folders;
    return folders;
}

// Writes straight to a descriptor through a buffer of its own; the first failure stays.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

    // Everything written reaches the file; errno's value of the first failure, or 0.
    int Flush() {
        WriteOut();
        return error_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (error_ != 0) {
            return -1;
        }
        buffer_.insert(buffer_.end(), data, data + size);
        if (buffer_.size() >= kChunk) {
            WriteOut();
        }
        return error_ != 0 ? -1 : size;
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;

    void WriteOut() {
        std::size_t done = 0;
        while (error_ == 0 && done < buffer_.size()) {
            const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
            } else if (written == 0) {
                error_ = ENOSPC;
            } else if (errno != EINTR) {
                error_ = errno;
                setErrorString(WriteResult::SystemFailure(error_).reason);
            }
        }
        buffer_.clear();
    }

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

// The folder and the name in it of the file a target stands for once its links are followed.
struct Destination {
    Descriptor folder;
    QByteArray folderPath; // absolute
    QByteArray name;

    QByteArray PathOf(const QByteArray& entry) const { return folderPath + '/' + entry; }
};

std::optional<fs::path> FollowLinks(fs::path path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::error_code failure;
        const fs::path next = fs::read_symlink(path, failure);
        if (failure) {
            error = failure.value();
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = ELOOP;
    return std::nullopt;
}

std::optional<Destination> Locate(const QString& target, int& error) {
    const std::optional<fs::path> path = FollowLinks(fs::path(QFile::encodeName(target).toStdString()), error);
    if (!path) {
        return std::nullopt;
    }
    const fs::path name = path->filename();
    if (name.empty() || name == "." || name == "..") {
        error = EISDIR;
        return std::nullopt;
    }
    const fs::path folder = path->has_parent_path() ? path->parent_path() : fs::path(".");
    Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0) {
        error = errno;
        return std::nullopt;
    }
    std::error_code failure;
    const fs::path absolute = fs::absolute(folder, failure);
    return Destination{std::move(folderFd), QByteArray::fromStdString((failure ? folder : absolute).string()),
                       QByteArray::fromStdString(name.string())};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Which protected folder holds the folder `folderFd` is open on, itself or anywhere above it: its ancestors
// are walked by "..", so no path string, link or second mount can hide one.
const ProtectedFolder* ProtectedFolderHolding(int folderFd) {
    std::vector<std::pair<struct stat, const ProtectedFolder*>> protectedFolders;
    for (const ProtectedFolder* each : ProtectedFolders()) {
        struct stat st {};
        if (::stat(each->Folder().c_str(), &st) == 0) {
            protectedFolders.emplace_back(st, each);
        }
    }
    if (protectedFolders.empty()) {
        return nullptr;
    }
    Descriptor current(::openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here {};
    while (current.Get() >= 0 && ::fstat(current.Get(), &here) == 0) {
        for (const auto& [st, folder] : protectedFolders) {
            if (SameFile(st, here)) {
                return folder;
            }
        }
        Descriptor parent(::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (parent.Get() < 0 || ::fstat(parent.Get(), &above) != 0) {
            break;
        }
        if (SameFile(above, here)) {
            return nullptr; // the root
        }
        current = std::move(parent);
    }
    // An ancestor that cannot be looked at: the folder's real path decides.
    char real[PATH_MAX];
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folderFd);
    if (::realpath(self.constData(), real) == nullptr) {
        return nullptr;
    }
    for (const auto& [st, folder] : protectedFolders) {
        std::error_code failure;
        const fs::path canonical = fs::canonical(folder->Folder(), failure);
        const fs::path mismatch = fs::path(real).lexically_relative(canonical);
        if (!failure && !mismatch.empty() && *mismatch.begin() != "..") {
            return folder;
        }
    }
    return nullptr;
}

std::optional<WriteResult> Refusal(const Destination& destination) {
    if (const ProtectedFolder* folder = ProtectedFolderHolding(destination.folder.Get())) {
        const fs::path path = folder->Folder().lexically_normal();
        const fs::path last = path.has_filename() ? path.filename() : path.parent_path().filename();
        const QString name = QFile::decodeName(QByteArray::fromStdString(last.string()));
        return WriteResult::Failed(
            QStringLiteral("он лежит в папке данных «%1», а там программа ничего не записывает").arg(name),
            QStringLiteral("it lies in the data directory '%1', where the program writes nothing").arg(name));
    }
    struct stat existing {};
    if (::fstatat(destination.folder.Get(), destination.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional(WriteResult::SystemFailure(errno));
    }
    if (S_ISDIR(existing.st_mode)) {
        return WriteResult::SystemFailure(EISDIR);
    }
    if ((existing.st_mode & 0222) == 0) {
        return WriteResult::Failed(QStringLiteral("файл только для чтения"), QStringLiteral("the file is read-only"));
    }
    if (::faccessat(destination.folder.Get(), destination.name.constData(), W_OK, AT_EACCESS) != 0) {
        return WriteResult::SystemFailure(errno);
    }
    return std::nullopt;
}

// A replaced file keeps its mode; a new one gets what the user's file-creation mask allows.
mode_t ModeFor(const Destination& destination) {
    struct stat existing {};
    if (::fstatat(destination.folder.Get(), destination.name.constData(), &existing, 0) == 0) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name beside the file for the new one: hidden, and within the longest name the folder allows.
QByteArray TemporaryName(const QByteArray& name) {
    constexpr qsizetype kRoom = NAME_MAX - 8;
    QByteArray base = name.left(kRoom);
    while (!base.isEmpty() && QString::fromUtf8(base).toUtf8() != base) {
        base.chop(1); // never half a character
    }
    return '.' + base + '.' + RandomLetters(6);
}

// Runs `call` again while it fails with EBUSY, for two seconds at most: a FUSE client of a share lets go of a
// closed file only after close() has returned, and until then the server refuses to remove or rename it.
template <typename Call> int WhileShareHoldsIt(const Call& call) {
    for (int waitedMs = 0;; waitedMs += 10) {
        const int result = call();
        if (result == 0 || errno != EBUSY || waitedMs >= 2000) {
            return result;
        }
        ::usleep(10'000);
    }
}

// The new file while it is written: without a name where the file system allows, else under a listed name.
class Temporary : public OutputFile {
public:
    Temporary(const Destination& destination, mode_t mode) : destination_(destination), mode_(mode) {}
    ~Temporary() override {
        // A share removes no file that is open.
        device_.reset();
        namedFd_ = Descriptor();
        if (!named_.isEmpty()) {
            const QByteArray path = destination_.PathOf(named_);
            WhileShareHoldsIt([&] { return ::unlinkat(destination_.folder.Get(), named_.constData(), 0); });
            named_temporaries::Remove(path.constData());
        }
    }

    // errno's value when no file could be made, or 0.
    int Create() {
        unnamed_.emplace(destination_.folder.Get(), 0600);
        if (unnamed_->Descriptor() >= 0 && ::access(unnamed_->ProcessPath().constData(), W_OK) == 0) {
            fd_ = unnamed_->Descriptor();
        } else {
            const int error = unnamed_->Descriptor() >= 0 ? EOPNOTSUPP : errno;
            unnamed_.reset();
            // A file system that cannot keep a file without a name (FUSE, SMB) gets a named one.
            if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT) {
                return error;
            }
            if (const int failure = CreateNamed(); failure != 0) {
                return failure;
            }
        }
        device_ = std::make_unique<DescriptorDevice>(fd_);
        return 0;
    }

    QIODevice& Device() override { return *device_; }
    // errno's value of the first failure of Device(), with what it still holds written out, or 0.
    int DeviceError() { return device_->Flush(); }
    QString Path() const override {
        return QFile::decodeName(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_));
    }

    // Puts the complete file in place of the destination; errno's value of a failure, or 0.
    int Commit() {
        if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
            return errno;
        }
        if (unnamed_) {
            if (const int error = NameUnnamed(); error != 0) {
                return error;
            }
        } else {
            // A share renames no file that is open; closing tells of a failure the writes left unsaid.
            device_.reset();
            if (::close(namedFd_.Release()) != 0) {
                return errno;
            }
        }
        const int folder = destination_.folder.Get();
        if (WhileShareHoldsIt(
                [&] { return ::renameat(folder, named_.constData(), folder, destination_.name.constData()); }) != 0) {
            return errno;
        }
        named_temporaries::Remove(destination_.PathOf(named_).constData());
        named_.clear();
        // The new name lasts only once the folder is on the disk too (a share may have no such thing to sync).
        return ::fsync(folder) == 0 || errno == EINVAL || errno == ENOSYS ? 0 : errno;
    }

private:
    // Tries fresh names until `make` (given the name, which is listed by then) succeeds or fails otherwise than
    // by finding the name taken; errno's value of that failure, or 0.
    int UnderAFreshName(const std::function<bool(const QByteArray& name)>& make) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = TemporaryName(destination_.name);
            const QByteArray path = destination_.PathOf(name);
            // Listed before it exists, so that a signal at any moment finds it.
            if (!named_temporaries::Add(path.constData())) {
                return ENAMETOOLONG;
            }
            if (make(name)) {
                named_ = name;
                return 0;
            }
            const int error = errno;
            named_temporaries::Remove(path.constData());
            if (error != EEXIST) {
                return error;
            }
        }
        return EEXIST;
    }

    int CreateNamed() {
        return UnderAFreshName([this](const QByteArray& name) {
            namedFd_ = Descriptor(::openat(destination_.folder.Get(), name.constData(),
                                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            fd_ = namedFd_.Get();
            return fd_ >= 0;
        });
    }

    // A complete unnamed file gets a name beside the destination, to be renamed over it: a link cannot
    // replace a file.
    int NameUnnamed() {
        return UnderAFreshName(
            [this](const QByteArray& name) { return unnamed_->LinkAs(destination_.folder.Get(), name.constData()); });
    }

    const Destination& destination_;
    mode_t mode_;
    std::optional<UnnamedFile> unnamed_;
    Descriptor namedFd_;
    int fd_ = -1;
    QByteArray named_;
    std::unique_ptr<DescriptorDevice> device_;
};

} // namespace

WriteResult WriteResult::SystemFailure(int error) {
    return Failed(QString::fromLocal8Bit(std::strerror(error)));
}

WriteResult WriteFile(const QString& target, const std::function<WriteResult(OutputFile& out)>& writer) {
    int error = 0;
    const std::optional<Destination> destination = Locate(target, error);
    if (!destination) {
        return WriteResult::SystemFailure(error);
    }
    if (std::optional<WriteResult> refused = Refusal(*destination)) {
        return *refused;
    }
    Temporary temporary(*destination, ModeFor(*destination));
    if (const int failure = temporary.Create(); failure != 0) {
        return WriteResult::SystemFailure(failure);
    }
    WriteResult written = writer(temporary);
    // A failure of the file itself says more than what a writer made of it.
    if (const int failure = temporary.DeviceError(); failure != 0) {
        return WriteResult::SystemFailure(failure);
    }
    if (!written.ok) {
        return written;
    }
    if (const int failure = temporary.Commit(); failure != 0) {
        return WriteResult::SystemFailure(failure);
    }
    return {};
}

WriteResult WriteBeside(const QString& target, const std::function<WriteResult(const QString& path)>& writer) {
    return WriteFile(target, [&](OutputFile& out) { return writer(out.Path()); });
}

ProtectedFolder::ProtectedFolder(fs::path folder) : folder_(std::move(folder)) {
    ProtectedFolders().push_back(this);
}

ProtectedFolder::~ProtectedFolder() {
    std::erase(ProtectedFolders(), this);
}
