#pragma once

// The named temporary files being written at this moment, so that a signal handler can remove them before the
// program ends (a file without a name needs no such care). A name is listed before its file is made and until it
// is gone or renamed.
namespace named_temporaries {

// Lists the name `name` of the folder `dirFd` is open on, which stays open while it is listed; false when the
// list is full (no file should then be made).
bool Add(int dirFd, const char* name);
void Remove(int dirFd, const char* name);

// Unlinks every name listed; safe inside a signal handler.
void UnlinkAll();

} // namespace named_temporaries
