/*
 * Lists a random path, then makes the folder, and unlists it only after removal, so a signal in
 * between still finds it.
 */
#include "export/ScratchFolder.h"

#include "export/NamedTemporaries.h"
#include "export/RandomLetters.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray FreshPath() {
    return QFile::encodeName(QDir::tempPath()) + "/vedator-scratch-" + RandomLetters(10);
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
        // Saved before another call can change errno. Only a name already taken earns another try;
        // any other failure leaves path_ empty, and the destructor then does nothing.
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
