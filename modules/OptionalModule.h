#pragma once

#include <QString>
#include <filesystem>

// Parts of the program that only some commands need (spreadsheets, charts) live in modules of their own,
// loaded on first use: the libraries they bring would otherwise be loaded and bound at every start.

// Remembers where the modules are: the running program's folder, found at start (tests and benchmarks: the
// build's program folder). Until then no module is loaded.
void FindModulesIn(const std::filesystem::path& dir);

// The function of that name in a module, loaded from the module's file in that folder on first use,
// provided the module's tag is `tag`: it was made with this version of the program and the same header.
// Nothing, and why in `error`, when it cannot be had.
void* ModuleFunction(const char* file, const char* tag, const char* function, QString& error);
