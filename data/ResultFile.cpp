#include "data/ResultFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
// About 120 kB a read. Over a network share the client reads ahead: the next block arrives while this
// one is decoded, where a read of a megabyte would wait for all of it (measured 1.4 against 1.6 times
// the time of copying the file, and no slower on a local disk).
constexpr std::size_t kBufferSize = 1024 * result_layout::kRecordSize;
} // namespace

std::unique_ptr<ResultFile> ResultFile::Open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ResultFile>(new ResultFile(fd, info.st_size));
}

// A small file gets a small buffer: a subject's gradebook opens hundreds of them. One record more than the
// file holds lets records appended meanwhile be read too.
ResultFile::ResultFile(int fd, off_t size)
    : fd_(fd), openedSize_(size),
      buffer_(std::min(kBufferSize, static_cast<std::size_t>(std::max<off_t>(size, 0)) + result_layout::kRecordSize)) {}

ResultFile::~ResultFile() {
    ::close(fd_);
}

bool ResultFile::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            return false;
        }
        if (errno != EINTR) {
            throw ReadError(std::system_category().message(errno));
        }
    }
}

TResultRec ResultFile::ReadNext() {
    return DecodeResultRec(ReadNextBytes());
}

void ResultFile::FillRecord() {
    while (end_ - begin_ < result_layout::kRecordSize) {
        if (!Fill()) {
            throw ReadError("Read beyond end of file");
        }
    }
}
