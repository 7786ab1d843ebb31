// The note screen's command bar: the blue strip across the top and its eight buttons, Esc and
// F1=Save to F7=Dial, left to right. The note screen draws it and shows a button pressed while
// its command runs; the note print choice shows F6=Print pressed while its window is open.
#pragma once

#include "datebook.h"

namespace qb {

// The buttons of the command bar, left to right.
enum class NoteButton { Esc, Save, Clear, Delete, Copy, Paste, Print, Dial };

// The strip with every button up.
void DrawCommandBar(Datebook& db);

// A command-bar button up, or pressed (light and dark exchanged, caption inverse).
void DrawNoteButton(Datebook& db, NoteButton button, bool pressed);

} // namespace qb
