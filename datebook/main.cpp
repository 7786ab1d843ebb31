// DATEBOOK on the desktop: the command line's printing commands (which need no window), the
// notes folder of --desktop, the machine settings, the SDL2 machine, the suite's data folder
// beside the program, the program, and the one place where the ways the program ends are
// caught.
#include "command_line.h"
#include "data_folder.h"
#include "host_restore.h"
#include "machine_settings.h"
#include "program_end.h"
#include "sdl_desktop_machine.h"
#include "startup.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A write past the host's file-size limit then fails like a full disk, which saving a note
    // reports, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const qb::DatebookOptions options =
        qb::ParseDatebookOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.action != qb::DatebookAction::Window) {
        return qb::RunTerminalCommand(options, std::cout, std::cerr);
    }
    int status = 0;
    try {
        if (options.desktop) {
            if (const auto error = qb::EnterNotesFolder()) {
                throw qb::FatalError(*error);
            }
        }
        qb::DesktopMachine pc(qb::LoadMachineSettings(std::cerr));
        status = qb::RunDatebook(pc, qb::DataFolderFor(qb::ExecutablePath()), options.noteWords);
    } catch (const qb::ProgramExit& exit) {
        status = exit.status;
    } catch (const qb::FatalError& error) {
        std::cerr << "datebook: " << error.what() << "\n";
        status = 1;
    }
    // Stopped by a signal: every device has been put back; end by that signal.
    qb::HostRestore::EndBySignalIfAsked();
    return status;
}
