#pragma once

#include "data/ResultRecord.h"

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <sys/types.h>
#include <vector>

// A read that failed after the file was opened; what() is the text the user is shown.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a result file record by record, in large blocks: the end is where a read gives nothing at a record's
// boundary, so records other programs append meanwhile are read too. Opened for reading only and without a
// lock, so other programs go on reading and appending.
class ResultFile {
public:
    // Nothing when the file cannot be opened: missing, unreadable, or not a regular file (a directory,
    // a FIFO or a device is refused without blocking).
    static std::unique_ptr<ResultFile> Open(const std::filesystem::path& path);

    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // The file's size when it was opened.
    off_t OpenedSize() const { return openedSize_; }
    bool AtEnd() { return begin_ == end_ && !Fill(); }
    // Throws ReadError: "Read beyond end of file" for a trailing incomplete record, or the system's text.
    TResultRec ReadNext();
    // The same, as the record's bytes: they stay valid until the next read.
    std::span<const std::byte, result_layout::kRecordSize> ReadNextBytes() {
        if (end_ - begin_ < result_layout::kRecordSize) {
            FillRecord();
        }
        const std::span<const std::byte, result_layout::kRecordSize> record(buffer_.data() + begin_,
                                                                            result_layout::kRecordSize);
        begin_ += result_layout::kRecordSize;
        return record;
    }

private:
    ResultFile(int fd, off_t size);
    // Reads more bytes into the buffer; false at the end of the file.
    bool Fill();
    // Reads until a whole record is in the buffer, or throws.
    void FillRecord();

    int fd_;
    off_t openedSize_;
    std::vector<std::byte> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};
