#pragma once

#include <sys/types.h>

// Where permission bits let nobody write, the entry is read-only and is not deleted, whoever asks, root
// included: a read-only file is what stops a removal, and a file server shows a file marked read-only
// with exactly these bits while it would let the deletion through.
inline bool IsReadOnly(mode_t mode) {
    return (mode & 0222) == 0;
}
