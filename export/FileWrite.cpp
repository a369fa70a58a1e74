#include "export/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A replaced file keeps its mode; a new one gets what the user's file-creation mask allows.
mode_t ModeFor(const QByteArray& target) {
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

WriteResult WriteBeside(const QString& target, const std::function<WriteResult(const QString& path)>& writer) {
    const QFileInfo info(target);
    if (info.isDir()) {
        return WriteResult::Failed(SystemReason(EISDIR));
    }
    QTemporaryFile temporary(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary.open()) {
        return WriteResult::Failed(temporary.errorString());
    }
    temporary.close();
    const QString path = temporary.fileName();
    if (WriteResult written = writer(path); !written.ok) {
        return written;
    }
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    ::chmod(from.constData(), ModeFor(to));
    if (std::rename(from.constData(), to.constData()) != 0) {
        return WriteResult::Failed(SystemReason(errno));
    }
    temporary.setAutoRemove(false);
    return {};
}
