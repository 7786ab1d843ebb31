// Printing from the note screen: the choice between printing the whole note as it is being
// edited and printing the block copied last (F6=Print).
#pragma once

#include "datebook.h"
#include "note_files.h"

#include <string>

namespace qb {

// The print choice of the note screen for the note `name` whose lines are being edited
// (lines 1 ... the editor record's LastLine). Draws and raises the F6=Print button itself and
// returns to the note screen, which opens its editor again.
//
// Not built yet: it returns at once without drawing or printing, so F6 leaves the note
// screen as it was.
void NotePrintChoice(Datebook& db, const std::string& name, const NoteLines& lines);

} // namespace qb
