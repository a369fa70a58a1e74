#include "live/ChangeNotice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

// File systems whose files change on other machines. FUSE counts among them: it is how a desktop reaches a
// share (smbnetfs, gvfs), and a local FUSE file system only costs asking every few seconds.
// Compared as 32 bits: the magic numbers are, whatever the width of f_type.
constexpr std::array<std::uint32_t, 11> kRemote = {
    NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC,  CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC,
    FUSE_SUPER_MAGIC, CODA_SUPER_MAGIC, AFS_SUPER_MAGIC,  CEPH_SUPER_MAGIC,
    0x6B414653, // kAFS
    0x01021997, // 9P
    0x0BD00BD0, // Lustre
};

} // namespace

bool KernelSeesChanges(const std::filesystem::path& directory) {
    std::filesystem::path at = directory;
    struct statfs info {};
    while (::statfs(at.c_str(), &info) != 0) {
        if (!at.has_relative_path()) {
            return true;
        }
        at = at.parent_path();
    }
    return std::find(kRemote.begin(), kRemote.end(), static_cast<std::uint32_t>(info.f_type)) == kRemote.end();
}
