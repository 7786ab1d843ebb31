// The text the note editor works on: the line array with the record and state fields that the
// line operations read and move, the operations that insert and delete whole lines, and the
// seam (EditorIo) through which the editing rules reach the screen, the keyboard buffer and
// the clock. The rules themselves (keys, word wrap, view) never draw directly; the real editor
// forwards the seam to the display and the machine, tests to a recorder.
//
// The line array has indices 0 ... N; the editor reads and writes elements 1 ... N only.
#pragma once

#include "editor_record.h"
#include "editor_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// What the editing rules need from the world outside the text.
class EditorIo {
public:
    virtual ~EditorIo() = default;

    // A bar of 78 blanks at column 2 of the cursor's screen row, black on the background
    // colour: light grey (7) when a line is inserted, red (4) when one is deleted.
    virtual void FlashCursorRow(int16_t background) = 0;
    virtual void EraseCursorBar() = 0;
    // Repaints the text rows now.
    virtual void RepaintWindow() = 0;
    virtual void RepaintCursorLine() = 0;
    // Writes characters in colour 7 on black from the cursor's cell on.
    virtual void WriteAtCursor(const std::string& text) = 0;

    // The key waiting in the BIOS buffer, as KeyPeek reports it (0 none, the character code,
    // or minus the scan code), and taking that key out of the buffer.
    virtual int16_t KeyPeek() = 0;
    virtual void DropKey() = 0;
    virtual void FlushKeys() = 0;
    virtual void PauseTicks(int16_t ticks) = 0;
    virtual void Bell() = 0;

    // Bytes the program may hold in texts in all (the string space budget), and in large
    // buffers such as the copy buffer (the far memory budget).
    virtual int32_t TextBudgetBytes() = 0;
    virtual int32_t LargeBufferBudgetBytes() = 0;

    // The services of the marking, the copy buffer and the mouse. Each has a default for a
    // PC without them: no Shift key, no key waiting, no printer, an empty clipboard, no
    // mouse, a clock standing at midnight.

    // Whether either Shift key is held now.
    virtual bool ShiftDown() { return false; }
    // A key read without waiting: "" when none.
    virtual std::string ReadKey() { return {}; }
    // One line to the first parallel printer, ended by CR LF.
    virtual void PrintLine(const std::string& /*text*/) {}
    // The desktop clipboard as UTF-8 text, and putting UTF-8 text on it.
    virtual std::string ClipboardText() { return {}; }
    virtual void SetClipboardText(const std::string& /*utf8*/) {}
    // The ruler drawn again from the shown ruler text (the margin mark moved).
    virtual void RedrawRuler() {}

    // The left button as the mouse driver's press information gives it: the buttons down now,
    // the presses counted since the last call and where the last one was (pixels).
    struct MousePress {
        int16_t buttons = 0;
        int16_t presses = 0;
        int16_t x = 0;
        int16_t y = 0;
    };
    virtual MousePress MousePressInfo() { return {}; }
    // The pointer's position (pixels) and the buttons down now.
    virtual void MouseState(int16_t& x, int16_t& y, int16_t& buttons) { x = y = buttons = 0; }
    // The wheel's notches since the last call (positive: towards the user).
    virtual int16_t MouseWheel() { return 0; }
    // The clock in seconds since midnight.
    virtual float ClockSeconds() { return 0; }
};

struct EditText {
    std::vector<std::string>& lines;
    EditorRecord& record;
    EditorState& state;
    EditorIo& io;

    int16_t N() const { return state.lastIndex; }
    bool WrapOn() const { return record.WrapColumn != 0; }
    bool InsertMode() const { return state.typingMode != 1; }
    std::string& Line(int16_t k) { return lines[static_cast<size_t>(k)]; }
    const std::string& Line(int16_t k) const { return lines[static_cast<size_t>(k)]; }
    // Lengths are 32-bit: a line of a full text may grow past what 16 bits hold.
    int Length(int16_t k) const { return static_cast<int>(Line(k).size()); }
    std::string& CursorText() { return Line(record.CursorLine); }
};

