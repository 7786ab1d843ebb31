// The calendar's main loop: each pass redraws the month grid of the selected date, then polls
// the clock, the keyboard and the mouse until one command is pending, and carries it out.
// Navigation (year, month and day steps) and the note commands D, M and Y are handled here;
// every other command goes to MainCommand, which prints, erases or ends the program.
#pragma once

#include "datebook.h"

#include <cstdint>
#include <string>

namespace qb {

// The passes of the main loop. Never returns: the program ends through ExitProgram
// (main_screen.h).
[[noreturn]] void MainLoop(Datebook& db);

// The wait of one pass: polls until db.keyText holds a command. The clock is redrawn whenever
// its text changes; keys are read without waiting and upper-cased in every byte (so Alt+F1,
// F4, F6 and F9 read as the arrows Up, Left, Right and Down). A left click strictly inside an
// option button or a day cell overrides a key of the same round; a button held down repeats
// its command at a held key's pace (see HeldClick). A round that finds nothing rests for a
// few milliseconds before the next, so that waiting costs next to no processor time.
void WaitForCommand(Datebook& db);

// The key of the option button strictly inside whose bounds (x, y) lies, "" when none.
std::string OptionKeyAt(int16_t x, int16_t y);

// Carries out db.keyText: a navigation step with its button shown pressed, a note command,
// or MainCommand for anything else.
void DispatchCommand(Datebook& db);

// The note file that "D", "M" or "Y" opens: the command-line file in single-note mode,
// otherwise the daily, monthly or yearly note of the selected date.
std::string NoteFileForCommand(const Datebook& db, const std::string& key);

// "P" prints, "E" erases, Esc ends the program (ExitProgram with mode 1); any other command
// does nothing.
void MainCommand(Datebook& db, const std::string& command);

} // namespace qb
