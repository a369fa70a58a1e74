#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"

#include <functional>
#include <memory>

class ArchiveIndex;

// Every test of a data tree as the files hold it at each Refresh, kept in the archive's index between runs
// where one can be had. Used from one thread at a time, always the same one (the index's connection belongs to
// the thread that opened it).
class Archive {
public:
    enum class Index { Used, None };
    explicit Archive(DataDirs dirs, Index index = Index::Used, int threads = 0);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Lists every directory, takes every file's signature and reads what changed. `ready` is given the state as
    // soon as it is known, before the index is written.
    const ArchiveState& Refresh(const std::function<void(const ArchiveState&)>& ready = {});
    const ArchiveState& State() const { return *state_; }
    // The state as of the last Refresh, to keep while this archive goes on: a later Refresh makes a new one.
    std::shared_ptr<const ArchiveState> Checked() const { return state_; }

    // Of the last Refresh: how many files were read, and whether an index took part.
    int FilesRead() const { return filesRead_; }
    bool Indexed() const { return indexed_; }

private:
    DataDirs dirs_;
    Index use_;
    int threads_;
    std::unique_ptr<ArchiveIndex> index_;
    bool loaded_ = false;
    std::shared_ptr<const ArchiveState> state_ = std::make_shared<const ArchiveState>();
    int filesRead_ = 0;
    bool indexed_ = false;
    bool unsaved_ = false; // a write failed: the next one writes every subject
};