// The two memory figures are budgets: the machine gives the bytes the program may use for
// texts and for large buffers, and the editor subtracts what it holds. They stand for the
// string space and the far heap of the program; the thresholds below and the reactions to
// them are what bind.

// Free string space below which a one-byte key sounds the bell and sets Status 1, and which a
// paste must leave free.
inline constexpr int32_t kLowStringSpaceBytes = 1280;
// Far memory a copy must leave free beyond the block, and the largest block.
inline constexpr int32_t kCopyReserveBytes = 50000;
inline constexpr int32_t kMaxBlockBytes = 65536;

// The free string space: the text budget minus what the editor's texts hold now (the line
// array, the two ruler texts and CopyText).
int32_t FreeStringSpace(const EditText& t);

// The free far memory: the large-buffer budget minus the copy buffer held now.
int32_t FreeFarMemory(const EditText& t);

// The longest line the editor builds: typing stops there, and no key or reflow carries a line
// beyond it.
inline constexpr int16_t kMaxLineLength = 256;

// The characters beyond column kMaxLineLength, summed over lines first ... N.
int CharactersPastLimit(const EditText& t, int16_t first);

// The text from line `first` down to N, the record and the line bookkeeping (the line edited
// in place, the line Ctrl+N opened), kept before an edit that may carry words down into the
// following lines, so that the edit can be taken back.
//
// Why: in a full text a carry can find no line for its words (the next line would be past N,
// or a new line would push line N out); the line it stopped at then keeps them beyond the
// margin with Status 2, and each further carry in that paragraph adds to it. Such a line may
// pass the margin, but never kMaxLineLength, or no key could edit it any more. A text given
// to the editor may hold longer lines already; an edit may not make them longer either.
class TextCheckpoint {
public:
    TextCheckpoint(const EditText& t, int16_t first);

    // Takes the edit back when it left more characters beyond column kMaxLineLength than there
    // were at the checkpoint: lines first ... N, the cursor, the view, LastLine and Changed are
    // as they were, Status keeps what the edit raised (2 when a carry found no line), and the
    // window is repainted from the restored text. Returns true when it did.
    bool TakeBackIfPastLimit(EditText& t) const;

private:
    int16_t first_;
    std::vector<std::string> lines_;
    EditorRecord record_;
    bool lineEdited_;
    int16_t editedLine_;
    int16_t openedLine_;
    int pastLimit_;
};

// Inserts a line at k (1 <= k <= N). Within the text the lines k ... LastLine move down by one
// behind a grey flash; beyond it the text simply goes to line k and LastLine becomes k.
// While LastLine is already N nothing moves and nothing is lost: the insertion is refused with
// Status 2 and false is returned.
bool InsertLineAt(EditText& t, int16_t k, std::string text);

// Deletes line k behind a red flash when it lies within the text (k <= LastLine): the lines
// after it move up and LastLine goes down to the last line that still holds text. Beyond the
// text nothing happens.
void DeleteLineAt(EditText& t, int16_t k);

// The position (1-based) of the hard line end in line k, 0 when none or wrap is off.
int HardLineEndAt(const EditText& t, int16_t k);

// Removes the hard line end at `position` of line k; a cursor standing after it moves left
// with its character, and the window is repainted at the next status update. A last line left
// empty brings LastLine back to the text, as DeleteLineAt does.
void RemoveHardLineEnd(EditText& t, int16_t k, int position);

void TrimTrailingBlanks(std::string& text);

// The number of leading spaces and zero bytes of a text from the 1-based column on.
int LeadingBlanksFrom(const std::string& text, int column);

// Records that the current key changed the characters of the line it started on in place.
void MarkLineEdited(EditText& t);

} // namespace qb
