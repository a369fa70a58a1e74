#pragma once

#include "live/FileNews.h"

#include <QCryptographicHash>
#include <array>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <vector>

// A result file that grows while it is followed: each look reads only what was appended since the last one,
// opening the file afresh (a network client may keep old bytes on a descriptor held open). A file that shrank,
// was replaced or rewritten is read again whole, unless what was read before still stands at its beginning;
// bytes that do not yet make a whole record wait for the next look.
class FollowedFile {
public:
    explicit FollowedFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }
    // Looks at the file again: nothing when it shows as before (the first look always reads it).
    std::optional<FileNews> Look();
    // Where the whole records read end, and how many bytes after them wait to become a record.
    off_t RecordsEnd() const { return recordsEnd_; }
    std::size_t PendingBytes() const { return pending_; }
    FileNews::State State() const { return state_; }

private:
    using Record = std::array<std::byte, result_layout::kRecordSize>;

    // Whether the records read so far still open the file on fd, judged by as little reading as tells it;
    // false with error set when it cannot be read.
    bool StillBegins(int fd, bool sameFileGrown, int& error);
    std::optional<FileNews> Failed(int error);
    void Forget();

    std::filesystem::path path_;
    FileNews::State state_ = FileNews::State::Readable; // until the first look says otherwise
    QString reason_;
    bool known_ = false; // something was read since the file was last missing
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0; // bytes read, the pending ones included
    timespec modified_{};
    off_t recordsEnd_ = 0;
    std::size_t pending_ = 0;
    QCryptographicHash digest_; // of the whole records read
    Record first_{};
    Record last_{};
};
