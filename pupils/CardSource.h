#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"
#include "pupils/PupilCard.h"

#include <memory>
#include <optional>

// A card as its window first shows it.
struct OpenedCard {
    PupilCard card;
    // The archive whose list of the person's files it was read from, for the check of the whole tree that
    // follows; nothing when the card comes from such a check already.
    std::shared_ptr<const ArchiveState> listed;
};

// The person's card, each of their files read now. Their files are those of the archive a search checked
// (`checked`), or else those of the tree's index as last written; with neither (no index, or one that holds
// nothing) the whole tree is checked first.
OpenedCard OpenPupilCard(const DataDirs& dirs, const PupilName& name, std::shared_ptr<const ArchiveState> checked);

// The person's card after every directory of the tree is listed again and every file's signature compared
// with `before`'s (what changed read again), so that a file of any group that has gained the person counts.
// Nothing when the tree could not be checked.
std::optional<PupilCard> RecheckedPupilCard(const DataDirs& dirs, const ArchiveState& before, const PupilName& name,
                                            int threads);
