#pragma once

#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string_view>

// Calls visit(name) for every entry of the directory but "." and "..", in the order readdir yields them, with
// readdir itself: a directory of thousands of entries is read each time the user enters a list, and a
// std::filesystem::path per entry would cost more than reading it. visit returns false to stop early. False
// when the directory cannot be opened or reading it fails part way: a listing that fails is never taken for
// half of one.
template <class Visit> bool ForEachEntry(const std::filesystem::path& dir, Visit visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), &::closedir);
    if (!stream) {
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            return errno == 0;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !visit(name)) {
            return true;
        }
    }
}
