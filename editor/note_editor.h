// The note editor, EditNote: a line editor with word wrap, ruler, scroll bars, rectangular
// blocks and the mouse that edits an array of text lines inside a framed window, called one
// key at a time.
//
// Call protocol. The caller owns the line array (indices 0 ... N; lines 1 ... N are edited,
// element 0 is never touched), the key text, the action and the record; the program owns the
// EditorState, which must outlive every call. A Step processes the key passed in, updates the
// screen, reads the next key without waiting and hands it back unprocessed, so the caller sees
// every key one call before the editor acts on it and can take its own command keys. A key the
// caller does not take comes back in the next call; one that is no editor command leaves
// KeyNotUsed = -1 and changes nothing.
//
// Right after the key is read the editor reads the mouse, which may replace the key, and then
// handles the marking and block keys (copy, cut, paste, printing the copy buffer), which may
// replace it too. A click on a button of the note screen's command bar returns that button's
// key at once, as it is: no block keys, the cursor bar left drawn, InsertMode not written back.
//
// The cursor bar is drawn at the start of each cycle and erased before each return; the key
// read in between polls the machine, which is when the desktop presents a frame, so the
// presented frames show the cursor.
//
// The editor remembers what each cell of its window shows and repaints only cells that must
// change, so a caller that draws over the window between calls (a dialog, a message window,
// another program) must call Open or Redraw next, which draw the whole window again.
#pragma once

#include "editor_record.h"
#include "editor_state.h"
#include "toolkit.h"

#include <string>
#include <vector>

namespace qb {

// By action (rewritten on return):
//  Modal: as Open, then processes keys, waiting for each, until Esc; releases; action Modal.
//  Open: initialises the record and state, reflows all lines, draws the window, processes the
//        key passed in; returns key "" and action Step.
//  Redraw: takes N and LastLine again, reflows all lines, draws the window; as Open after.
//  Step: processes the key, updates the screen, returns the next key read; action Step.
//  RedrawFromCursor: as Redraw, reflowing only from the cursor line.
//  Release: gives back the ruler and the line display buffer at once; action Open, which must
//           be the next call. The copy buffer and CopyText stay.
// A command-bar click returns with action Step (Modal in a modal run, which is then not
// released). An array with fewer than two elements is first grown to two (line 0 and line 1).
void EditNote(Toolkit& tk, EditorState& state, std::vector<std::string>& lines, std::string& key,
              EditAction& action, EditorRecord& record);

} // namespace qb
