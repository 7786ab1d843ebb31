// The note screen's questions and its messages of its own: the Save Changes and Delete This
// Note dialogs (Yes or Esc, by key or by click), the window that says a note could not be
// saved or deleted and why, and the one that says the dialer could not be started. All draw over
// the editor's window; whoever opens the editor next repaints it.
#pragma once

#include "bios/key_texts.h"
#include "datebook.h"

#include <string>
#include <vector>

namespace qb {

// The answers of the dialogs: "Y" or the Esc character.
inline constexpr const char* kAnswerYes = "Y";
inline const std::string kAnswerEsc = keys::Esc;

// Both dialogs draw their window with its message, Yes and Esc up, show the pointer and wait
// for y, Y or Esc (other keys are dropped) or for a left click strictly inside Yes
// (330-370, 120-150) or the Esc area (371-411, 110-150). Then they hide the pointer, show
// the chosen button pressed and return the answer; nothing is erased.
std::string SaveChangesDialog(Datebook& db);
std::string DeleteNoteDialog(Datebook& db);

// How long the note screen's messages stay on screen, in clock ticks.
inline constexpr int16_t kNoteMessageTicks = 60;

// The red message window over the saving window with one line of text and, when there is
// one, the reason on a second line (ReasonLineText); it stays for kNoteMessageTicks, and the
// screen stays open after it.
void ShowNoteMessage(Datebook& db, const std::string& text, const std::string& reason = "");

// The most characters the reason line holds.
inline constexpr size_t kReasonChars = 48;

// A reason as the message window's second line shows it: whole when it fits, else cut to
// kReasonChars with "..." at its end, after a word where one ends late enough.
std::string ReasonLineText(const std::string& reason);

// The message lines, each naming the note: a name too long for the window shows its end.
// "Cannot Save NAME !!" (the note's name) when a save failed; "NAME Changed On Disk !!" (the
// name as the name field shows it) when another program changed the file since it was
// loaded; "Cannot Delete NAME !!" when the file cannot be deleted (it is read-only, or the
// trash refused it).
std::string SaveFailureText(const std::string& name);
std::string ChangedOnDiskText(const std::string& fieldName);
std::string DeleteRefusedText(const std::string& name);

// ShowNoteMessage with SaveFailureText and the save's reason.
void ShowSaveFailure(Datebook& db, const std::string& name, const std::string& reason = "");

// The window that tells why the program has to end, over whatever the screen shows: the
// text in lines that fit the window, until a key or kFatalMessageMicros. Drawn with the
// system character set, so that it shows also before any font was loaded.
inline constexpr int64_t kFatalMessageMicros = 10'000'000;
void ShowFatalMessage(Datebook& db, const std::string& text);

// "NAME: an interrupted save left the old text in PATH", for each copy of a note's old text
// that a save in place left when it was killed or lost its power: on stderr, and in a red
// window (the system character set, lines that fit it) for kNoteMessageTicks. No copy is
// removed.
std::string InterruptedSaveText(const std::string& name, const std::string& copy);
void TellOfInterruptedSaves(Datebook& db, const std::string& name,
                            const std::vector<std::string>& copies);

// What F7=Dial shows when the dialer is not there, or is there and cannot be started (the
// reason goes to stderr); it stays as long as a save failure does.
inline constexpr const char* kDialerMissingText = "Dialer CALLOUT not found";
inline constexpr const char* kDialerFailedText = "Dialer CALLOUT cannot start";
void ShowDialerMissing(Datebook& db, bool found);

} // namespace qb
