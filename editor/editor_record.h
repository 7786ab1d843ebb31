// The note editor's call interface: the record through which its caller and the editor share
// the window, the cursor, the last block and the results; the note window that the note
// screen gives it; the action of each call; and the key values that the editor itself may
// leave in the key string.
//
// The record is owned by the caller and lives as long as the caller wants the cursor, the
// view, the typing mode and the block fields to carry over from one note to the next.
#pragma once

#include "bios/bios_keys.h"

#include <cstdint>
#include <string>

namespace qb {

// Thirty signed 16-bit fields, in this order. The comment of each says who gives the value.
struct EditorRecord {
    int16_t Rows = 0;         // caller: text rows in the window
    int16_t Columns = 0;      // caller: window width in text columns
    int16_t WrapColumn = 0;   // caller: right margin, 0 = wrap off; clamped to 10-255 on redraw
    int16_t TabWidth = 0;     // caller: distance between tab stops; raised to 1 on Open
    int16_t Reserved1 = 0;    // not read
    int16_t Framed = 0;       // caller: non-zero draws frame, ruler, scroll bars and status
    int16_t LeftColumn = 0;   // editor: screen column of the first text column (2 on Open)
    int16_t FirstColumn = 0;  // editor: first text column shown
    int16_t CursorColumn = 0; // editor: cursor column in its line, 1-based
    int16_t TopRow = 0;       // editor: screen row of the first text row (4 on Open)
    int16_t FirstLine = 0;    // editor: first line shown
    int16_t CursorLine = 0;   // editor: cursor line, index into the line array (1 ... N)
    int16_t BlockTop = 0;     // editor: first line of the last copied block, 0 = none
    int16_t BlockLeft = 0;    // editor: first column of that block
    int16_t BlockBottom = 0;  // editor: last line of that block
    int16_t BlockRight = 0;   // editor: last column of that block
    int16_t BlockValid = 0;   // editor: -1 when that block is a proper rectangle
    int16_t Highlight = 0;    // editor: -1 while a marking outline may be on screen
    int16_t CutRequest = 0;   // caller: non-zero asks for the marked block to be cut
    int16_t PasteRequest = 0; // caller: non-zero asks for the copy buffer to be pasted
    int16_t BufferFull = 0;   // editor: -1 once the copy buffer holds a block
    int16_t Reserved2 = 0;    // not used
    int16_t MousePresses = 0; // editor: left-button presses counted since the last read
    int16_t MouseRow = 0;     // editor: text row under the pointer
    int16_t MouseColumn = 0;  // editor: text column under the pointer
    int16_t KeyNotUsed = 0;   // editor: -1 when the key just processed was no editor command
    int16_t InsertMode = 0;   // both: -1 insert, 1 overwrite, 0 not chosen yet (insert)
    int16_t Changed = 0;      // editor sets -1 on a change; the caller resets it after saving
    int16_t LastLine = 0;     // editor: index of the last non-empty line
    int16_t Status = 0;       // editor: 0 normal, 1 memory was low, 2 the text is full
};
static_assert(sizeof(EditorRecord) == 30 * sizeof(int16_t), "thirty 16-bit fields, no padding");

// The note window: the first six fields as the note screen sets them each time it opens a
// note: 25 rows of 78 columns, the right margin at column 77, a tab stop every 4 columns,
// Reserved1 7, framed. The other fields keep their values, so the cursor, the view, the typing
// mode and the block carry over from one note to the next.
inline void SetNoteWindow(EditorRecord& record) {
    record.Rows = 25;
    record.Columns = 78;
    record.WrapColumn = 77;
    record.TabWidth = 4;
    record.Reserved1 = 7;
    record.Framed = 1;
}

// A fresh record for the note window: every field but those six is 0.
inline EditorRecord NoteWindowRecord() {
    EditorRecord record{};
    SetNoteWindow(record);
    return record;
}

// The kind of an EditNote call; the editor rewrites it (see EditNote).
enum class EditAction : int16_t {
    Modal = 0,            // a whole editing run until Esc
    Open = 1,             // initialise, reflow, draw the window
    Redraw = 2,           // reflow all lines and draw the window again
    Step = 3,             // process one key and hand back the next one
    RedrawFromCursor = 4, // as Redraw, reflowing only from the cursor line
    Release = 5,          // give back the ruler and the line display buffer
};

// Key values that the editor leaves in the key string: extended keys with scan codes of its own.
// None of them is a command of the editor or of the note screen, so both pass them by (and pass
// by alike Alt+Esc and Ctrl+2, which read as the first two).
namespace editor_scan {
inline constexpr uint8_t Handled = 1;      // a block command was consumed
inline constexpr uint8_t Mouse = 3;        // a mouse action was consumed
inline constexpr uint8_t MarkingClick = 4; // text clicked while marking
} // namespace editor_scan
inline const std::string kHandledKey = ExtendedKey(editor_scan::Handled);
inline const std::string kMouseKey = ExtendedKey(editor_scan::Mouse);
inline const std::string kMarkingClickKey = ExtendedKey(editor_scan::MarkingClick);

} // namespace qb
