// Where the calendar program begins: the settings files with their defaults, the graphics
// screen, the mouse and the font, the command line, and the choice between the calendar
// (normal mode) and editing the one file the command line names (single-note mode).
#pragma once

#include "datebook.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

// The command tail as DOS hands it over: empty without arguments, otherwise a blank followed
// by the arguments joined by blanks.
std::string CommandTailOf(const std::vector<std::string>& args);

// The command-line text of a tail, the note's name of single-note mode: the name as given,
// that is the tail after the blank that parts it from the program's name, leading and
// trailing blanks, case and backslashes as they are. A tail of blanks gives "" (the calendar).
// The name leads to its file as DosFiles::LookUpGivenName finds it: the exact spelling first,
// and only when nothing has it, the DOS reading (from the first byte that is not a blank,
// a-z as A-Z, a backslash between folders).
std::string CommandLineText(const std::string& tail);

// Everything before the first command: the tables, the settings files (COLORMOD.DAT's first
// item as the colour mode, default "1"; FONTTYPE.DAT's first item as the font number,
// default 1), the graphics screen, the mouse, the font, the command line and the mode. In
// normal mode the selected date becomes today's; in single-note mode it stays 0, 0, 0. A
// settings file that is present but holds no item, or a font that cannot be loaded, ends the
// program (FatalError).
void StartUp(Datebook& db, const std::string& commandTail);

// The exit status of a run refused before it began: the command line names no note.
inline constexpr int kRefusedStatus = 2;

// When the arguments name a file that cannot be edited as a note (NoteNameRefusal), the
// message that says which and why; nullopt when they name none or one that can.
std::optional<std::string> SingleNoteRefusal(DosFiles& files, const std::vector<std::string>& args);

// The whole program on a machine, with the suite's data folder: start-up, then the note screen on
// the command-line file (single-note mode, returning 0 when it closes) or the main screen and the
// main loop, which end the program through ProgramExit.
//
// A command line that names no note is refused before anything is drawn: the machine's
// messages say why, and the run returns kRefusedStatus. A fatal error (FatalError, or any
// other exception such as running out of memory) is shown in a window until a key or ten
// seconds have passed, then passed on as a FatalError for the program's entry to report.
int RunDatebook(Machine& pc, std::string dataDir, const std::vector<std::string>& args);
// The same with the program's state owned by the caller, which can look at it afterwards.
int RunDatebook(Datebook& db, const std::vector<std::string>& args);

} // namespace qb
