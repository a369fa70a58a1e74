#pragma once

#include "data/DataDirs.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/HangGuard.h"
#include "tests/fileserver/support/SmbShare.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

// A test whose data tree lies on a private file server, written on its side and read through the mount.
// Skipped, with the reason, where the server cannot run.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mounts the share; the tree is best written before, the DOS attributes set before too (the client keeps
    // what it has seen of a file for a while).
    void MountShare();
    DataDirs Dirs() const { return DataDirs::At(share->MountedDir()); }
    testkit::TreeWriter ServerTree() const { return testkit::TreeWriter(share->ServerDir()); }
    // Waits until the share answers through the mount again, as it does soon after the server is back.
    void WaitUntilTheShareAnswers();

    std::optional<sharetest::SmbShare> share;
};
