#include "export/ScratchFolder.h"

#include "export/NamedTemporaries.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray FreshPath() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(10, '\0');
    for (char& letter : suffix) {
        letter = kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    }
    return QFile::encodeName(QDir::tempPath()) + "/vedator-scratch-" + suffix;
}

} // namespace

ScratchFolder::ScratchFolder() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = FreshPath();
        if (!named_temporaries::AddFolder(path.constData())) {
            return;
        }
        if (::mkdir(path.constData(), 0700) == 0) {
            path_ = path;
            return;
        }
        const int error = errno;
        named_temporaries::Remove(path.constData());
        if (error != EEXIST) {
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path_.isEmpty()) {
        named_temporaries::RemoveFolderAndItsFiles(path_.constData());
        named_temporaries::Remove(path_.constData());
    }
}
