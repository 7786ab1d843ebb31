// CALLOUT's entry: with --desktop first, the notes folder entered as datebook --desktop
// enters it; then its options, which print and end (ParseCalloutOptions); else the machine
// settings, the console of the program that started it (the note screen's F7=Dial) or an SDL2
// window of its own, the suite's data folder beside the program, and the program. All of it
// but the notes folder runs through the suite's program entry.
#include "callout.h"
#include "callout_program.h"
#include "child/child_console_machine.h"
#include "child/console_link.h"
#include "desktop/sdl_desktop_machine.h"
#include "dial_files.h"
#include "host/data_folder.h"
#include "host/host_restore.h"
#include "host/user_folders.h"
#include "machine_settings.h"
#include "program_entry.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The dialer's files that the notes folder lacks and ~/quillbook-notes, where the dialer's
// set-up script once worked, still holds: said on stderr, as without them the dialer takes
// the default modem settings and no macros.
void WarnOfFilesLeftBehind(const std::string& notesFolder) {
    const std::optional<std::string> earlier = qb::EarlierDialerFolder();
    if (!earlier) {
        return;
    }
    const std::vector<std::string> left =
        qb::NamesOnlyIn(*earlier, {qb::kModemFile, qb::kMacroFile, qb::kLastNumberFile});
    if (left.empty()) {
        return;
    }
    std::string names;
    for (const std::string& name : left) {
        names += (names.empty() ? "" : ", ") + name;
    }
    std::cerr << "callout: " << *earlier << " holds " << names << ", which the notes folder "
              << notesFolder << " does not; the dialer reads only the notes folder's (move "
              << (left.size() == 1 ? "it" : "them") << " there to keep using "
              << (left.size() == 1 ? "it" : "them") << ")\n";
}

// Enters the notes folder; the reason when it cannot.
std::optional<std::string> EnterNotesFolder() {
    const std::optional<std::string> folder = qb::NotesFolder();
    if (!folder) {
        return "no notes folder: neither QUILLBOOK_NOTES nor HOME is set";
    }
    if (const qb::HostStatus entered = qb::EnterFolder(*folder); !entered.ok()) {
        return "cannot enter the notes folder " + *folder + ": " + entered.Reason();
    }
    WarnOfFilesLeftBehind(*folder);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // Before the options as well: their text into a pipe that has gone ends quietly.
    qb::IgnoreWriteSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--desktop") {
        args.erase(args.begin());
        if (const std::optional<std::string> error = EnterNotesFolder()) {
            std::cerr << "callout: " << *error << "\n";
            return 1;
        }
    }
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
