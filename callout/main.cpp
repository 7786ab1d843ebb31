// CALLOUT's entry: the machine settings; the console of the program that started it (the
// note screen's F7=Dial), or else an SDL2 window of its own; the suite's data folder beside
// the program; and the program, run through the suite's program entry.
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

namespace {

// The two options the dialer knows, and only as its first word: anything else, "--" first, is
// the number (callout -- --help dials "--HELP").
constexpr const char* kUsage =
    "Usage: callout [NUMBER | ?]\n"
    "       callout -- NUMBER\n"
    "       callout --help | --version\n"
    "Dials NUMBER through the Hayes modem of VMODEM.DAT, with the dial macros of DMACRO.DAT;\n"
    "without a number, or with \"?\", asks for one. See callout(1).\n";

} // namespace

int main(int argc, char** argv) {
    // Before the two options as well: their text into a pipe that has gone ends quietly.
    qb::IgnoreWriteSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << "callout (quillbook) " QUILLBOOK_VERSION "\n";
        return 0;
    }
    return qb::RunProgramEntry("callout", [&] {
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
