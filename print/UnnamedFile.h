#pragma once

// A file with no name in the temporary folder (or, where its file system cannot hold one, in memory):
// whatever ends the program, nothing of it stays behind. Closed with the object.
class UnnamedFile {
public:
    UnnamedFile();
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // Open for reading and writing; -1 when none could be made.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};
