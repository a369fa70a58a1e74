#include "print/UnnamedFile.h"

#include <QDir>
#include <QFile>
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

UnnamedFile::~UnnamedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}
