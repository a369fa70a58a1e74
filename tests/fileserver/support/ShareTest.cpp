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

HangGuard::HangGuard(sharetest::SmbShare& share, std::chrono::milliseconds bound) {
    thread_ = std::thread([this, &share, bound] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, bound, [this] { return finished_; })) {
            fired_ = true;
            share.AbortMount();
        }
    });
}

HangGuard::~HangGuard() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    thread_.join();
}

std::chrono::milliseconds HangGuard::Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
}
