// The note editor's own memory between calls. One EditorState belongs to the program that uses
// the editor and lives for its whole run: the cursor's typing mode, the ruler, what the window
// shows, the marking and the copy buffer survive every call, every Release and every note.
//
// CopyText lives here too: the editor writes the first row of every block it copies into it
// and the note screen reads it as the number to dial, so whoever owns the state owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// A marking of a rectangle with Shift and the movement keys or by dragging the mouse.
struct MarkingState {
    bool active = false;    // a marking is in progress
    bool fresh = false;     // from the start of a marking until its first outline
    bool valid = false;     // the marked area is a proper rectangle
    int16_t anchorLine = 0; // the cursor where the marking started
    int16_t anchorColumn = 0;
    int16_t anchorFirstLine = 0; // the view at that moment
    int16_t anchorFirstColumn = 0;
    // Where the cursor stood when a click in the text moved it away from the marked block: the
    // block that click copies is the one marked (and outlined) before it.
    int16_t clickedFromLine = 0;
    int16_t clickedFromColumn = 0;
    bool outlineDrawn = false; // pixel corners of the outline last drawn
    int16_t outlineX1 = 0;
    int16_t outlineY1 = 0;
    int16_t outlineX2 = 0;
    int16_t outlineY2 = 0;
};

// The block copied last: rows x width bytes, row after row, blanks where a line was shorter.
// Kept until the program ends.
struct CopyBuffer {
    std::string cells;
    int16_t rows = 0;
    int16_t width = 0;
    int32_t characters = 0; // characters the block's lines really held inside the rectangle
};

// The left button's drag between cycles.
struct MouseDrag {
    enum class Mode : int16_t {
        None = 0, // also a press on a scroll-bar track (the held button pages)
        Text = 1, // placing the cursor and marking
        VerticalThumb = 2,
        HorizontalThumb = 3,
        MarginMark = 6,
        ScrollArrow = 7, // first repeat pending
    };
    Mode mode = Mode::None;
    bool pressSeen = false;
    int16_t lastRow = 0; // the mouse cell of the previous cycle
    int16_t lastColumn = 0;
    float repeatSeconds = 0; // seconds since midnight of the last repeated action
    float repeatDelaySeconds = 0;
};

// The line display buffer: the character code each text cell of the window shows now, so that
// a repaint writes only the cells whose character changed. -1 marks a cell whose pixels are not
// known (never drawn, or drawn over by a flash bar or the cursor bar).
struct WindowCells {
    int16_t top = 0; // geometry the codes were recorded for
    int16_t left = 0;
    int16_t rows = 0;
    int16_t columns = 0;
    std::vector<int16_t> codes;
};

struct EditorState {
    // Status fields not drawn yet, so that the next status update draws them.
    static constexpr int16_t kNotShown = -32768;

    int16_t lastIndex = 0;         // N, the line array's upper bound, taken on every redraw
    int16_t typingMode = -1;       // -1 insert, 1 overwrite
    int16_t lowestTypingCode = 32; // 0 for the one key after Ctrl+P
    int16_t previousMargin = 0;    // WrapColumn at the last Open or redraw
    std::string hardLineEnd;       // the character 255 while wrap is on, empty while off

    // The ruler: 260 positions each; empty after Release.
    std::string baseRuler;
    std::string shownRuler;

    // The status fields as last drawn.
    int16_t shownLineNumber = kNotShown;
    int16_t shownColumnNumber = kNotShown;
    int16_t shownRulerOffset = kNotShown;
    int16_t verticalThumb = 0;
    int16_t horizontalThumb = 0;

    // Trailing-blank removal: the line whose characters were changed in place, by a key that
    // started on it, until the cursor leaves it.
    bool lineEdited = false;
    int16_t editedLine = 0;
    int16_t keyStartLine = 0; // the cursor line when the key being processed started

    // An empty line put below the text by Ctrl+N: it counts as the last line while nothing
    // beyond it holds text, until the next count on a redraw. 0 = none.
    int16_t openedLine = 0;

    // The whole window must be repainted at the next status update.
    bool redraw = false;

    // Where the cursor bar is drawn now, so that it is erased where it was drawn even when
    // the cursor moved in between.
    bool barDrawn = false;
    int16_t barX = 0;
    int16_t barY = 0;

    WindowCells shown;

    MarkingState marking;
    CopyBuffer copyBuffer;
    MouseDrag mouse;

    std::string CopyText;
};

} // namespace qb
