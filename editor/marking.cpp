// The marking, the copy into the copy buffer, cut, paste and buffer printing.
#include "marking.h"

#include "bios/bios_keys.h"
#include "clipboard_text.h"
#include "cursor_view.h"
#include "support.h"
#include "word_wrap.h"

#include <algorithm>
#include <array>

namespace qb {

namespace {

bool IsExtended(const std::string& key, uint8_t scanCode) {
    return key.size() == 2 && key[0] == '\0' && static_cast<uint8_t>(key[1]) == scanCode;
}

bool IsCharacter(const std::string& key, uint8_t code) {
    return key.size() == 1 && static_cast<uint8_t>(key[0]) == code;
}

// Shift with a keypad digit while Num Lock is off: the digit stands for the keypad's cursor
// key. Only a digit that comes with a keypad scan code is the keypad's.
struct ShiftedDigit {
    char digit;
    uint8_t scanCode;
};
constexpr std::array<ShiftedDigit, 8> kShiftedDigits = {{
    {.digit = '1', .scanCode = scan::End},
    {.digit = '2', .scanCode = scan::Down},
    {.digit = '3', .scanCode = scan::PgDn},
    {.digit = '4', .scanCode = scan::Left},
    {.digit = '6', .scanCode = scan::Right},
    {.digit = '7', .scanCode = scan::Home},
    {.digit = '8', .scanCode = scan::Up},
    {.digit = '9', .scanCode = scan::PgUp},
}};

// The movement keys that mark with Shift held.
constexpr std::array<uint8_t, 10> kMarkingMoves = {
    scan::End,  scan::Down, scan::PgDn, scan::Left,     scan::Right,
    scan::Home, scan::Up,   scan::PgUp, scan::CtrlLeft, scan::CtrlRight,
};

bool IsMarkingMove(const std::string& key) {
    return std::any_of(kMarkingMoves.begin(), kMarkingMoves.end(),
                       [&](uint8_t scanCode) { return IsExtended(key, scanCode); });
}

// The keys that leave a marking in progress alone.
bool KeepsMarking(const std::string& key) {
    return key.empty() || key == kMouseKey || IsExtended(key, scan::F1);
}

void EndMarking(EditText& t) {
    t.state.marking.active = false;
    t.state.marking.fresh = false;
}

// LastLine counted again after a block changed lines anywhere in the text.
void CountLastLine(EditText& t) {
    t.record.LastLine = LastUsedLine(t.N(), t.lines);
    t.state.openedLine = 0;
}

// Copies the rectangle into the copy buffer and its first row into CopyText, and records it
// in the block fields. A rectangle that is not valid only sets the fields. False when far
// memory is short: then Status is 1, BlockTop 0, the marking ends and the key is dropped.
bool CopyBlock(EditText& t, const BlockRect& rect, bool valid, std::string& key) {
    EditorRecord& r = t.record;
    r.BlockTop = rect.top;
    r.BlockLeft = rect.left;
    r.BlockBottom = rect.bottom;
    r.BlockRight = rect.right;
    r.BlockValid = valid ? -1 : 0;
    t.state.redraw = true;
    if (!valid)
        return true;
    const int32_t width = rect.right - rect.left + 1;
    const int32_t rows = rect.bottom - rect.top + 1;
    const int32_t cells = width * rows;
    if (cells + kCopyReserveBytes > FreeFarMemory(t) || cells > kMaxBlockBytes) {
        r.Status = 1;
        r.BlockTop = 0;
        EndMarking(t);
        key.clear();
        return false;
    }
    int32_t characters = 0;
    for (int16_t k = rect.top; k <= rect.bottom; ++k)
        characters += std::max(0, std::min<int32_t>(t.Length(k), rect.right) - rect.left + 1);
    const std::string& first = t.Line(rect.top);
    const auto left = static_cast<size_t>(rect.left - 1);
    t.state.CopyText =
        left < first.size() ? first.substr(left, static_cast<size_t>(width)) : std::string();
    CopyBuffer& buffer = t.state.copyBuffer;
    buffer.cells.assign(static_cast<size_t>(cells), ' ');
    buffer.cells.shrink_to_fit();
    BlockGet(t.lines, rect.top, static_cast<int16_t>(rows), rect.left, static_cast<int16_t>(width),
             buffer.cells);
    buffer.rows = static_cast<int16_t>(rows);
    buffer.width = static_cast<int16_t>(width);
    buffer.characters = characters;
    r.BufferFull = -1;
    return true;
}

// Takes the block out of its lines (the rest of each line closes up) and puts the cursor at its
// top left corner.
void CutBlock(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    const MarkingState& m = t.state.marking;
    r.CutRequest = 0;
    if (r.BlockValid != 0) {
        for (int16_t k = r.BlockTop; k <= r.BlockBottom; ++k) {
            std::string& line = t.Line(k);
            const auto left = static_cast<size_t>(r.BlockLeft - 1);
            if (left < line.size())
                line.erase(left, static_cast<size_t>(r.BlockRight - r.BlockLeft + 1));
            TrimTrailingBlanks(line);
        }
    }
    CountLastLine(t);
    r.CursorLine = r.BlockTop;
    r.CursorColumn = r.BlockLeft;
    r.FirstLine = std::min(m.anchorFirstLine, r.CursorLine);
    r.FirstColumn = std::min(m.anchorFirstColumn, r.CursorColumn);
    if (t.WrapOn()) {
        ReflowLine(t, r.CursorLine);
        PullUp(t, r.CursorLine);
    }
    key = kHandledKey;
    r.Changed = -1;
    t.state.redraw = true;
}

std::string BufferRow(const CopyBuffer& buffer, int16_t row) {
    std::string text(static_cast<size_t>(std::max<int16_t>(buffer.width, 0)), ' ');
    BlockRow(row, text, buffer.cells);
    return text;
}

// Rows 1, 2, ... of the buffer into the cursor line and the lines below, at the cursor column.
// A row beside text goes into a new line above it, so that no text is overwritten, except
// where the row fits into the line's leading blanks. Rows for line N and beyond are dropped; a
// new line that a full text cannot take stops the paste there (Status 2).
void PasteRows(EditText& t) {
    EditorRecord& r = t.record;
    const CopyBuffer& buffer = t.state.copyBuffer;
    const int16_t column = r.CursorColumn;
    for (int16_t i = 1; i <= buffer.rows; ++i) {
        const int line = r.CursorLine + i - 1;
        if (line >= t.N())
            break;
        const auto k = static_cast<int16_t>(line);
        bool overwrite = false;
        if (column <= t.Length(k)) {
            if (column + buffer.width - 1 > LeadingBlanksFrom(t.Line(k), 1)) {
                if (!InsertLineAt(t, k, std::string()))
                    break;
            } else {
                overwrite = true;
            }
        }
        const std::string row = BufferRow(buffer, i);
        if (FreeStringSpace(t) < kLowStringSpaceBytes) {
            t.io.Bell();
            r.Status = 1;
            break;
        }
        if (IsBlank(row) == 0) {
            std::string& text = t.Line(k);
            if (overwrite) {
                text.replace(static_cast<size_t>(column - 1), row.size(), row);
            } else {
                text.resize(static_cast<size_t>(column - 1), ' ');
                text += row;
                TrimTrailingBlanks(text);
            }
        }
        r.LastLine = std::max(r.LastLine, k);
    }
    CountLastLine(t);
}

// A block of one row goes into the cursor line at the cursor; the rest of the line moves right.
void PasteIntoLine(EditText& t) {
    EditorRecord& r = t.record;
    std::string& line = t.CursorText();
    const auto at = static_cast<size_t>(r.CursorColumn - 1);
    if (line.size() < at)
        line.resize(at, ' ');
    line.insert(at, BufferRow(t.state.copyBuffer, 1));
    TrimTrailingBlanks(line);
    CountLastLine(t);
    if (t.WrapOn()) {
        WrapLine(t, r.CursorLine);
        CountLastLine(t);
    }
}

// Pastes the copy buffer at the cursor when the string space can take it. A paste that would
// carry a line past kMaxLineLength is taken back whole, with the bell, as a typed key is.
void PasteBlock(EditText& t, std::string& key) {
    EditorRecord& r = t.record;
    r.PasteRequest = 0;
    key = kHandledKey;
    const int64_t room = int64_t{FreeStringSpace(t)} - kLowStringSpaceBytes;
    const bool roomEnough = room > t.state.copyBuffer.characters;
    if (!roomEnough || r.BlockTop == 0) {
        if (!roomEnough) {
            t.io.Bell();
            r.Status = 1;
        }
        return;
    }
    if (r.BlockValid != 0 && t.state.copyBuffer.rows > 0) {
        const TextCheckpoint before(t, r.CursorLine);
        if (t.state.copyBuffer.rows > 1)
            PasteRows(t);
        else
            PasteIntoLine(t);
        if (before.TakeBackIfPastLimit(t)) {
            t.io.Bell();
            return;
        }
    }
    t.state.redraw = true;
    r.Changed = -1;
}

// The copy buffer to the printer, row by row; Esc between two rows stops the rows. The closing
// lines follow in any case. There is no ready test: the caller tests the printer first.
void PrintBuffer(EditText& t) {
    const CopyBuffer& buffer = t.state.copyBuffer;
    if (buffer.rows > 1) {
        for (int16_t i = 1; i <= buffer.rows; ++i) {
            if (t.io.ReadKey() == CharacterKey(control::Esc))
                break;
            t.io.PrintLine(BufferRow(buffer, i));
        }
    } else {
        t.io.PrintLine(BufferRow(buffer, 1));
    }
    t.io.PrintLine(std::string(kPrintRuleLength, '-'));
    t.io.PrintLine(kBufferPrintClosingLine);
    t.io.PrintLine(std::string());
    t.state.redraw = true;
}

// After the block keys: the view invariant again (a cut moves the view to where the marking
// started).
void KeepView(EditText& t) {
    EditorRecord& r = t.record;
    const int16_t lastFirst = LastFirstLine(t);
    if (r.FirstLine < 1 || r.FirstLine > lastFirst || r.FirstColumn < 1) {
        r.FirstLine = std::clamp<int16_t>(r.FirstLine, 1, lastFirst);
        r.FirstColumn = std::max<int16_t>(r.FirstColumn, 1);
        t.state.redraw = true;
    }
}

} // namespace

BlockRect MarkedRect(const EditorRecord& r, const MarkingState& m) {
    BlockRect rect;
    rect.top = std::min(r.CursorLine, m.anchorLine);
    rect.bottom = std::max(r.CursorLine, m.anchorLine);
    rect.left = std::min(r.CursorColumn, m.anchorColumn);
    rect.right = std::max(static_cast<int16_t>(r.CursorColumn - 1), m.anchorColumn);
    return rect;
}

void SetMarkingAnchor(EditText& t) {
    MarkingState& m = t.state.marking;
    m.anchorLine = t.record.CursorLine;
    m.anchorColumn = t.record.CursorColumn;
    m.anchorFirstLine = t.record.FirstLine;
    m.anchorFirstColumn = t.record.FirstColumn;
}

void StartMarking(EditText& t) {
    MarkingState& m = t.state.marking;
    m.fresh = true;
    m.active = true;
    t.record.Highlight = -1;
}

void PreprocessBlockKeys(EditText& t, std::string& key, uint8_t scanCode) {
    EditorRecord& r = t.record;
    MarkingState& m = t.state.marking;
    const bool shift = t.io.ShiftDown();
    // Shift with a character of the keypad: a cursor key, cut ("."), paste ("0").
    const bool keypadShift = shift && key.size() == 1 && scan::IsKeypad(scanCode);
    if (keypadShift) {
        for (const ShiftedDigit& d : kShiftedDigits) {
            if (key[0] == d.digit)
                key = ExtendedKey(d.scanCode);
        }
    }
    const bool shiftMove = shift && IsMarkingMove(key);
    if (shiftMove && !m.active) {
        SetMarkingAnchor(t);
        StartMarking(t);
    }

    if (IsCharacter(key, control::CtrlY)) {
        // The whole cursor line, however long: the key then deletes it, so Ctrl+Y cuts it.
        const int16_t length = static_cast<int16_t>(std::min(t.Length(r.CursorLine), 32767));
        m.valid = true;
        CopyBlock(t, BlockRect{r.CursorLine, 1, r.CursorLine, length}, true, key);
        EndMarking(t);
    } else if (r.CutRequest != 0) {
        if (!m.active && m.anchorLine < 1)
            SetMarkingAnchor(t); // no marking was ever made: the rectangle at the cursor
        if (CopyBlock(t, MarkedRect(r, m), m.valid, key))
            CutBlock(t, key);
        r.CutRequest = 0;
        EndMarking(t);
    } else if (m.active && (!shiftMove || r.PasteRequest != 0)) {
        if (IsCharacter(key, control::Esc)) {
            EndMarking(t);
            key = kHandledKey;
            t.state.redraw = true;
        } else if (!KeepsMarking(key) || r.PasteRequest != 0) {
            // F4=Copy typed, or clicked (the note screen then places F9 for the editor).
            const bool copyKey = IsExtended(key, scan::F4) || IsExtended(key, scan::F9);
            BlockRect rect = MarkedRect(r, m);
            if (key == kMarkingClickKey) {
                // The click has put the cursor where it was clicked: the block is the one
                // marked before.
                EditorRecord marked = r;
                marked.CursorLine = m.clickedFromLine;
                marked.CursorColumn = m.clickedFromColumn;
                rect = MarkedRect(marked, m);
            }
            if (CopyBlock(t, rect, m.valid, key)) {
                if (IsExtended(key, scan::Del) || (keypadShift && IsCharacter(key, '.')))
                    CutBlock(t, key);
                else if (copyKey && r.BlockValid != 0)
                    t.io.SetClipboardText(
                        BlockClipboardText(t.state.copyBuffer, t.state.hardLineEnd));
            }
            EndMarking(t);
        }
    }

    if (!m.active) {
        if (IsExtended(key, scan::F10) && r.BufferFull != 0)
            PrintBuffer(t);
        if (r.PasteRequest != 0 || (shift && IsExtended(key, scan::Ins)) ||
            (keypadShift && IsCharacter(key, '0')))
            PasteBlock(t, key);
    }
    KeepView(t);
}

std::optional<OutlineCells> MarkingOutline(EditText& t) {
    MarkingState& m = t.state.marking;
    if (!m.active)
        return std::nullopt;
    if (m.fresh) {
        m.valid = true;
        m.fresh = false;
    }
    if (!m.valid)
        return std::nullopt;
    const EditorRecord& r = t.record;
    const BlockRect rect = MarkedRect(r, m);
    // A marking wholly outside the view, on any side, has no outline. The thumbs can leave the
    // cursor below or right of the view; the corners computed below would then cross over,
    // and the box between them would lie on the bars and the screen below the window.
    if (rect.bottom < r.FirstLine || rect.top > r.FirstLine + r.Rows - 1 ||
        rect.right < r.FirstColumn || rect.left > r.FirstColumn + r.Columns - 1)
        return std::nullopt;
    OutlineCells cells;
    cells.firstRow = static_cast<int16_t>(std::max(rect.top, r.FirstLine) - r.FirstLine + r.TopRow);
    cells.firstColumn =
        static_cast<int16_t>(std::max(rect.left, r.FirstColumn) - r.FirstColumn + r.LeftColumn);
    cells.lastRow = static_cast<int16_t>(std::min<int>(rect.bottom, r.FirstLine + r.Rows - 1) -
                                         r.FirstLine + r.TopRow);
    cells.lastColumn = static_cast<int16_t>(std::max<int>(
        std::min<int>(rect.right, r.FirstColumn + r.Columns - 1) - r.FirstColumn + r.LeftColumn,
        r.LeftColumn));
    return cells;
}

} // namespace qb
