#include "pupils/Archive.h"

#include "pupils/ArchiveIndex.h"
#include "pupils/ArchiveRefresh.h"
#include "pupils/ParallelFor.h"

#include <optional>
#include <system_error>
#include <thread>

namespace {

// Opens the tree's index and reads it, all in the calling thread, which the index's connection then leaves.
void LoadIndex(const std::filesystem::path& results, std::unique_ptr<ArchiveIndex>& index,
               std::optional<ArchiveState>& loaded) {
    try {
        index = ArchiveIndex::Open(results);
        if (index) {
            loaded = index->Load();
            index->Detach();
        }
    } catch (...) {
        // No memory for it: the archive goes on without an index.
        index.reset();
        loaded.reset();
    }
}

// Joins the thread however the scope is left: one left running would end the program.
struct Joined {
    std::optional<std::thread> thread;
    ~Joined() { Join(); }
    void Join() {
        if (thread && thread->joinable()) {
            thread->join();
        }
    }
};

} // namespace

Archive::Archive(DataDirs dirs, Index index, int threads)
    : dirs_(std::move(dirs)), use_(index), threads_(threads > 0 ? threads : ArchiveThreads()) {}

Archive::~Archive() = default;

const ArchiveState& Archive::Refresh(const std::function<void(const ArchiveState&)>& ready) {
    std::optional<ArchiveState> loaded;
    std::vector<ListedSubject> listed;
    {
        Joined loading;
        if (!loaded_) {
            loaded_ = true;
            const auto results = dirs_.ResultsDir();
            if (use_ == Index::Used && results) {
                // The index is read while the tree is listed: neither needs the other.
                try {
                    loading.thread.emplace(LoadIndex, *results, std::ref(index_), std::ref(loaded));
                } catch (const std::system_error&) {
                    LoadIndex(*results, index_, loaded);
                }
            }
        }
        listed = ListArchive(dirs_, threads_);
        loading.Join();
    }
    // A state just read from the index is no one else's: what it keeps is taken rather than copied.
    Refreshed now =
        loaded ? RefreshArchive(listed, std::move(*loaded), threads_) : RefreshArchive(listed, *state_, threads_);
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
