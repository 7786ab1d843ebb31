// DATEBOOK on the desktop, the window program (datebook-window) that the datebook command
// starts once it has read its options: the machine settings, the SDL2 machine, the suite's
// data folder, the program on the note's name, and the one place where the ways the program
// ends are caught.
#include "desktop/sdl_desktop_machine.h"
#include "host/data_folder.h"
#include "host/host_restore.h"
#include "host/program_end.h"
#include "machine_settings.h"
#include "startup.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A write past the host's file-size limit then fails like a full disk, which saving a note
    // reports, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = 0;
    try {
        // A name that can be no note is refused before the window opens.
        qb::DosFiles here;
        if (const auto refused = qb::SingleNoteRefusal(here, args)) {
            std::cerr << *refused << "\n";
            return qb::kRefusedStatus;
        }
        qb::DesktopMachine pc(qb::LoadMachineSettings(std::cerr));
        status = qb::RunDatebook(pc, qb::DataFolderFor(qb::ExecutablePath()), args);
    } catch (const qb::ProgramExit& exit) {
        status = exit.status;
    } catch (const qb::FatalError& error) {
        std::cerr << "datebook: " << error.what() << "\n";
        status = 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "datebook: " << qb::kOutOfMemoryText << "\n";
        status = 1;
    } catch (const std::exception& error) {
        std::cerr << "datebook: " << error.what() << "\n";
        status = 1;
    } catch (...) {
        std::cerr << "datebook: ended by an unexpected error\n";
        status = 1;
    }
    // Stopped by a signal: every device has been put back; end by that signal.
    qb::HostRestore::EndBySignalIfAsked();
    return status;
}
