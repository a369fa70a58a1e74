#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"
#include "pupils/PupilSummary.h"
#include "testkit/Fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// A data tree and a cache directory of its own for the index, both removed afterwards.
class ArchiveFixture {
public:
    ArchiveFixture();
    ~ArchiveFixture();
    ArchiveFixture(const ArchiveFixture&) = delete;
    ArchiveFixture& operator=(const ArchiveFixture&) = delete;

    const DataDirs& Dirs() const { return dirs_; }
    const testkit::TreeWriter& Tree() const { return tree_; }
    std::filesystem::path CacheDir() const { return cache_.Path(); }
    // The index file the tree's archive uses.
    std::filesystem::path IndexFile() const;

private:
    testkit::TempDir root_;
    testkit::TempDir cache_;
    testkit::TreeWriter tree_;
    DataDirs dirs_;
    QByteArray oldCache_;
    bool hadCache_;
};

// Each person the search lists, as one line of UTF-8: "Фамилия Имя Отчество | group, group | tests".
std::vector<std::string> Listed(const std::vector<PupilSummary>& people);
std::vector<std::string> Listed(const ArchiveState& state);

// Waits until files written so far are old enough to be trusted by their signature alone.
void LetFilesSettle();

// Texts in a failure's message as themselves.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}
