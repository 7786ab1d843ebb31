// The datebook command: reads the options, prints what the printing options ask for, becomes
// the import program for --import, and otherwise hands the note's name to the window program,
// which it becomes (exec). The window program alone links SDL and the import program alone
// libical, so that `datebook --agenda` starts and ends without loading either's libraries. Like the
// window program, it runs through the suite's program entry.
#include "command_line.h"
#include "host/data_folder.h"
#include "host/host_io.h"
#include "host/host_process.h"
#include "program_entry.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qb::RunProgramEntry("datebook", [&] {
        const qb::DatebookOptions options = qb::ParseDatebookOptions(args);
        if (options.action == qb::DatebookAction::Import) {
            // The import program reads the same words; only it loads libical.
            const std::string import = qb::SuiteProgramFor(qb::ExecutablePath(), "datebook-import");
            const qb::HostStatus status = qb::ReplaceProcess(import, args);
            std::cerr << "datebook: cannot start " << import << ": " << status.Reason() << "\n";
            return qb::kErrorStatus;
        }
        if (options.action != qb::DatebookAction::Window) {
            return qb::RunTerminalCommand(options, std::cout, std::cerr, qb::kStandardOutputFd);
        }
        if (options.desktop) {
            if (const auto error = qb::EnterNotesFolder()) {
                std::cerr << "datebook: " << *error << "\n";
                return 1;
            }
        }
        const std::string window = qb::SuiteProgramFor(qb::ExecutablePath(), "datebook-window");
        const qb::HostStatus status = qb::ReplaceProcess(window, options.noteWords);
        std::cerr << "datebook: cannot start " << window << ": " << status.Reason() << "\n";
        return 1;
    });
}
