// Start-up of the dialer.
#include "callout_program.h"

#include "dial.h"
#include "dos/text_file.h"
#include "number_entry.h"
#include "support.h"
#include "windows.h"

namespace qb {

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
