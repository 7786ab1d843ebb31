// The view-follows-cursor rules and the four scroll steps.
#include "cursor_view.h"

#include <algorithm>

namespace qb {

// Moves the view after callers have moved the cursor. EnsureVisible corrects both axes and leaves
// the painting to the redraw flag, while each scroll step serves one direction and repaints at
// once if the view moved. The bound given here is 81 for 100 lines and 20 rows.
int16_t LastFirstLine(const EditText& t) {
    return std::max<int16_t>(1, static_cast<int16_t>(t.N() - t.record.Rows + 1));
}

void EnsureVisible(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorColumn >= r.FirstColumn + r.Columns) {
        r.FirstColumn = static_cast<int16_t>(r.CursorColumn - r.Columns + 1);
        t.state.redraw = true;
    } else if (r.CursorColumn < r.FirstColumn) {
        // Leaving on the left puts the cursor in the last column where it can: with 78 columns,
        // cursor column 100 gives 23, but 40 gives 1.
        r.FirstColumn = std::max<int16_t>(1, static_cast<int16_t>(r.CursorColumn - r.Columns + 1));
        t.state.redraw = true;
    }
    if (r.CursorLine >= r.FirstLine + r.Rows) {
        r.FirstLine = static_cast<int16_t>(r.CursorLine - r.Rows + 1);
        t.state.redraw = true;
    } else if (r.CursorLine < r.FirstLine) {
        r.FirstLine = r.CursorLine;
        t.state.redraw = true;
    }
}

void ScrollDown(EditText& t) {
    EditorRecord& r = t.record;
    // Clamping before d is computed keeps FirstLine within N - Rows + 1.
    r.CursorLine = std::min(r.CursorLine, t.N());
    const int d = r.CursorLine - r.FirstLine - r.Rows + 1;
    if (d > 0) {
        r.FirstLine = static_cast<int16_t>(r.FirstLine + d);
        t.io.RepaintWindow();
    }
    t.io.FlushKeys();
}

void ScrollUp(EditText& t) {
    EditorRecord& r = t.record;
    r.CursorLine = std::max<int16_t>(r.CursorLine, 1);
    const int d = r.FirstLine - r.CursorLine;
    if (d > 0) {
        r.FirstLine = static_cast<int16_t>(r.FirstLine - d);
        t.io.RepaintWindow();
    }
    t.io.FlushKeys();
}

void ScrollLeft(EditText& t) {
    EditorRecord& r = t.record;
    r.CursorColumn = std::max<int16_t>(r.CursorColumn, 1);
    const int d = r.FirstColumn - r.CursorColumn;
    if (d > 0) {
        r.FirstColumn = static_cast<int16_t>(r.FirstColumn - d);
        t.io.RepaintWindow();
    }
    t.io.FlushKeys();
}

void ScrollRight(EditText& t) {
    EditorRecord& r = t.record;
    // Typing may reach column 256, but a move right from 255 stays at 255.
    r.CursorColumn = std::min<int16_t>(r.CursorColumn, 255);
    const int d = r.CursorColumn - r.FirstColumn - r.Columns + 1;
    if (d > 0) {
        r.FirstColumn = static_cast<int16_t>(r.FirstColumn + d);
        t.io.RepaintWindow();
    }
    t.io.FlushKeys();
}

} // namespace qb
