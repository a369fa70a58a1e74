/*
 * Reads a file of fixed-size records piece by piece and reports only what differs from the
 * previous look. Look compares the file's identity, size and time with those remembered, lets
 * StillBegins decide whether the records already read still stand, and then reads either the tail
 * or the whole file. Failures go through Failed, which keeps a repeated one quiet. An empty result
 * means there is nothing new to show.
 */
#include "live/FollowedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kRecord = result_layout::kRecordSize;
constexpr std::size_t kChunk = 1024 * kRecord;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Reads from `offset` until the file ends; 0, or the errno of the read that failed.
int ReadToEnd(int fd, off_t offset, std::vector<std::byte>& bytes) {
    for (;;) {
        const std::size_t had = bytes.size();
        // Grown by a chunk before the read and cut back to what came: after a short read of 100
        // bytes the next one starts 100 further on. Only a read of zero bytes counts as the end.
        bytes.resize(had + kChunk);
        const ssize_t got = ::pread(fd, bytes.data() + had, kChunk, offset + static_cast<off_t>(had));
        if (got < 0) {
            bytes.resize(had);
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) {
            return 0;
        }
    }
}

// Whether the file holds exactly these bytes at `offset`; false with error set when it cannot be read.
bool HoldsAt(int fd, off_t offset, std::span<const std::byte> expected, int& error) {
    std::vector<std::byte> found(expected.size());
    std::size_t got = 0;
    while (got < found.size()) {
        const ssize_t n = ::pread(fd, found.data() + got, found.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            return false;
        }
        // The file ends too early: a difference, not a failure, so error stays untouched.
        if (n == 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return std::equal(found.begin(), found.end(), expected.begin());
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FollowedFile::FollowedFile(std::filesystem::path path) : path_(std::move(path)), digest_(QCryptographicHash::Md5) {}

// Drops the reading position and the digest. The first and last record and the file's identity may
// stay, since known_ and recordsEnd_ keep them from being consulted.
void FollowedFile::Forget() {
    known_ = false;
    size_ = 0;
    recordsEnd_ = 0;
    pending_ = 0;
    digest_.reset();
}

std::optional<FileNews> FollowedFile::Failed(int error) {
    FileNews news;
    if (error == ENOENT || error == ENOTDIR) {
        const bool already = state_ == FileNews::State::Missing;
        Forget();
        state_ = FileNews::State::Missing;
        reason_.clear();
        if (already) {
            return std::nullopt;
        }
        news.state = FileNews::State::Missing;
        // A reread without records empties what is shown.
        news.reread = true;
        return news;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    // The same failure is told once; another reason is told again.
    if (state_ == FileNews::State::Unreachable && reason == reason_) {
        return std::nullopt;
    }
    // What was read stays shown: the file is there, only out of reach for now.
    state_ = FileNews::State::Unreachable;
    reason_ = reason;
    news.state = state_;
    news.reason = reason;
    return news;
}

// Whether the records up to recordsEnd_ are unchanged. False with error still 0 means the content
// differs and must be read anew; with error set, nothing is known about the content.
bool FollowedFile::StillBegins(int fd, bool sameFileGrown, int& error) {
    if (recordsEnd_ == 0) {
        return true;
    }
    if (sameFileGrown) {
        // Appending is all a testing program does to its file: the first and the last record read tell a
        // rewrite from it.
        return HoldsAt(fd, 0, first_, error) && HoldsAt(fd, recordsEnd_ - static_cast<off_t>(kRecord), last_, error);
    }
    // Another file under the name, the same one rewritten in place, or back after a failure: all that was read.
    QCryptographicHash again(QCryptographicHash::Md5);
    std::vector<std::byte> chunk(kChunk);
    for (off_t at = 0; at < recordsEnd_;) {
        // Stops at recordsEnd_, because digest_ covers whole records only; newer bytes would make
        // equal content look different.
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(recordsEnd_ - at, static_cast<off_t>(kChunk)));
        const ssize_t got = ::pread(fd, chunk.data(), wanted, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) {
            return false;
        }
        again.addData(QByteArrayView(reinterpret_cast<const char*>(chunk.data()), got));
        at += got;
    }
    return again.result() == digest_.result();
}

std::optional<FileNews> FollowedFile::Look() {
    struct stat seen {};
    if (::stat(path_.c_str(), &seen) != 0) {
        return Failed(errno);
    }
    // The shortcut holds only in the readable state: after a failure the file is opened and
    // checked even if its size and time are the same.
    if (known_ && state_ == FileNews::State::Readable && seen.st_dev == device_ && seen.st_ino == inode_ &&
        seen.st_size == size_ && SameTime(seen.st_mtim, modified_)) {
        return std::nullopt;
    }
    // O_NONBLOCK keeps a FIFO put in the file's place from blocking the open.
    const Descriptor file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0) {
        return Failed(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    const bool sameFile = known_ && info.st_dev == device_ && info.st_ino == inode_;
    // A file of the same size with a new time is not grown, so it gets the full digest comparison:
    // it may have been rewritten in place.
    const bool grown = sameFile && state_ == FileNews::State::Readable && info.st_size > size_;
    int error = 0;
    // Measured against recordsEnd_, not size_: if an incomplete tail was cut off again, the whole
    // records before it still stand and no reread is needed.
    const bool appended = known_ && info.st_size >= recordsEnd_ && StillBegins(file.Fd(), grown, error);
    if (error != 0) {
        return Failed(error);
    }
    // Starts at the last whole record's end, so the bytes of an incomplete record are read again
    // together with the rest of it.
    const off_t from = appended ? recordsEnd_ : 0;
    std::vector<std::byte> bytes;
    if (const int failed = ReadToEnd(file.Fd(), from, bytes); failed != 0) {
        return Failed(failed);
    }
    struct stat after {};
    if (::fstat(file.Fd(), &after) != 0) {
        after = info;
    }

    FileNews news;
    news.reread = !appended;
    // Taken before Forget and the new state overwrite what it depends on.
    const bool cameBack = !known_ || state_ != FileNews::State::Readable;
    if (!appended) {
        Forget();
    }
    // Two records and 7 bytes give whole = 2 * kRecord; the 7 bytes are only counted in pending_
    // and not decoded.
    const std::size_t whole = bytes.size() / kRecord * kRecord;
    news.records.reserve(whole / kRecord);
    for (std::size_t at = 0; at < whole; at += kRecord) {
        news.records.push_back(DecodeResultRec(std::span<const std::byte, kRecord>(bytes.data() + at, kRecord)));
    }
    if (whole > 0) {
        // Tested before recordsEnd_ moves on: first_ is set only when no record came before these.
        if (recordsEnd_ == 0) {
            std::copy_n(bytes.begin(), kRecord, first_.begin());
        }
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(whole - kRecord), kRecord, last_.begin());
        digest_.addData(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(whole)));
    }
    recordsEnd_ += static_cast<off_t>(whole);
    pending_ = bytes.size() - whole;
    // The size actually read, not after.st_size: bytes appended between the last read and fstat
    // make the sizes differ at the next look, which then reads them.
    size_ = from + static_cast<off_t>(bytes.size());
    device_ = after.st_dev;
    inode_ = after.st_ino;
    modified_ = after.st_mtim;
    known_ = true;
    state_ = FileNews::State::Readable;
    reason_.clear();
    // A tail that grew without completing a record is no news. A return from a failure is, even
    // without records, so that the failure stops being shown.
    if (!news.reread && news.records.empty() && !cameBack) {
        return std::nullopt;
    }
    return news;
}
