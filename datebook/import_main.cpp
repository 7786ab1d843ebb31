// The import program, datebook-import: what `datebook --import FILE.ics` runs in place of
// itself. It alone links libical (platform/calendar), so that the datebook command, the
// window and every other printing command start without loading it. It takes the datebook
// command's own words and reads them as the command does.
#include "calendar/calendar_file.h"
#include "command_line.h"
#include "host/host_io.h"
#include "ics_import.h"
#include "program_entry.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qb::RunProgramEntry("datebook", [&] {
        const qb::DatebookOptions options = qb::ParseDatebookOptions(args);
        if (options.action != qb::DatebookAction::Import) {
            // Any other command line is the datebook command's: said as it says it.
            return qb::RunTerminalCommand(options, std::cout, std::cerr, qb::kStandardOutputFd);
        }
        return qb::RunImportCommand(options, qb::ReadCalendar, std::cout, std::cerr,
                                    qb::kStandardOutputFd);
    });
}
