// The note screen's printing, F6 or a click on "F6=Print": a small window with two choices.
// A (">- Print All") prints the note as the editor holds it, unsaved changes included; B
// (">- Print Buffer") prints a header and hands the rest to the editor, which prints the
// block it copied last when it reads the F10 placed for it. Print Buffer's header and the
// editor's printing are one job, ended once the editor hands F10 back (EndBufferPrint).
#pragma once

#include "datebook.h"
#include "editor_record.h"
#include "note_files.h"

#include <string>

namespace qb {

// The choice window, by key (A, B, Esc, either case) or a left click; "F6=Print" shows
// pressed meanwhile. `name` is the note's file name, `lines` its text; lines 1 to the editor
// record's LastLine are printed.
void NotePrintChoice(Datebook& db, const std::string& name, const NoteLines& lines);

// Once the printer is ready: three empty lines, "Note Posted: " and the name (an empty line
// in single-note mode), a separator, the note's lines 1 ... LastLine as stored (one key is
// read before each: Esc ends the listing, other keys are dropped), then a separator, the
// trailer line and an empty line, also after Esc. Never a page gap.
void PrintAll(Datebook& db, const std::string& name, const NoteLines& lines);

// Once the printer is ready: three empty lines and the "Note Posted: " line, the separator
// through PrinterWrite, then F10 alone in the keyboard buffer for the editor, whose block
// printing finishes the job. Returns whether F10 was placed: when the header did not reach
// the printer the job is ended, the not-ready window shown, and the editor is given nothing.
bool PrintBuffer(Datebook& db, const std::string& name);

// Called with each key the editor hands back. When it is F10 and a Print Buffer job is open,
// the editor has printed the block (or had none): the job ends, and when it did not all reach
// the printer the not-ready window is shown for a while and `action` becomes Redraw, so that
// the editor repaints over it.
void EndBufferPrint(Datebook& db, const std::string& key, EditAction& action);

} // namespace qb
