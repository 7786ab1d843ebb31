// Start-up of the calendar program.
#include "startup.h"

#include "bios/key_texts.h"
#include "dos/text_file.h"
#include "main_loop.h"
#include "main_screen.h"
#include "note_dialogs.h"
#include "note_files.h"
#include "program_entry.h"
#include "support.h"
#include "windows.h"

#include <exception>
#include <new>
#include <utility>

namespace qb {

// Carries a run from its arguments to its exit status. The arguments become a blank-led tail,
// whose trimmed, upper-cased form picks the mode: text means one note, none means the calendar.
// The name is checked before StartUp resets the screen and mouse, so a refusal needs only the
// machine's messages. RunProgram then works on the state StartUp left in the Datebook.
std::string CommandTailOf(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& arg : args) {
        tail += ' ';
        tail += arg;
    }
    return tail;
}

std::string CommandLineText(const std::string& tail) {
    if (tail.find_first_not_of(' ') == std::string::npos) {
        return {};
    }
    return tail.front() == ' ' ? tail.substr(1) : tail;
}

void StartUp(Datebook& db, const std::string& commandTail) {
    Machine& pc = db.pc();
    db.cells = DayCells{};
    for (size_t k = 1; k <= kFunctionKeyEntries; ++k) {
        db.functionKeys[k] = keys::F(static_cast<int>(k));
    }

    db.fontNumber = ReadSuiteSettings(db.tk);
    db.notesPrefix.clear();

    pc.vga().Reset();
    MouseReset(db.tk);
    MousePointer(db.tk, -2, -2);
    LoadFont(db.tk, db.fontNumber);

    pc.commandTail = commandTail;
    db.commandLine = CommandLineText(commandTail);
    if (!db.commandLine.empty()) {
        db.singleNote = 1;
        db.selected = Date{};
        return;
    }
    db.singleNote = 0;
    const std::string today = pc.DateText(); // MM-DD-YYYY
    db.selected.month = static_cast<int16_t>(std::stoi(today.substr(0, 2)));
    db.selected.day = static_cast<int16_t>(std::stoi(today.substr(3, 2)));
    db.selected.year = static_cast<int16_t>(std::stoi(today.substr(6, 4)));
}

std::optional<std::string> SingleNoteRefusal(DosFiles& files,
                                             const std::vector<std::string>& args) {
    const std::string tail = CommandTailOf(args);
    const std::string name = CommandLineText(tail);
    if (name.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> why = NoteNameRefusal(files, name);
    if (!why) {
        return std::nullopt;
    }
    return "datebook: cannot edit " + name + ": " + *why;
}

int RunDatebook(Machine& pc, std::string dataDir, const std::vector<std::string>& args) {
    Datebook db(pc, std::move(dataDir));
    return RunDatebook(db, args);
}

namespace {

int RunProgram(Datebook& db, const std::vector<std::string>& args) {
    StartUp(db, CommandTailOf(args));
    if (db.singleNote != 0) {
        db.keyText = "D";
        DispatchCommand(db);
        return 0;
    }
    DrawMainScreen(db);
    ShowClock(db, db.clockText);
    MainLoop(db);
}

} // namespace

int RunDatebook(Datebook& db, const std::vector<std::string>& args) {
    if (const std::optional<std::string> refused = SingleNoteRefusal(db.pc().files(), args)) {
        db.pc().Warn(*refused);
        return kRefusedStatus;
    }
    // A user started from the desktop has no terminal: the window says why the program ends.
    try {
        // The order of the handlers matters: FatalError passes on unchanged, and bad_alloc must
        // come before its base std::exception, or its own text would never be shown.
        return RunProgram(db, args);
    } catch (const FatalError& error) {
        ShowFatalMessage(db, error.what());
        throw;
    } catch (const std::bad_alloc&) {
        ShowFatalMessage(db, kOutOfMemoryText);
        throw FatalError(kOutOfMemoryText);
    } catch (const std::exception& error) {
        ShowFatalMessage(db, error.what());
        throw FatalError(error.what());
    }
}

} // namespace qb
