/*
 * Builds one object for each command that runs without a window and gives their ownership to the
 * caller.
 */
#include "app/HeadlessCommands.h"

#include "app/CompareCommand.h"
#include "app/ExportCommand.h"
#include "app/FindCommand.h"
#include "app/GradebookCommand.h"
#include "app/PupilCommand.h"

// Each call makes new objects, so Run must be called on the same object whose Read stored the
// arguments.
std::vector<std::unique_ptr<HeadlessCommand>> HeadlessCommands() {
    std::vector<std::unique_ptr<HeadlessCommand>> commands;
    // One line per command: commands.push_back(std::make_unique<...>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<GradebookCommand>());
    commands.push_back(std::make_unique<FindCommand>());
    commands.push_back(std::make_unique<PupilCommand>());
    commands.push_back(std::make_unique<CompareCommand>());
    return commands;
}
