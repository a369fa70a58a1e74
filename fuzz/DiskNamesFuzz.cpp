// Arbitrary bytes as a name on disk and as a Windows-1251 name: a name maps to exactly one path component
// or to none, never to a separator, a NUL or another entry, and listing a real entry gives its mapped name,
// which leads back to that entry.

#include "data/DataDirs.h"
#include "data/DiskNames.h"
#include "data/ListedEntry.h"
#include "data/NameList.h"
#include "fuzz/FuzzCheck.h"
#include "text/Cp1251.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kUnmappable = static_cast<char>(kUnmappableByte);

bool IsOneComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "vedator-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        std::atexit([] { fs::remove_all(ScratchDir()); });
        return fs::path(pattern);
    }();
    return dir;
}

// The Windows-1251 name's way to disk and back.
void CheckProgramName(std::string_view name) {
    const auto disk = NameToDisk(name);
    const bool mappable = IsOneComponent(name) && name.find(kUnmappable) == std::string_view::npos;
    FUZZ_CHECK(disk.has_value() == mappable);
    if (disk) {
        FUZZ_CHECK(IsOneComponent(*disk));
        FUZZ_CHECK(NameFromDisk(*disk) == name);
    }
}

// A name as the file system gives it.
void CheckDiskName(std::string_view native) {
    const std::string name = NameFromDisk(native);
    FUZZ_CHECK(name.size() <= native.size());
    // A name that maps back at all maps back to a name that lists as itself.
    const auto back = NameToDisk(name);
    if (back) {
        FUZZ_CHECK(NameFromDisk(*back) == name);
    }
    if (!IsOneComponent(native) || native.size() > 255) {
        return;
    }
    const fs::path results = ScratchDir() / u8"Результаты";
    fs::create_directories(results);
    const fs::path entry = results / std::string(native);
    const int fd = ::open(entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    const auto listed = ListNames(results);
    FUZZ_CHECK(listed.size() == 1 && listed[0] == CutExtension(name));
    // The shown name leads back to this very entry, or, where it cannot name one, to none.
    const auto group = DataDirs::At(ScratchDir()).GroupDir(name);
    FUZZ_CHECK(group.has_value() == back.has_value());
    if (group) {
        FUZZ_CHECK(*group == entry);
        FUZZ_CHECK(FindListedEntry(results, name) == std::string(native));
    }
    const auto references = ListReferenceNames(results);
    const bool isReference = name.size() >= 4 && name.ends_with(".gro");
    FUZZ_CHECK(references.size() == (isReference ? 1u : 0u));
    FUZZ_CHECK(::unlink(entry.c_str()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckProgramName(bytes);
    CheckDiskName(bytes);
    return 0;
}
