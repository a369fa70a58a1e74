/*
 * Decides whether a file is a module of this program by reading it, without loading it. The
 * constructor opens the file and runs every check: kind of file, ELF header, then both header
 * tables and the ranges they name, and last the tag section. Each step relies on the ones before
 * it, and the verdict becomes usable only at the end. The descriptor stays open for the object's
 * lifetime, so loading can go through the same open file.
 */
#include "modules/ModuleFile.h"

#include "modules/ModuleTag.h"

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The program's own ELF header, placed by the linker: modules must be made for the same machine.
extern "C" const ElfW(Ehdr) __ehdr_start; // NOLINT(bugprone-reserved-identifier)

namespace {

// Counts the closing zero byte, so the text itself has at most 255 characters.
constexpr std::size_t kLongestTag = 256;

// Whether [offset, offset + count * size) lies within a file of that size, without overflow.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    // Dividing avoids a product that could wrap round: 3 entries of 56 bytes in a file of 100 fail
    // here, as 100 / 56 is 1. Below, the subtraction is reached only when offset is not past the
    // end.
    if (size != 0 && count > fileSize / size) {
        return false;
    }
    return offset <= fileSize && count * size <= fileSize - offset;
}

bool ReadAt(int fd, void* into, std::size_t bytes, std::uint64_t offset) {
    auto* out = static_cast<char*>(into);
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, out, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // pread may return fewer bytes than asked, hence the loop; zero means the file ended early
        // and counts as failure.
        if (got <= 0) {
            return false;
        }
        out += got;
        bytes -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

ModuleFile::ModuleFile(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        Refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    Check();
}

ModuleFile::~ModuleFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The path leads to the file already open, even if another has since taken its name. It holds only
// within this process and while this object lives.
std::string ModuleFile::LoadPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool ModuleFile::Refuse(QString why) {
    verdict_ = Verdict::Missing;
    reason_ = std::move(why);
    return false;
}

void ModuleFile::Check() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        Refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        Refuse(QStringLiteral("not a regular file"));
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    ElfW(Ehdr) header{};
    if (size < sizeof header || !ReadAt(fd_, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        Refuse(QStringLiteral("not an ELF file"));
        return;
    }
    const ElfW(Ehdr)& own = __ehdr_start;
    if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_type != ET_DYN || header.e_machine != own.e_machine ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_shentsize != sizeof(ElfW(Shdr))) {
        Refuse(QStringLiteral("not a shared object for this machine"));
        return;
    }
    const QString shorter = QStringLiteral("shorter than its headers say");
    if (!Within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size) ||
        !Within(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)), size) || header.e_shstrndx >= header.e_shnum) {
        Refuse(shorter);
        return;
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd_, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
        Refuse(shorter);
        return;
    }
    for (const ElfW(Phdr) & segment : segments) {
        if (!Within(segment.p_offset, segment.p_filesz, 1, size)) {
            Refuse(shorter);
            return;
        }
    }
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    if (!ReadAt(fd_, sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff)) {
        Refuse(shorter);
        return;
    }
    for (const ElfW(Shdr) & section : sections) {
        // A section without bits, such as .bss, takes no room in the file, so its size may exceed
        // what the file holds.
        if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, section.sh_size, 1, size)) {
            Refuse(shorter);
            return;
        }
    }
    const ElfW(Shdr)& names = sections[header.e_shstrndx];
    // One zero byte more than the section, so that a name running to its very end is still
    // terminated.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(fd_, nameTable.data(), names.sh_size, names.sh_offset)) {
        Refuse(shorter);
        return;
    }
    constexpr std::string_view kSection = VEDATOR_MODULE_TAG_SECTION;
    for (const ElfW(Shdr) & section : sections) {
        if (section.sh_name >= names.sh_size || nameTable.data() + section.sh_name != kSection) {
            continue;
        }
        // The first section with the right name settles it: an unsuitable one ends the search and
        // leads to the refusal below.
        if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > kLongestTag) {
            break;
        }
        std::vector<char> tag(section.sh_size);
        // The last byte must be zero, because the assignment below reads up to the first zero and
        // would otherwise run past the buffer.
        if (!ReadAt(fd_, tag.data(), tag.size(), section.sh_offset) || tag.back() != '\0') {
            break;
        }
        tag_ = tag.data();
        verdict_ = Verdict::Usable;
        return;
    }
    Refuse(QStringLiteral("not a module of this program"));
}
