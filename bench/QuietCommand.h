#pragma once

#include <string>
#include <vector>

enum class CommandErrors { Shown, Dropped };

// Runs a program found on PATH with its standard output thrown away; true when it exited with status 0.
bool RunQuietly(const std::vector<std::string>& argv, CommandErrors errors);
