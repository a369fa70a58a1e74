/*
 * Makes a person's card from the best list of files at hand, and can make it again after checking
 * the whole tree. The first card may rest on an older list, whose state is handed back in `listed`
 * to serve as `before` for the recheck. When the tree had to be checked to open the card, `listed`
 * stays null.
 */
#include "pupils/CardSource.h"

#include "pupils/Archive.h"
#include "pupils/ArchiveIndex.h"
#include "pupils/ArchiveRefresh.h"
#include "pupils/ParallelFor.h"

#include <exception>

namespace {

std::shared_ptr<const ArchiveState> Indexed(const std::filesystem::path& resultsDir) {
    const auto index = ArchiveIndex::Open(resultsDir);
    if (!index) {
        return nullptr;
    }
    auto indexed = std::make_shared<const ArchiveState>(index->Load());
    // An index without subjects counts as none; otherwise the card would come out empty instead of
    // leading to a check of the tree.
    return indexed->subjects.empty() ? nullptr : indexed;
}

} // namespace

OpenedCard OpenPupilCard(const DataDirs& dirs, const PupilName& name, std::shared_ptr<const ArchiveState> checked) {
    const auto results = dirs.ResultsDir();
    if (!results) {
        return {PupilCard{name, {}, {}}, nullptr};
    }
    OpenedCard opened;
    opened.listed = checked ? std::move(checked) : Indexed(*results);
    if (opened.listed) {
        opened.card = ReadPupilCard(*results, *opened.listed, name, ArchiveThreads());
    } else {
        Archive archive(dirs);
        opened.card = ReadPupilCard(*results, archive.Refresh(), name, ArchiveThreads());
    }
    return opened;
}

std::optional<PupilCard> RecheckedPupilCard(const DataDirs& dirs, const ArchiveState& before, const PupilName& name,
                                            int threads) {
    const auto results = dirs.ResultsDir();
    if (!results) {
        return std::nullopt;
    }
    // A standard exception while refreshing or reading ends as no card, just as a missing results
    // directory does.
    try {
        const Refreshed now = RefreshArchive(dirs, before, threads);
        return ReadPupilCard(*results, now.state, name, threads);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
