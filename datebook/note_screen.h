// The note screen: one note shown in the full-screen note editor under a command bar (save,
// clear, delete, copy, paste, print, dial). The main loop opens it for "D", "M" and "Y"; in
// single-note mode start-up opens it on the file named on the command line.
#pragma once

#include "datebook.h"

#include <string>

namespace qb {

// Opens the note screen on the note file `name` and returns when the screen closes. In normal
// mode the screen has then redrawn the main screen and the caller's loop goes on with its next
// pass; in single-note mode the caller ends the program.
void OpenNoteScreen(Datebook& db, const std::string& name);

} // namespace qb
