// The editor's mouse: the press actions in their order of tests, the held actions of each drag
// mode, the repeat clock, and the wheel.
#include "editor_mouse.h"

#include "bios/bios_keys.h"
#include "cursor_view.h"
#include "marking.h"
#include "word_wrap.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace qb {

namespace {

using Mode = MouseDrag::Mode;

int16_t AsInt16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The window's borders, as the display draws them.
struct Geometry {
    int top, left, rows, columns;
    int right;  // R: the right border column (the vertical bar)
    int bottom; // B: the bottom border row (the horizontal bar)
    explicit Geometry(const EditorRecord& r)
        : top(r.TopRow), left(r.LeftColumn), rows(r.Rows), columns(r.Columns),
          right(r.LeftColumn + r.Columns), bottom(r.TopRow + r.Rows) {}
    bool TextRow(int row) const { return row >= top && row < top + rows; }
    bool TextColumn(int column) const { return column >= left && column < left + columns; }
    // From the left border to the right border, both included.
    bool BorderSpan(int column) const { return column >= left - 1 && column <= right; }
};

std::optional<std::string> CommandBarKeyAt(int x, int y) {
    for (const CommandBarArea& a : kCommandBarAreas) {
        if (x > a.xAbove && x < a.xBelow && y > a.yAbove && y < a.yBelow)
            return a.functionKey == 0 ? CharacterKey(control::Esc)
                                      : ExtendedKey(FunctionKey(a.functionKey));
    }
    return std::nullopt;
}

// A held action is due when the delay has passed since the last one, or the clock went back
// (midnight passed). Only a framed window has bars to hold.
bool RepeatDue(const EditText& t, float now, float delay) {
    const MouseDrag& d = t.state.mouse;
    return t.record.Framed != 0 && (now > d.repeatSeconds + delay || now < d.repeatSeconds);
}

// The vertical bar's arrows: the view one line up or down, the cursor kept in it.
void ViewLineUp(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    if (r.FirstLine <= 1)
        return;
    r.FirstLine = AsInt16(r.FirstLine - 1);
    r.CursorLine = std::min(r.CursorLine, AsInt16(r.FirstLine + r.Rows - 1));
    key = kMouseKey;
    t.state.redraw = true;
}

void ViewLineDown(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    if (r.FirstLine >= t.N() - r.Rows + 1)
        return;
    r.FirstLine = AsInt16(r.FirstLine + 1);
    r.CursorLine = std::max(r.CursorLine, r.FirstLine);
    key = kMouseKey;
    t.state.redraw = true;
}

void PressActions(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    MouseDrag& d = t.state.mouse;
    const Geometry g(r);
    const int row = r.MouseRow;
    const int column = r.MouseColumn;
    if (g.TextRow(row) && g.TextColumn(column)) {
        d.mode = Mode::Text;
        t.io.EraseCursorBar();
        t.state.marking.clickedFromLine = r.CursorLine;
        t.state.marking.clickedFromColumn = r.CursorColumn;
        // (An array shorter than the window has no lines below N.)
        r.CursorLine = std::min(AsInt16(row - g.top + r.FirstLine), t.N());
        r.CursorColumn = AsInt16(column - g.left + r.FirstColumn);
        if (t.state.marking.active) {
            key = kMarkingClickKey; // copies the marked block and ends the marking
        } else {
            key = kMouseKey;
            SetMarkingAnchor(t); // for a drag that may follow
        }
        r.MousePresses = 0;
    } else if (column == g.right && g.TextRow(row) && r.Framed != 0) {
        if (row == g.top || row == g.top + g.rows - 1)
            d.mode = Mode::ScrollArrow;
        else if (row == g.top + t.state.verticalThumb + 1 && r.LastLine > r.Rows)
            d.mode = Mode::VerticalThumb;
        r.MousePresses = 0;
    } else if (row == g.bottom && g.BorderSpan(column) && r.Framed != 0) {
        if (column == g.left + 8 || column == g.right - 1)
            d.mode = Mode::ScrollArrow;
        else if (column == g.left + t.state.horizontalThumb + 9)
            d.mode = Mode::HorizontalThumb;
        r.MousePresses = 0;
    } else if (row == g.top - 1 && g.BorderSpan(column) && r.Framed != 0) {
        const int margin = r.WrapColumn;
        if (r.FirstColumn <= margin && margin < r.FirstColumn + r.Columns &&
            column == g.left + margin - r.FirstColumn)
            d.mode = Mode::MarginMark;
        r.MousePresses = 0;
    }
}

// Mode 1: the cursor follows the pointer inside the text area and a marking starts once it
// leaves the cell it was pressed in; beyond the text area the view scrolls towards it.
void DragText(EditText& t, bool moved, float now, std::string& key) {
    EditorRecord& r = t.record;
    MouseDrag& d = t.state.mouse;
    const Geometry g(r);
    if (moved) {
        if (!t.state.marking.active)
            StartMarking(t); // anchored where the button went down
        t.io.EraseCursorBar();
        const int lastShown = std::min(r.FirstLine + r.Rows - 1, int{t.N()});
        r.CursorLine =
            AsInt16(std::clamp(r.MouseRow - g.top + r.FirstLine, int{r.FirstLine}, lastShown));
        r.CursorColumn = AsInt16(std::clamp(r.MouseColumn - g.left + r.FirstColumn,
                                            int{r.FirstColumn}, r.FirstColumn + r.Columns - 1));
        key = kMouseKey;
    }
    if (r.MouseRow == g.top - 1 && RepeatDue(t, now, kRepeatSeconds)) {
        d.repeatSeconds = now;
        r.CursorLine = AsInt16(r.FirstLine - 1);
        ScrollUp(t);
        key = kMouseKey;
    }
    if (r.MouseRow == g.bottom && RepeatDue(t, now, kRepeatSeconds)) {
        d.repeatSeconds = now;
        r.CursorLine = AsInt16(r.FirstLine + r.Rows);
        ScrollDown(t);
        key = kMouseKey;
    }
    if (r.MouseColumn == g.right && RepeatDue(t, now, kRepeatSeconds)) {
        d.repeatSeconds = now;
        r.CursorColumn = AsInt16(r.FirstColumn + r.Columns);
        ScrollRight(t);
        key = kMouseKey;
    }
    if (r.MouseColumn == g.left - 1 && RepeatDue(t, now, kRepeatSeconds)) {
        d.repeatSeconds = now;
        r.CursorColumn = AsInt16(r.FirstColumn - 1);
        ScrollLeft(t);
        key = kMouseKey;
    }
}

// Mode 2: the cursor goes to the line the thumb's row stands for, the view with it.
void DragVerticalThumb(EditText& t, int previousRow, std::string& key) {
    EditorRecord& r = t.record;
    if (r.MouseRow == previousRow)
        return;
    const int32_t span = std::max(r.Rows - 3, 1);
    int32_t line = (int32_t{r.MouseRow - r.TopRow - 1} * r.LastLine) / span + 1;
    line = std::max<int32_t>(std::min<int32_t>(line, r.LastLine), 1);
    r.CursorLine = AsInt16(line);
    int first = r.FirstLine;
    if (r.MouseRow > previousRow)
        first = std::max(std::min(std::max(first, line), r.LastLine - r.Rows + 2), 1);
    else
        first = std::max(std::min(first, line - r.Rows + 1), 1);
    if (first > r.LastLine - 24)
        first = r.LastLine - 24;
    r.FirstLine = AsInt16(std::clamp(first, 1, int{LastFirstLine(t)}));
    key = kMouseKey;
    t.state.redraw = true;
}

// Mode 3: the cursor goes to the column the thumb's place stands for, the view with it.
void DragHorizontalThumb(EditText& t, int previousColumn, std::string& key) {
    EditorRecord& r = t.record;
    if (r.MouseColumn == previousColumn)
        return;
    const int span = r.WrapColumn != 0 ? r.WrapColumn + 1 : 256;
    const int track = std::max(r.Columns - 10, 1);
    // A movement never takes the cursor past column 255.
    const int column = std::clamp((r.MouseColumn - r.LeftColumn - 9) * span / track + 1, 1, 255);
    r.CursorColumn = AsInt16(column);
    int first = r.FirstColumn;
    if (r.MouseColumn > previousColumn)
        first = std::max(std::min(std::max(first, column), span - r.Columns), 1);
    else
        first = std::max(std::min(first, column - r.Columns + 1), 1);
    r.FirstColumn = AsInt16(first);
    key = kMouseKey;
    t.state.redraw = true;
}

// Mode 6: the margin follows the pointer and the whole text is wrapped at it.
void DragMargin(EditText& t, int previousColumn, std::string& key) {
    EditorRecord& r = t.record;
    if (r.MouseColumn == previousColumn)
        return;
    // The pointer can stand over column 256 of a text scrolled far right; the margin stays
    // within the columns a line has.
    r.WrapColumn = AsInt16(std::clamp(r.MouseColumn - r.LeftColumn + r.FirstColumn, 10, 255));
    t.io.RedrawRuler();
    WrapAll(t, 1);
    r.CursorColumn = std::min(r.CursorColumn, r.WrapColumn);
    key = kMouseKey;
    t.state.redraw = true;
    if (r.LastLine != 0)
        r.Changed = -1;
}

// Modes 0 and 7: a held arrow scrolls, a held track pages.
void HoldScrollBars(EditText& t, float now, std::string& key) {
    EditorRecord& r = t.record;
    MouseDrag& d = t.state.mouse;
    if (!RepeatDue(t, now, d.repeatDelaySeconds))
        return;
    if (d.mode == Mode::ScrollArrow) {
        d.repeatDelaySeconds = kFirstArrowRepeatSeconds;
        d.mode = Mode::None;
    } else {
        d.repeatDelaySeconds = kRepeatSeconds;
    }
    d.repeatSeconds = now;
    const Geometry g(r);
    const int row = r.MouseRow;
    const int column = r.MouseColumn;
    if (column == g.right && g.TextRow(row)) {
        const int thumbRow = g.top + t.state.verticalThumb + 1;
        if (row == g.top)
            ViewLineUp(t, key);
        else if (row == g.top + g.rows - 1)
            ViewLineDown(t, key);
        else if (row < thumbRow)
            key = ExtendedKey(scan::PgUp);
        else if (row > thumbRow)
            key = ExtendedKey(scan::PgDn);
    } else if (row == g.bottom && column >= g.left && column < g.right) {
        const int thumbColumn = g.left + t.state.horizontalThumb + 9;
        const bool track = column >= g.left + 9 && column <= g.right - 2;
        if (column == g.left + 8) {
            if (r.FirstColumn > 1) {
                r.FirstColumn = AsInt16(r.FirstColumn - 1);
                r.CursorColumn = AsInt16(
                    std::max(std::min<int>(r.CursorColumn, r.FirstColumn + r.Columns - 1), 1));
                key = kMouseKey;
                t.state.redraw = true;
            }
        } else if (column == g.right - 1) {
            if (r.FirstColumn < 256 - r.Columns) {
                r.FirstColumn = AsInt16(r.FirstColumn + 1);
                r.CursorColumn = std::max(r.CursorColumn, r.FirstColumn);
                key = kMouseKey;
                t.state.redraw = true;
            }
        } else if (track && column < thumbColumn) {
            r.FirstColumn = AsInt16(std::max(r.FirstColumn - r.Columns, 1));
            r.CursorColumn = AsInt16(std::max(r.CursorColumn - r.Columns, 1));
            key = kMouseKey;
            t.state.redraw = true;
        } else if (track && column > thumbColumn) {
            const int limit =
                r.WrapColumn != 0 ? std::max(1, r.WrapColumn - r.Columns) : 256 - r.Columns;
            r.FirstColumn = AsInt16(std::min(r.FirstColumn + r.Columns, limit));
            r.CursorColumn = AsInt16(std::min(r.CursorColumn + r.Columns, limit));
            key = kMouseKey;
            t.state.redraw = true;
        }
    }
}

void HeldActions(EditText& t, std::string& key) {
    MouseDrag& d = t.state.mouse;
    const EditorRecord& r = t.record;
    const float now = t.io.ClockSeconds();
    switch (d.mode) {
    case Mode::Text:
        DragText(t, r.MouseRow != d.lastRow || r.MouseColumn != d.lastColumn, now, key);
        break;
    case Mode::VerticalThumb:
        DragVerticalThumb(t, d.lastRow, key);
        break;
    case Mode::HorizontalThumb:
        DragHorizontalThumb(t, d.lastColumn, key);
        break;
    case Mode::MarginMark:
        DragMargin(t, d.lastColumn, key);
        break;
    case Mode::None:
    case Mode::ScrollArrow:
        HoldScrollBars(t, now, key);
        break;
    }
}

} // namespace

