#pragma once

// The named temporary files being written at this moment, so that a signal handler can remove them before the
// program ends (a file without a name needs no such care). A file is listed, by its absolute path, before it is
// made and until it is gone or renamed; so is a folder of temporary files.
namespace named_temporaries {

// False when the list is full or the path too long (no file should then be made).
bool Add(const char* path);
// A folder, removed with the files it holds.
bool AddFolder(const char* path);
void Remove(const char* path);

// Removes the files in the folder (not its subfolders), then the folder. Safe inside a signal handler.
void RemoveFolderAndItsFiles(const char* path);

// Closes every descriptor but the standard ones (a share refuses to remove a file that is open) and removes every
// file listed: only for a program that ends at once. Safe inside a signal handler.
void RemoveAllAndCloseFiles();

} // namespace named_temporaries
