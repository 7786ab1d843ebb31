// CALLOUT's entry: its options, which print and end (ParseCalloutOptions); else the machine
// settings, the console of the program that started it (the note screen's F7=Dial) or an SDL2
// window of its own, the suite's data folder beside the program, and the program. All of it
// runs through the suite's program entry.
#include "callout.h"
#include "callout_program.h"
#include "child/child_console_machine.h"
#include "child/console_link.h"
#include "desktop/sdl_desktop_machine.h"
#include "host/data_folder.h"
#include "host/host_restore.h"
#include "machine_settings.h"
#include "program_entry.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before the two options as well: their text into a pipe that has gone ends quietly.
    qb::IgnoreWriteSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qb::RunProgramEntry("callout", [&] {
        if (const qb::CalloutOptions options = qb::ParseCalloutOptions(args);
            options.action != qb::CalloutAction::Dial) {
            return qb::RunCalloutCommand(options, std::cout, std::cerr);
        }
        qb::MachineSettings settings = qb::LoadMachineSettings(std::cerr);
        std::unique_ptr<qb::Machine> pc;
        if (const auto console = qb::TakeParentConsole()) {
            pc = std::make_unique<qb::ChildConsoleMachine>(std::move(settings), *console);
        } else {
            pc = std::make_unique<qb::DesktopMachine>(
                std::move(settings),
                qb::WindowIdentity{.title = "Callout", .appId = "org.quillbook.Callout"});
        }
        qb::Callout co(*pc, qb::DataFolderFor(qb::ExecutablePath()));
        return qb::RunCallout(co, args);
    });
}
