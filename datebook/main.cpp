// DATEBOOK on the desktop, the window program (datebook-window) that the datebook command
// starts once it has read its options: the machine settings, the SDL2 machine, the suite's
// data folder and the program on the note's name, run through the suite's program entry.
#include "desktop/sdl_desktop_machine.h"
#include "host/data_folder.h"
#include "machine_settings.h"
#include "program_entry.h"
#include "startup.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// "Datebook", or in single-note mode "NAME - Datebook" with the note's name as given.
std::string WindowTitle(const std::vector<std::string>& args) {
    std::string name;
    for (const std::string& arg : args) {
        name += (name.empty() ? "" : " ") + arg;
    }
    name.erase(0, name.find_first_not_of(' '));
    return name.empty() ? "Datebook" : name + " - Datebook";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qb::RunProgramEntry("datebook", [&] {
        // A name that can be no note is refused before the window opens.
        qb::DosFiles here;
        if (const auto refused = qb::SingleNoteRefusal(here, args)) {
            std::cerr << *refused << "\n";
            return qb::kRefusedStatus;
        }
        qb::DesktopMachine pc(qb::LoadMachineSettings(std::cerr),
                              {.title = WindowTitle(args), .appId = "org.quillbook.Datebook"});
        return qb::RunDatebook(pc, qb::DataFolderFor(qb::ExecutablePath()), args);
    });
}
