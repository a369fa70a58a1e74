#pragma once

#include <QByteArray>
#include <sys/types.h>

// A file with no name (or, where its file system cannot hold one, in memory): whatever ends the program,
// nothing of it stays behind. Closed with the object.
class UnnamedFile {
public:
    // In the temporary folder, or in memory.
    UnnamedFile();
    // In the folder `dirFd` is open on, so that it can be named there once complete; none (Descriptor() is -1,
    // errno says why) where the folder's file system cannot hold a file without a name.
    UnnamedFile(int dirFd, mode_t mode);
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // Open for reading and writing; -1 when none could be made.
    int Descriptor() const { return fd_; }
    // A name through which this very file opens again, in this process, while it lives.
    QByteArray ProcessPath() const;
    // Gives the file the name `name` in the folder `dirFd` is open on, which must be on its file system; false
    // with errno set when it cannot (a name already taken stays as it is).
    bool LinkAs(int dirFd, const char* name) const;

private:
    int fd_ = -1;
};
