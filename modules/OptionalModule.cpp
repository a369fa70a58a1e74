#include "modules/OptionalModule.h"

#include "modules/ModuleFile.h"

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

QString OtherVersion(const std::string& path) {
    // A module replaced by an upgrade while this program runs: its code may not fit this one.
    return QStringLiteral("%1 belongs to another version of the program; start the program again")
        .arg(QString::fromStdString(path));
}

// An open module, kept for the rest of the run; nothing when it cannot be opened or is of another version.
// Its file is checked before it is mapped, and what is mapped is the very file checked.
void* OpenModule(const std::string& file, const char* tag, QString& error) {
    const auto& dir = ModuleDir();
    if (!dir) {
        error = QStringLiteral("the program's folder is not known");
        return nullptr;
    }
    const std::string path = (*dir / file).string();
    static std::map<std::string, void*> open;
    if (const auto it = open.find(path); it != open.end()) {
        const auto* made = static_cast<const char*>(::dlsym(it->second, "vedator_module_tag"));
        if (made == nullptr || std::strcmp(made, tag) != 0) {
            error = OtherVersion(path);
            return nullptr;
        }
        return it->second;
    }
    ModuleFile checked(path);
    if (checked.Checked() != ModuleFile::Verdict::Usable) {
        // Whatever is wrong with it, the module is as good as missing, and is said to be.
        error = QStringLiteral("%1 is missing or damaged; install the program again").arg(QString::fromStdString(path));
        return nullptr;
    }
    if (checked.Tag() != tag) {
        error = OtherVersion(path);
        return nullptr;
    }
    void* module = ::dlopen(checked.LoadPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = LastLoadError();
        return nullptr;
    }
    const auto* made = static_cast<const char*>(::dlsym(module, "vedator_module_tag"));
    if (made == nullptr || std::strcmp(made, tag) != 0) {
        ::dlclose(module);
        error = OtherVersion(path);
        return nullptr;
    }
    checked.KeepOpen();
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
