#pragma once

#include <filesystem>
#include <functional>

// Lets a test stand in for the file system where it will not cooperate: a refusal that root never
// meets, or another program changing the tree between two steps. Unset in the program.
namespace delete_dir_seam {

enum class Step { Descend, Unlink, RemoveDir };

// Called before each step on `entry` (the path given to DeleteDir, extended by the names walked);
// returning false makes the step fail as a refusal of the file system would.
extern std::function<bool(Step step, const std::filesystem::path& entry)> beforeStep;

} // namespace delete_dir_seam