MouseOutcome ReadMouse(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    MouseDrag& d = t.state.mouse;
    const EditorIo::MousePress press = t.io.MousePressInfo();
    r.MousePresses = press.presses;
    if (press.presses == 0 && press.buttons == 0) {
        if (d.pressSeen) {
            d.mode = Mode::None;
            d.pressSeen = false;
        }
    } else {
        int16_t x = press.x;
        int16_t y = press.y;
        if (press.presses == 0) {
            int16_t buttons = 0;
            t.io.MouseState(x, y, buttons);
        }
        r.MouseRow = AsInt16(y / 16 + 1);
        r.MouseColumn = AsInt16(x / 8 + 1);
        if (press.presses != 0) {
            d.pressSeen = true;
            d.repeatDelaySeconds = 0;
            // The press chooses the drag mode afresh.
            d.mode = Mode::None;
            if (std::optional<std::string> barKey = CommandBarKeyAt(x, y)) {
                key = *barKey;
                return MouseOutcome::CommandBarKey;
            }
            PressActions(t, key);
        } else {
            HeldActions(t, key);
        }
    }
    // The wheel leaves the key of this cycle (typed, or a button's) to be processed after the
    // scroll; only a cycle without one gets the mouse code.
    const int notches = t.io.MouseWheel();
    std::string wheelKey;
    for (int i = 0; i < std::abs(notches) * kLinesPerWheelNotch; ++i) {
        if (notches > 0)
            ViewLineDown(t, wheelKey);
        else
            ViewLineUp(t, wheelKey);
    }
    if (key.empty())
        key = wheelKey;
    d.lastRow = r.MouseRow;
    d.lastColumn = r.MouseColumn;
    return MouseOutcome::Done;
}

} // namespace qb
