// The note screen's questions and its messages of its own: the Save Changes and Delete This
// Note dialogs (Yes or Esc, by key or by click), the window that says a note could not be
// saved and the one that says the dialer could not be started. All draw over the editor's window;
// whoever opens the editor next repaints it.
#pragma once

#include "bios_keys.h"
#include "datebook.h"

#include <string>

namespace qb {

// The answers of the dialogs: "Y" or the Esc character.
inline constexpr const char* kAnswerYes = "Y";
inline const std::string kAnswerEsc = CharacterKey(control::Esc);

// Both dialogs draw their window with its message, Yes and Esc up, show the pointer and wait
// for y, Y or Esc (other keys are dropped) or for a left click strictly inside Yes
// (330-370, 120-150) or the Esc area (371-411, 110-150). Then they hide the pointer, show
// the chosen button pressed and return the answer; nothing is erased.
std::string SaveChangesDialog(Datebook& db);
std::string DeleteNoteDialog(Datebook& db);

// How long the failure of a save stays on screen, in clock ticks.
inline constexpr int16_t kSaveFailureTicks = 60;

// The red message window over the saving window, naming the note that was not saved; it
// stays for kSaveFailureTicks. A name too long for the window shows its end.
void ShowSaveFailure(Datebook& db, const std::string& name);

// The message line ShowSaveFailure draws for the note `name`.
std::string SaveFailureText(const std::string& name);

// What F7=Dial shows when the dialer cannot be started (the reason goes to stderr); it stays
// as long as a save failure does.
inline constexpr const char* kDialerMissingText = "Dialer CALLOUT not found";
void ShowDialerMissing(Datebook& db);

} // namespace qb
