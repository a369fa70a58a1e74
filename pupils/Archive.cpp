#include "pupils/Archive.h"

#include "pupils/ArchiveIndex.h"
#include "pupils/ArchiveRefresh.h"
#include "pupils/ParallelFor.h"

Archive::Archive(DataDirs dirs, Index index, int threads)
    : dirs_(std::move(dirs)), use_(index), threads_(threads > 0 ? threads : ArchiveThreads()) {}

Archive::~Archive() = default;

const ArchiveState& Archive::Refresh(const std::function<void(const ArchiveState&)>& ready) {
    if (!loaded_) {
        loaded_ = true;
        const auto results = dirs_.ResultsDir();
        if (use_ == Index::Used && results) {
            index_ = ArchiveIndex::Open(*results);
        }
        if (index_) {
            state_ = std::make_shared<const ArchiveState>(index_->Load());
        }
    }
    Refreshed now = RefreshArchive(dirs_, *state_, threads_);
    // What was there before goes once the answer is given: freeing it is no part of the answer.
    const std::shared_ptr<const ArchiveState> before = std::move(state_);
    state_ = std::make_shared<const ArchiveState>(std::move(now.state));
    filesRead_ = now.filesRead;
    if (ready) {
        ready(*state_);
    }
    if (unsaved_) {
        now.changed.assign(state_->subjects.size(), true);
    }
    indexed_ = index_ && index_->Save(*state_, now.changed);
    unsaved_ = index_ && !indexed_;
    return *state_;
}
