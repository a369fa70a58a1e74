/*
 * Makes a file without a name in a folder, or in memory when the temporary folder cannot hold one,
 * and owns its descriptor until the object goes; LinkAs reaches the file through ProcessPath to
 * name it.
 */
#include "print/UnnamedFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

UnnamedFile::UnnamedFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        fd_ = ::memfd_create("vedator-print", MFD_CLOEXEC);
    }
}

UnnamedFile::UnnamedFile(int dirFd, mode_t mode) : fd_(::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode)) {}

UnnamedFile::~UnnamedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

QByteArray UnnamedFile::ProcessPath() const {
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_);
}

bool UnnamedFile::LinkAs(int dirFd, const char* name) const {
    // Through /proc any process may name its file; the descriptor itself only with CAP_DAC_READ_SEARCH.
    if (::linkat(AT_FDCWD, ProcessPath().constData(), dirFd, name, AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    const int error = errno;
    if (error == ENOENT && ::linkat(fd_, "", dirFd, name, AT_EMPTY_PATH) == 0) {
        return true;
    }
    // The second try or what follows the first may have changed errno, so the caller gets the
    // first error back.
    errno = error;
    return false;
}
