#include "modules/OptionalModule.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::optional<std::filesystem::path>& ModuleDir() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

QString LastLoadError() {
    const char* text = ::dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// An open module, kept for the rest of the run; nothing when it cannot be opened or is of another version.
void* OpenModule(const std::string& file, const char* tag, QString& error) {
    const auto& dir = ModuleDir();
    if (!dir) {
        error = QStringLiteral("the program's folder is not known");
        return nullptr;
    }
    const std::string path = (*dir / file).string();
    static std::map<std::string, void*> open;
    void* module = nullptr;
    if (const auto it = open.find(path); it != open.end()) {
        module = it->second;
    } else if ((module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) == nullptr) {
        error = LastLoadError();
        return nullptr;
    }
    const auto* made = static_cast<const char*>(::dlsym(module, "vedator_module_tag"));
    if (made == nullptr || std::strcmp(made, tag) != 0) {
        // A module replaced by an upgrade while this program runs: its code may not fit this one.
        if (open.count(path) == 0) {
            ::dlclose(module);
        }
        error = QStringLiteral("%1 belongs to another version of the program; start the program again")
                    .arg(QString::fromStdString(path));
        return nullptr;
    }
    open.emplace(path, module);
    return module;
}

} // namespace

void FindModulesIn(const std::filesystem::path& dir) {
    ModuleDir() = dir;
}

void* ModuleFunction(const char* file, const char* tag, const char* function, QString& error) {
    const std::lock_guard lock(Lock());
    void* module = OpenModule(file, tag, error);
    if (module == nullptr) {
        return nullptr;
    }
    void* found = ::dlsym(module, function);
    if (found == nullptr) {
        error = LastLoadError();
    }
    return found;
}
