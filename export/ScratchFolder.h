#pragma once

#include <QByteArray>

// A private folder in the system's temporary folder for a library's own temporary files (the spreadsheet library
// names its files and unlinks them only after opening them). Listed before it exists, so that a signal removes it
// with whatever it holds; removed, with what it holds, when it goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const QByteArray& Path() const { return path_; }

private:
    QByteArray path_;
};
