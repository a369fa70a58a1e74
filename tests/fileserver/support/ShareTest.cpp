/*
 * The fixture starts the server in SetUp but leaves mounting to the test, which can thus prepare
 * files on the server first.
 */
#include "tests/fileserver/support/ShareTest.h"

#include "admin/DeleteDirSeam.h"
#include "tests/fileserver/support/ReadHook.h"

#include <filesystem>

namespace fs = std::filesystem;

void ShareTest::SetUp() {
    if (const auto why = sharetest::WhyNoShare()) {
        GTEST_SKIP() << *why;
    }
    share.emplace();
    share->StartServer();
}

void ShareTest::TearDown() {
    // Hooks are cleared before the share goes, so no armed action can run during its teardown.
    readhook::Disarm();
    delete_dir_seam::beforeStep = {};
    share.reset();
}

void ShareTest::MountShare() {
    share->Mount();
}

void ShareTest::WaitUntilTheShareAnswers() {
    const HangGuard guard(*share);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The share's own directory may still be answered from the client's cache: a directory beneath it
        // is listed afresh.
        std::error_code error;
        // The error code keeps a failed listing from throwing. An empty listing counts as no
        // answer too, so the directory must hold at least one entry.
        fs::directory_iterator it(share->MountedDir() / "Результаты", error);
        if (!error && it != fs::directory_iterator()) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline || guard.Fired()) {
            FAIL() << "the share does not answer again: " << error.message() << "\n" << share->ServerLog();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
