// Rectangular blocks: the marking made with Shift and the movement keys (or by dragging the
// mouse), the copy buffer, cut, paste and the printing of the copy buffer. This runs on each
// key right after it was read, before the key is handed back, and may replace the key; the
// outline around a marking is drawn by the status update.
//
// The copy buffer and CopyText belong to the editor's state and live until the program ends,
// so a block copied in one note can be pasted into the next. The record's block fields
// (BlockTop ... BlockValid) describe the last block the user asked to copy.
#pragma once

#include "edit_text.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

// The closing lines of a printed copy buffer: a rule of hyphens, then this line.
inline constexpr int kPrintRuleLength = 75;
inline constexpr char kBufferPrintClosingLine[] =
    "quillbook OPAL v5.0.0    Calendar/Notepad Print Utility";

// A rectangle of lines top ... bottom and columns left ... right.
struct BlockRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// The rectangle between the marking's anchor and the cursor. The cursor's own column is left
// out when it stands right of the anchor, so the rectangle is always one column wide at least.
BlockRect MarkedRect(const EditorRecord& r, const MarkingState& m);

// The cursor and the view now become the anchor of a marking.
void SetMarkingAnchor(EditText& t);
// A marking starts from the anchor set: in progress, Highlight -1, valid from its first
// outline on.
void StartMarking(EditText& t);

// The block keys of a key just read, with the scan code it was read with and the Shift state
// as it is now. Digits and "." count as keypad keys only with a keypad scan code: the main
// block's (which some layouts type with Shift) and keys placed in the buffer (scan code 0) are
// typed.
// - Shift with a keypad digit (1-4, 6-9) reads as its cursor key; Shift with a movement key
//   starts a marking (the movement itself is the key's, processed as usual);
// - Ctrl+Y copies the cursor line (the key then deletes it);
// - while a marking is in progress any other key but Esc, F1, the mouse code and no key
//   copies the marked block and ends the marking: Del and Shift+keypad "." then cut it (the
//   key becomes the handled code), F4=Copy (F4 read, or the F9 the note screen places for a
//   click on it) also puts it on the desktop clipboard; Esc ends the marking without a copy
//   (the handled code);
// - with no marking, F10 prints the copy buffer (F10 is handed back), and Shift+Ins,
//   Shift+keypad "0" or PasteRequest paste it at the cursor (the handled code).
// The record's CutRequest cuts the marked block whatever the key. A PasteRequest that finds a
// marking in progress (whatever the key) copies it first, as F5 typed does, and is then carried
// out, so that a request never waits for a later key.
void PreprocessBlockKeys(EditText& t, std::string& key, uint8_t scanCode);

// The text cells an outline goes around, in screen rows and columns.
struct OutlineCells {
    int16_t firstRow = 0;
    int16_t firstColumn = 0;
    int16_t lastRow = 0;
    int16_t lastColumn = 0;
};

// For the status update after a key was processed while a marking is in progress: the part of
// the marked rectangle that lies in the view, when the marking is valid and some of it lies
// in the view. A marking's first outline makes it valid.
std::optional<OutlineCells> MarkingOutline(EditText& t);

} // namespace qb
