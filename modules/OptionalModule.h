#pragma once

#include <QString>
#include <filesystem>

// Parts of the program that only some commands need (spreadsheets, charts) live in modules of their own,
// loaded on first use: the libraries they bring would otherwise be loaded and bound at every start.

// Remembers where the modules are: beside the running executable. Called once at start, while the
// executable's path still names it.
void FindModulesBesideExecutable();
// Or in this folder (tests, benchmarks: the build's program folder).
void FindModulesIn(const std::filesystem::path& dir);

// The function of that name in a module, loaded from the module's file in that folder on first use,
// provided the file comes from this very version of the program. Nothing, and why in `error`, when it
// cannot be had.
void* ModuleFunction(const char* file, const char* function, QString& error);

// Each module's mark of the program version it belongs to, compared before any of its functions is used.
#define VEDATOR_MODULE_VERSION_SYMBOL "vedator_module_version"
