#pragma once

#include <filesystem>
#include <functional>

// Times a fault exactly: runs an action once, right after the program's n-th call of a kind that gave data
// from beneath a directory. The test executable is linked with --wrap=read,--wrap=readdir, so the program's
// own code (our static libraries) calls through here; the call itself is the real one.
namespace readhook {

enum class Call { Read, ReadDir };

void After(Call call, const std::filesystem::path& under, int n, std::function<void()> action);
void Disarm();
// Whether the action ran since it was armed.
bool Fired();

} // namespace readhook
