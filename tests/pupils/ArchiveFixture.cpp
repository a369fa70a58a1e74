/*
 * Gives an archive test a data tree and a cache directory of its own, and turns search results
 * into lines of text that are easy to compare. The constructor points XDG_CACHE_HOME at the
 * temporary cache and the destructor puts the old value back. The variable belongs to the whole
 * process, so an Archive under test must be made while its fixture lives.
 */
#include "ArchiveFixture.h"

#include "pupils/ArchiveIndex.h"
#include "pupils/FileSignature.h"
#include "text/Cp1251.h"

#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <thread>

ArchiveFixture::ArchiveFixture()
    : tree_(root_.Path()), dirs_(DataDirs::At(root_.Path())), oldCache_(qgetenv("XDG_CACHE_HOME")),
      hadCache_(qEnvironmentVariableIsSet("XDG_CACHE_HOME")) {
    std::filesystem::create_directories(tree_.ResultsDir());
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache_.Path().string()));
}

ArchiveFixture::~ArchiveFixture() {
    if (hadCache_) {
        qputenv("XDG_CACHE_HOME", oldCache_);
    } else {
        // An unset variable and an empty one both read as an empty array, so hadCache_ decides
        // between unsetting and restoring.
        qunsetenv("XDG_CACHE_HOME");
    }
}

std::filesystem::path ArchiveFixture::IndexFile() const {
    return ArchiveIndex::FileFor(*dirs_.ResultsDir()).value().toStdString();
}

std::vector<std::string> Listed(const std::vector<PupilSummary>& people) {
    std::vector<std::string> lines;
    for (const PupilSummary& person : people) {
        QStringList groups;
        for (const std::string& group : person.groups) {
            groups << DecodeCp1251(group);
        }
        lines.push_back(QStringLiteral("%1 %2 %3 | %4 | %5")
                            .arg(DecodeCp1251(person.name.surname), DecodeCp1251(person.name.firstName),
                                 DecodeCp1251(person.name.patronymic), groups.join(QStringLiteral(", ")))
                            .arg(person.tests)
                            .toStdString());
    }
    return lines;
}

std::vector<std::string> Listed(const ArchiveState& state) {
    return Listed(SummarizePupils(state));
}

void LetFilesSettle() {
    // The extra 100 ms puts the files clearly past one tick.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kFileClockTickNs) + std::chrono::milliseconds(100));
}
