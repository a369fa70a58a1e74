#pragma once

#include <string>
#include <vector>

// Prints the lines, each followed by a line break, as one job with no document name on the printer that was
// the system's default at the first print of the run (found at the first print that finds one; later prints
// use it again). The text is Windows-1251, laid out as PageLayout.h describes in PrinterFont.h's font,
// starting at the top-left corner of the printable area.
//
// False when the job could not be started: no default printer, the printer cannot be reached or is
// stopped, or the spooler does not accept the job. True once the spooler has it; what the printer does
// after that is the spooler's business.
bool PrintLines(const std::vector<std::string>& lines);
