#pragma once

#include "app/HeadlessCommand.h"

#include <memory>
#include <vector>

// Every command the program runs without a window, in the order --help lists their options.
std::vector<std::unique_ptr<HeadlessCommand>> HeadlessCommands();
