#pragma once

#include "pupils/ArchiveState.h"
#include "pupils/PersonTable.h"

#include <filesystem>

// Reads the test's file afresh (the subject's directory and the entry named in the test), filling in its
// signature, how far it was read and whose records it holds; people are numbered by the table. `listed` is the
// file's signature as the directory's listing took it a moment before: nothing, and the file is not opened.
void ReadTest(const std::filesystem::path& subjectDir, ArchiveTest& test, PersonTable& people,
              const std::optional<FileSignature>& listed);
