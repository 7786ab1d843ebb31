// CALLOUT on the desktop: the machine settings, the SDL2 machine, the suite's data folder
// beside the program, the program, and the one place where the ways the program ends are
// caught.
#include "callout.h"
#include "data_folder.h"
#include "host_restore.h"
#include "machine_settings.h"
#include "program_end.h"
#include "sdl_desktop_machine.h"
#include "callout_program.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = 0;
    try {
        qb::DesktopMachine pc(qb::LoadMachineSettings(std::cerr));
        qb::Callout co(pc, qb::DataFolderFor(qb::ExecutablePath()));
        status = qb::RunCallout(co, args);
    } catch (const qb::ProgramExit& exit) {
        status = exit.status;
    } catch (const qb::FatalError& error) {
        std::cerr << "callout: " << error.what() << "\n";
        status = 1;
    }
    qb::HostRestore::EndBySignalIfAsked();
    return status;
}
