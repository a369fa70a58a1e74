#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QIODevice;

// Whether a file was written, and if not, why: the system's or a library's own words as they are, ours in the
// language of the one who reads them.
struct WriteResult {
    bool ok = true;
    QString reason;          // for the window: Russian
    QString reasonInEnglish; // for the command line

    static WriteResult Failed(QString why) { return {false, why, why}; }
    static WriteResult Failed(QString russian, QString english) {
        return {false, std::move(russian), std::move(english)};
    }
    // The system's reason for errno value `error`.
    static WriteResult SystemFailure(int error);
};

// A file being written, not yet in place.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Writes to the file; the first failure stays, with its reason, and fails the whole write.
    virtual QIODevice& Device() = 0;
    // A name that opens this very file in this process, for a library that writes to a file by name.
    virtual QString Path() const = 0;
};

// Writes the file `target` names in one way for every format: a symbolic link is followed and the file it leads
// to is replaced (the link stays). The writer writes a new file beside that one, which is made durable (every byte
// written and synced to the disk, the folder too) and only then replaces it, keeping its permissions (a new file
// gets what the file-creation mask allows). Whatever fails leaves an earlier file exactly as it was and no
// temporary file behind; where the file system allows, the new file has no name until it is complete, so that even
// a killed program leaves nothing. Refused: a folder, a read-only file, and any place inside a ProtectedFolder.
WriteResult WriteFile(const QString& target, const std::function<WriteResult(OutputFile& out)>& writer);

// The same for a writer that opens the file by the name it is given.
WriteResult WriteBeside(const QString& target, const std::function<WriteResult(const QString& path)>& writer);

// While it lives, no file is written into the folder or anywhere below it, whatever the path that leads there
// (links, other mounts of it): the data the program reads is not its to write.
class ProtectedFolder {
public:
    explicit ProtectedFolder(std::filesystem::path folder);
    ~ProtectedFolder();
    ProtectedFolder(const ProtectedFolder&) = delete;
    ProtectedFolder& operator=(const ProtectedFolder&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};
