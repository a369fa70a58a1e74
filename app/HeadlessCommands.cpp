#include "app/HeadlessCommands.h"

std::vector<std::unique_ptr<HeadlessCommand>> HeadlessCommands() {
    std::vector<std::unique_ptr<HeadlessCommand>> commands;
    // One line per command: commands.push_back(std::make_unique<...>());
    return commands;
}
