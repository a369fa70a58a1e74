#pragma once

#include <QString>
#include <functional>

// Whether a file was written, and if not, the system's reason.
struct WriteResult {
    bool ok = true;
    QString reason;

    static WriteResult Failed(QString why) { return {false, std::move(why)}; }
};

// Writes a file through a temporary one beside it that replaces the target only once complete, so a failed
// write leaves any earlier file under the name as it was and no partial one. The writer is given the
// temporary file's path. The file gets the permissions of the one it replaces, or the usual ones of a new
// file.
WriteResult WriteBeside(const QString& target, const std::function<WriteResult(const QString& path)>& writer);
