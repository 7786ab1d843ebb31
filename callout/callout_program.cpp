// Start-up of the dialer.
#include "callout_program.h"

#include "dial.h"
#include "dos/text_file.h"
#include "number_entry.h"
#include "support.h"
#include "windows.h"

namespace qb {

namespace {

constexpr int kErrorStatus = 2;

constexpr const char* kUsage =
    "Usage: callout [--desktop] [NUMBER | ?]\n"
    "       callout [--desktop] -- NUMBER\n"
    "       callout -h | --help | -V | --version\n"
    "Dials NUMBER through the Hayes modem of VMODEM.DAT, with the dial macros of\n"
    "DMACRO.DAT; without a number, or with \"?\", asks for one. A number that starts\n"
    "with - is dialled after -- (callout -- -5). See callout(1).\n"
    "\n"
    "  --desktop  work in the notes folder, $QUILLBOOK_NOTES or\n"
    "             $XDG_DATA_HOME/quillbook/notes (~/.local/share/quillbook/notes), created\n"
    "             when missing, as datebook --desktop does\n";

} // namespace

CalloutOptions ParseCalloutOptions(const std::vector<std::string>& args) {
    CalloutOptions options;
    if (args.empty()) {
        return options;
    }
    const std::string& first = args.front();
    if (first == "-h" || first == "--help") {
        options.action = CalloutAction::Help;
    } else if (first == "-V" || first == "--version") {
        options.action = CalloutAction::Version;
    } else if (first.size() > 1 && first[0] == '-' && first != "--") {
        options.action = CalloutAction::Error;
        options.error = "unknown option " + first + "; use -- NUMBER to dial a number written so";
    }
    return options;
}

int RunCalloutCommand(const CalloutOptions& options, std::ostream& out, std::ostream& err) {
    switch (options.action) {
    case CalloutAction::Help:
        out << kUsage;
        break;
    case CalloutAction::Version:
        out << "callout (quillbook) " QUILLBOOK_VERSION "\n";
        break;
    case CalloutAction::Error:
        err << "callout: " << options.error << "\nTry 'callout --help'.\n";
        return kErrorStatus;
    case CalloutAction::Dial:
        return kErrorStatus;
    }
    out.flush();
    if (!out) {
        err << "callout: cannot write the output\n";
        return kErrorStatus;
    }
    return 0;
}

std::string CalloutCommandTail(const std::vector<std::string>& args) {
    std::string tail;
    for (size_t k = 0; k < args.size(); ++k) {
        if (k == 0 && args[k] == "--") {
            continue;
        }
        tail += ' ';
        tail += args[k];
    }
    return tail;
}

std::string CalloutCommandLine(const std::string& tail) {
    const size_t first = tail.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    std::string text = tail.substr(first);
    UpperCase(text);
    return text;
}

void StartUp(Callout& co, const std::string& commandTail) {
    Machine& pc = co.pc();
    co.fontNumber = ReadSuiteSettings(co.tk);
    co.dataPrefix.clear();
    // The dialer's style-4 captions draw nothing.
    co.tk.style4Captions = false;

    // The graphics mode is set without clearing display memory (as with bit 7 of the BIOS
    // mode number): a dialer started from the note screen draws its windows over it, and a
    // machine of its own starts black anyway.
    MouseReset(co.tk);
    MousePointer(co.tk, -2, -2);
    LoadFont(co.tk, co.fontNumber);

    pc.commandTail = commandTail;
    co.commandLine = CalloutCommandLine(commandTail);
}

int RunCallout(Callout& co, const std::vector<std::string>& args) {
    StartUp(co, CalloutCommandTail(args));
    if (co.commandLine.empty() || co.commandLine == "?") {
        NumberEntry(co);
    } else {
        std::string number = co.commandLine;
        Dial(co, number);
    }
    return 0;
}

} // namespace qb
