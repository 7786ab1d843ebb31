// The note screen: one note shown in the full-screen note editor under a command bar (Esc,
// save, clear, delete, copy, paste, print, dial) with the note's name beside it. The main
// loop opens it for "D", "M" and "Y"; in single-note mode start-up opens it on the file named
// on the command line.
//
// The screen owns the note's line list while it is open; the editor's record and memory are
// the program's (Datebook). The editor is called one key at a time and hands every key back
// before acting on it, so the screen takes its command keys (Esc, F1-F8) first; it talks to the
// editor through the record (PasteRequest, Changed, LastLine), through CopyText, and by
// placing a key in the keyboard buffer for the editor's next read (F9 for copy, F8 for dial,
// F10 for Print Buffer). A click on a command-bar button comes back from the editor as that
// button's key.
#pragma once

#include "datebook.h"
#include "note_files.h"

#include <string>

namespace qb {

// Opens the note screen on the note file `name` and returns when the screen closes. In normal
// mode the screen has then redrawn the main screen and the caller's loop goes on with its next
// pass; in single-note mode the caller ends the program.
//
// When the program has to end while the note has unsaved changes (a signal, a fatal error,
// the display gone), the text is first kept in a rescue copy (WriteRescueCopy: NAME.save
// beside the note), and the standard error says where; the note itself is not touched.
//
// When saves of the note in place were interrupted (killed, or the power lost) and left
// copies of its old text, the screen first says where they are (TellOfInterruptedSaves).
void OpenNoteScreen(Datebook& db, const std::string& name);

// The screen's cycle on a drawn command bar: opens the editor on `lines`, passes it keys until
// it hands back a command key, carries the command out, and starts again with the editor
// opened anew until a command closes the screen (F1, F3 answered Yes, Esc). A save that fails,
// a file changed on disk since it was loaded, and a file that cannot be deleted each show their
// message and keep the screen open with the text and Changed as they were.
void NoteScreen(Datebook& db, NoteFile& note, NoteLines& lines);

// Writes the rescue copy of the note's text (what a save would write) and tells where, on the
// machine's messages and in db.rescueMessage.
void RescueNote(Datebook& db, const NoteFile& note, const NoteLines& lines);

// The text the name field shows: the first 8 characters of the command line in single-note
// mode, otherwise the note file name without its extension (JAN593 for JAN593.NOT).
std::string NoteFieldText(const Datebook& db, const std::string& name);

} // namespace qb
