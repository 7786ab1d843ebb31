// The editing keys: typing, Backspace, Del, Enter, Tab, the line keys and the movement keys,
// each with its cursor and view rules, and the tidying that follows every key.
#include "editing_keys.h"

#include "clipboard_text.h"
#include "cursor_view.h"
#include "support.h"
#include "word_wrap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace qb {

namespace {

// The furthest column a movement key may reach (typing may take the cursor to
// kMaxLineLength).
constexpr int16_t kMaxMovedColumn = 255;

// Record fields are 16-bit; values computed from long lines saturate instead of wrapping.
int16_t AsInt16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

bool IsDelimiter(const std::string& line, int column) {
    if (column < 1 || static_cast<size_t>(column) > line.size())
        return true;
    const char c = line[static_cast<size_t>(column - 1)];
    return std::memchr(kWordDelimiters, c, sizeof kWordDelimiters - 1) != nullptr;
}

void PadTo(std::string& line, int16_t length) {
    if (line.size() < static_cast<size_t>(std::max<int16_t>(length, 0)))
        line.resize(static_cast<size_t>(length), ' ');
}

// One or two steps: two when the same arrow key waits in the BIOS buffer (it is taken), so
// that the view keeps pace with the keyboard's repeat rate.
int16_t ArrowSteps(EditText& t, uint8_t scanCode) {
    if (t.io.KeyPeek() == -static_cast<int16_t>(scanCode)) {
        t.io.DropKey();
        return 2;
    }
    return 1;
}

void InvalidateMarking(EditText& t) {
    t.state.marking.valid = false;
}

// ---- Typing --------------------------------------------------------------------------------

void TypeCharacter(EditText& t, char c) {
    EditorRecord& r = t.record;
    std::string& line = t.CursorText();
    const auto length = static_cast<int>(line.size());
    if (r.CursorColumn >= kMaxLineLength || length >= kMaxLineLength)
        return;
    // The last line of the array has nowhere to wrap to.
    if (r.CursorLine == t.N() && t.WrapOn() && length >= r.WrapColumn)
        return;
    PadTo(line, r.CursorColumn);
    r.LastLine = std::max(r.LastLine, r.CursorLine);
    const auto at = static_cast<size_t>(r.CursorColumn - 1);
    if (t.InsertMode() && r.CursorColumn <= length) {
        line.insert(at, 1, c);
        const int shown = r.Columns + r.FirstColumn - r.CursorColumn;
        if (shown > 0)
            t.io.WriteAtCursor(line.substr(at, static_cast<size_t>(shown)));
        if (t.WrapOn())
            WrapLine(t, r.CursorLine);
    } else {
        line[at] = c;
        t.io.WriteAtCursor(std::string(1, c));
        if (t.WrapOn() && r.CursorColumn > r.WrapColumn)
            WrapLine(t, r.CursorLine);
    }
    t.io.EraseCursorBar();
    r.CursorColumn = AsInt16(r.CursorColumn + 1);
    EnsureVisible(t);
    r.Changed = -1;
    MarkLineEdited(t);
}

// ---- Backspace, Del, Enter -----------------------------------------------------------------

// Backspace at column 1: the cursor line joins the one above, behind the blanks a sentence end
// or a word end wants.
void JoinWithPreviousLine(EditText& t) {
    EditorRecord& r = t.record;
    const auto p = AsInt16(r.CursorLine - 1);
    const int16_t gap = SentenceGap(t.Line(p));
    // Without wrap nothing would cut the joined line again, so it must stay within a line.
    if (!t.WrapOn() && t.Length(p) + gap + t.Length(r.CursorLine) > kMaxLineLength)
        return;
    r.CursorColumn = AsInt16(t.Length(p) + gap + 1);
    t.Line(p) += std::string(static_cast<size_t>(gap), ' ') + t.CursorText();
    r.FirstColumn = std::max<int16_t>(AsInt16(r.CursorColumn - r.Columns + 1), r.FirstColumn);
    DeleteLineAt(t, r.CursorLine);
    t.io.EraseCursorBar();
    r.CursorLine = p;
    ScrollUp(t);
    t.state.redraw = true;
    if (t.WrapOn())
        WrapLine(t, r.CursorLine);
    r.Changed = -1;
}

void Backspace(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorColumn <= 1) {
        if (r.CursorLine > 1)
            JoinWithPreviousLine(t);
        return;
    }
    t.io.EraseCursorBar();
    r.CursorColumn = AsInt16(r.CursorColumn - 1);
    std::string& line = t.CursorText();
    const auto length = static_cast<int>(line.size());
    const auto at = static_cast<size_t>(r.CursorColumn - 1);
    if (t.InsertMode()) {
        // A removed character is a change even when it was the line's last one: the user
        // deleted text, and leaving must not drop that without asking.
        const bool removed = r.CursorColumn <= length;
        if (removed)
            line.erase(at, 1);
        if (removed || !line.empty())
            r.Changed = -1;
        if (t.WrapOn())
            PullUp(t, r.CursorLine);
    } else if (r.CursorColumn == length) {
        line.pop_back();
        r.Changed = -1;
    } else if (r.CursorColumn < length) {
        line[at] = ' ';
        MarkLineEdited(t);
        r.Changed = -1;
    }
    if (r.CursorColumn < r.FirstColumn) {
        r.FirstColumn = AsInt16(r.FirstColumn - 1);
        t.state.redraw = true;
    } else {
        t.io.RepaintCursorLine();
    }
}

void Delete(EditText& t) {
    EditorRecord& r = t.record;
    std::string& line = t.CursorText();
    if (static_cast<size_t>(r.CursorColumn) <= line.size()) {
        line.erase(static_cast<size_t>(r.CursorColumn - 1), 1);
        t.io.RepaintCursorLine();
    } else {
        // Beyond the end: the next line joins this one at the cursor.
        const bool hasNext = r.CursorLine < t.N();
        std::string next;
        if (hasNext) {
            next = t.Line(AsInt16(r.CursorLine + 1));
            next.erase(0, static_cast<size_t>(LeadingBlanksFrom(next, 1)));
        }
        if (!t.WrapOn() && r.CursorColumn - 1 + static_cast<int>(next.size()) > kMaxLineLength)
            return;
        PadTo(line, AsInt16(r.CursorColumn - 1));
        if (!line.empty())
            r.LastLine = std::max(r.LastLine, r.CursorLine);
        if (hasNext) {
            line += next;
            DeleteLineAt(t, AsInt16(r.CursorLine + 1));
            t.state.redraw = true;
            if (t.WrapOn())
                WrapLine(t, r.CursorLine);
        }
    }
    if (t.WrapOn())
        PullUp(t, r.CursorLine);
    r.Changed = -1;
    MarkLineEdited(t);
}

void Enter(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorLine >= t.N())
        return;
    const int16_t indentColumn = AsInt16(LeadingBlanksFrom(t.CursorText(), 1) + 1);
    if (t.InsertMode() && r.LastLine < t.N()) {
        std::string& line = t.CursorText();
        const auto at = std::min(static_cast<size_t>(r.CursorColumn - 1), line.size());
        std::string newLine(static_cast<size_t>(std::min(indentColumn, r.CursorColumn) - 1), ' ');
        newLine += line.substr(at);
        TrimTrailingBlanks(newLine);
        line.erase(at);
        TrimTrailingBlanks(line);
        line += t.state.hardLineEnd;
        InsertLineAt(t, AsInt16(r.CursorLine + 1), std::move(newLine));
        r.Changed = -1;
    }
    if (indentColumn > 1 || !t.CursorText().empty())
        r.CursorColumn = indentColumn;
    t.io.EraseCursorBar();
    r.CursorLine = std::min(AsInt16(r.CursorLine + 1), t.N());
    EnsureVisible(t);
    t.state.redraw = true;
}

// ---- Tab and Shift+Tab ---------------------------------------------------------------------

void Tab(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    const int width = std::max<int>(r.TabWidth, 1);
    int stop = ((r.CursorColumn + width - 1) / width) * width + 1;
    stop = std::max(1, std::min(stop, kMaxMovedColumn - width));
    if (t.WrapOn() && stop > r.WrapColumn)
        return;
    const auto length = static_cast<int>(t.CursorText().size());
    const int blanks = stop - r.CursorColumn;
    if (t.InsertMode() && r.CursorColumn < length && blanks > 0) {
        if (length + blanks > kMaxLineLength)
            return; // the line is full
        t.CursorText().insert(static_cast<size_t>(r.CursorColumn - 1), static_cast<size_t>(blanks),
                              ' ');
        // The cursor moves first, so that a wrap carries it along with its character.
        r.CursorColumn = AsInt16(stop);
        if (t.WrapOn())
            WrapLine(t, r.CursorLine);
        r.Changed = -1;
    } else {
        r.CursorColumn = AsInt16(stop);
    }
    if (r.CursorColumn >= r.FirstColumn + r.Columns) {
        r.FirstColumn = AsInt16(r.FirstColumn + width);
        t.state.redraw = true;
    } else {
        t.io.RepaintCursorLine();
    }
}

void ShiftTab(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    const int width = std::max<int>(r.TabWidth, 1);
    const int stop = r.CursorColumn <= 1 ? 1 : ((r.CursorColumn - 2) / width) * width + 1;
    std::string& line = t.CursorText();
    if (t.InsertMode() && static_cast<size_t>(r.CursorColumn) <= line.size() &&
        stop < r.CursorColumn) {
        line.erase(static_cast<size_t>(stop - 1), static_cast<size_t>(r.CursorColumn - stop));
        if (t.WrapOn())
            PullUp(t, r.CursorLine);
        r.Changed = -1;
    }
    r.CursorColumn = AsInt16(stop);
    if (stop < r.FirstColumn) {
        r.FirstColumn = AsInt16(stop);
        t.state.redraw = true;
    } else {
        t.io.RepaintCursorLine();
    }
}

// ---- Whole lines ---------------------------------------------------------------------------

void InsertEmptyLine(EditText& t) {
    EditorRecord& r = t.record;
    const bool beyondText = r.CursorLine > r.LastLine;
    if (InsertLineAt(t, r.CursorLine, std::string())) {
        if (beyondText)
            t.state.openedLine = r.CursorLine;
        if (r.LastLine != 0)
            r.Changed = -1;
    }
    t.state.redraw = true;
}

void DeleteCursorLine(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorLine > r.LastLine)
        return;
    // Every deleted line within the text is a change, also the note's only line: the file
    // still holds it, so leaving must ask before the deletion is dropped.
    DeleteLineAt(t, r.CursorLine);
    t.io.PauseTicks(1);
    t.state.redraw = true;
    r.Changed = -1;
}

// ---- Movement ------------------------------------------------------------------------------

void CursorUp(EditText& t) {
    const int16_t steps = ArrowSteps(t, scan::Up);
    t.io.EraseCursorBar();
    t.record.CursorLine = AsInt16(t.record.CursorLine - steps);
    ScrollUp(t);
}

void CursorDown(EditText& t) {
    const int16_t steps = ArrowSteps(t, scan::Down);
    t.io.EraseCursorBar();
    t.record.CursorLine = AsInt16(t.record.CursorLine + steps);
    ScrollDown(t);
}

void CursorLeft(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorColumn > 1) {
        const int16_t steps = ArrowSteps(t, scan::Left);
        t.io.EraseCursorBar();
        r.CursorColumn = AsInt16(r.CursorColumn - steps);
        ScrollLeft(t);
        return;
    }
    t.io.EraseCursorBar();
    if (r.CursorLine > 1 && t.WrapOn()) {
        // From the start of a line to the margin of the line above.
        r.CursorColumn = r.WrapColumn;
        r.FirstColumn = std::max<int16_t>(AsInt16(r.WrapColumn - r.Columns + 1), 1);
        r.CursorLine = AsInt16(r.CursorLine - 1);
        ScrollUp(t);
        t.state.redraw = true;
        InvalidateMarking(t);
    }
}

void CursorRight(EditText& t) {
    EditorRecord& r = t.record;
    if (r.CursorColumn < kMaxLineLength) {
        const int16_t steps = ArrowSteps(t, scan::Right);
        t.io.EraseCursorBar();
        r.CursorColumn = AsInt16(r.CursorColumn + steps);
        ScrollRight(t);
    } else {
        t.io.EraseCursorBar();
    }
    if (t.WrapOn() && r.CursorColumn > r.WrapColumn) {
        // Past the margin to the start of the next line.
        r.CursorColumn = 1;
        r.FirstColumn = 1;
        r.CursorLine = AsInt16(r.CursorLine + 1);
        ScrollDown(t);
        t.state.redraw = true;
        InvalidateMarking(t);
    }
}

void WordLeft(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    do {
        if (r.CursorColumn == 1 && r.CursorLine > 1) {
            r.CursorLine = AsInt16(r.CursorLine - 1);
            r.CursorColumn = AsInt16(std::max(t.Length(r.CursorLine), 1));
            InvalidateMarking(t);
        }
        const std::string& line = t.CursorText();
        bool skipping = true;
        while (r.CursorColumn > 1) {
            r.CursorColumn = AsInt16(r.CursorColumn - 1);
            const bool delimiter = IsDelimiter(line, r.CursorColumn);
            if (skipping && !delimiter) {
                skipping = false;
            } else if (!skipping && delimiter) {
                r.CursorColumn = AsInt16(r.CursorColumn + 1);
                break;
            }
        }
    } while (r.CursorLine != 1 && IsDelimiter(t.CursorText(), r.CursorColumn));
    r.CursorColumn = std::min(r.CursorColumn, kMaxMovedColumn);
    EnsureVisible(t);
}

void WordRight(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    // The walk counts in 32 bits: a line may be longer than a column number can say.
    int column = r.CursorColumn;
    do {
        const std::string& line = t.CursorText();
        const auto length = static_cast<int>(line.size());
        bool skipping = true;
        while (column <= length) {
            ++column;
            const bool delimiter = IsDelimiter(line, column);
            if (skipping && delimiter)
                skipping = false;
            else if (!skipping && !delimiter)
                break;
        }
        if (column <= length || r.CursorLine >= r.LastLine)
            break;
        column = 1;
        r.CursorLine = AsInt16(r.CursorLine + 1);
        InvalidateMarking(t);
    } while (IsDelimiter(t.CursorText(), column));
    r.CursorColumn = AsInt16(std::min<int>(column, kMaxMovedColumn));
    EnsureVisible(t);
}

void Home(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    auto column = AsInt16(LeadingBlanksFrom(t.CursorText(), 1) + 1);
    if (column == r.CursorColumn)
        column = 1;
    r.CursorColumn = std::min(column, kMaxMovedColumn);
    EnsureVisible(t);
}

void End(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    const std::string& line = t.CursorText();
    r.CursorColumn =
        std::min(AsInt16(static_cast<int>(line.size()) + SentenceGap(line) + 1), kMaxMovedColumn);
    EnsureVisible(t);
}

void PageUp(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    if (r.FirstLine <= 1)
        return;
    const int d = r.FirstLine - std::max(1, r.FirstLine - r.Rows);
    r.FirstLine = AsInt16(r.FirstLine - d);
    r.CursorLine = AsInt16(std::max(1, r.CursorLine - d));
    t.state.redraw = true;
}

void PageDown(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    if (t.N() - 2 * r.Rows < r.FirstLine) {
        // The last view position; the cursor keeps its row in the window.
        const int16_t first = LastFirstLine(t);
        r.CursorLine = AsInt16(r.CursorLine + first - r.FirstLine);
        r.FirstLine = first;
    } else {
        r.FirstLine = AsInt16(r.FirstLine + r.Rows);
        r.CursorLine = AsInt16(r.CursorLine + r.Rows);
    }
    r.CursorLine = std::clamp<int16_t>(r.CursorLine, 1, t.N());
    t.state.redraw = true;
}

void TextStart(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    r.CursorColumn = 1;
    r.CursorLine = 1;
    r.FirstLine = 1;
    r.FirstColumn = 1;
    t.state.redraw = true;
}

void TextEnd(EditText& t) {
    EditorRecord& r = t.record;
    t.io.EraseCursorBar();
    if (r.FirstLine > t.N() - r.Rows || r.LastLine <= 0)
        return;
    r.CursorLine = r.LastLine;
    if (r.CursorLine - r.FirstLine < 1 || r.CursorLine - r.FirstLine >= r.Rows) {
        r.FirstLine = std::max<int16_t>(AsInt16(r.CursorLine - r.Rows + 1), 1);
        t.state.redraw = true;
    }
    r.CursorColumn = std::min(AsInt16(t.Length(r.CursorLine) + 1), kMaxMovedColumn);
    if (r.CursorColumn < r.FirstColumn) {
        r.FirstColumn = std::max<int16_t>(1, AsInt16(r.CursorColumn - r.Columns + 1));
        t.state.redraw = true;
    } else if (r.CursorColumn >= r.FirstColumn + r.Columns) {
        r.FirstColumn = AsInt16(r.CursorColumn - r.Columns + 1);
        t.state.redraw = true;
    }
}

// ---- The line limit ----------------------------------------------------------------------

// The keys that can lengthen a line: typing, Tab's blanks, and the joins of Backspace and Del,
// which leave it to the wrap to cut the line down again. `key` is not processed yet.
bool MayLengthenLines(const EditText& t, const std::string& key) {
    if (key.size() == 1) {
        const auto code = static_cast<uint8_t>(key[0]);
        return code >= t.state.lowestTypingCode || code == control::Tab ||
               code == control::Backspace;
    }
    return key == ExtendedKey(scan::Del);
}

// ---- Dispatch ------------------------------------------------------------------------------

// The most keys one Ctrl+V types: more than a full note holds.
constexpr size_t kMaxClipboardKeys = 65536;

// Ctrl+V: the desktop clipboard's text, typed key by key as if the user typed it, so that each
// character wraps and meets the line limit as a typed one does.
void TypeClipboard(EditText& t, bool modal) {
    for (const std::string& key : ClipboardKeys(t.io.ClipboardText(), kMaxClipboardKeys))
        ProcessKey(t, key, modal);
}

KeyOutcome ControlKeyPressed(EditText& t, uint8_t code, bool modal) {
    switch (code) {
    case control::Backspace:
        Backspace(t);
        break;
    case control::Tab:
        Tab(t);
        break;
    case control::Enter:
        Enter(t);
        break;
    case control::CtrlN:
        InsertEmptyLine(t);
        break;
    case control::CtrlP:
        t.state.lowestTypingCode = 0;
        MarkLineEdited(t);
        break;
    case control::CtrlY:
        DeleteCursorLine(t);
        break;
    case control::CtrlV:
        TypeClipboard(t, modal);
        break;
    case control::Esc:
        if (modal)
            return KeyOutcome::Escape;
        t.record.KeyNotUsed = -1;
        break;
    default:
        t.record.KeyNotUsed = -1;
        break;
    }
    return KeyOutcome::Done;
}

void ExtendedKeyPressed(EditText& t, uint8_t scanCode) {
    EditorRecord& r = t.record;
    switch (scanCode) {
    case scan::Up:
        CursorUp(t);
        break;
    case scan::Down:
        CursorDown(t);
        break;
    case scan::Left:
        CursorLeft(t);
        break;
    case scan::Right:
        CursorRight(t);
        break;
    case scan::CtrlLeft:
        WordLeft(t);
        break;
    case scan::CtrlRight:
        WordRight(t);
        break;
    case scan::Home:
        Home(t);
        break;
    case scan::End:
        End(t);
        break;
    case scan::CtrlHome:
        t.io.EraseCursorBar();
        r.CursorLine = r.FirstLine;
        break;
    case scan::CtrlEnd:
        t.io.EraseCursorBar();
        r.CursorLine = std::min(AsInt16(r.FirstLine + r.Rows - 1), t.N());
        break;
    case scan::PgUp:
        PageUp(t);
        break;
    case scan::PgDn:
        PageDown(t);
        break;
    case scan::CtrlPgUp:
        TextStart(t);
        break;
    case scan::CtrlPgDn:
        TextEnd(t);
        break;
    case scan::Ins:
        // The bar is drawn again in the colour of the new mode.
        t.io.EraseCursorBar();
        t.state.typingMode = t.InsertMode() ? 1 : -1;
        break;
    case scan::Del:
        Delete(t);
        break;
    case scan::ShiftTab:
        ShiftTab(t);
        break;
    default:
        r.KeyNotUsed = -1;
        break;
    }
}

// After every key: a line edited in place loses its trailing blanks once the cursor has left
// it, and the record's invariants hold again (LastLine names the last line holding text, the
// cursor lies within lines 1 ... N and columns 1 ... 256, the view invariant).
void TidyAfterKey(EditText& t) {
    EditorRecord& r = t.record;
    EditorState& s = t.state;
    r.CursorLine = std::clamp<int16_t>(r.CursorLine, 1, t.N());
    r.CursorColumn = std::clamp<int16_t>(r.CursorColumn, 1, kMaxLineLength);
    if (s.lineEdited && r.CursorLine != s.editedLine) {
        if (s.editedLine >= 1 && s.editedLine <= t.N())
            TrimTrailingBlanks(t.Line(s.editedLine));
        s.lineEdited = false;
    }
    const int16_t used = LastUsedLine(t.N(), t.lines);
    if (s.openedLine != 0 && (s.openedLine <= used || s.openedLine > t.N()))
        s.openedLine = 0; // text reached it, or beyond it
    r.LastLine = std::max(used, s.openedLine);
    const int16_t lastFirst = LastFirstLine(t);
    if (r.FirstLine > lastFirst || r.FirstLine < 1 || r.FirstColumn < 1) {
        r.FirstLine = std::clamp<int16_t>(r.FirstLine, 1, lastFirst);
        r.FirstColumn = std::max<int16_t>(r.FirstColumn, 1);
        s.redraw = true;
    }
}

} // namespace

KeyOutcome ProcessKey(EditText& t, const std::string& key, bool modal) {
    if (key.empty())
        return KeyOutcome::Done;
    t.state.keyStartLine = t.record.CursorLine;
    // A key that would carry a line beyond kMaxLineLength (in a full text, where the wrap finds
    // no line for the carried words) is taken back whole and refused with the bell. The
    // checkpoint starts at the line above the cursor, which Backspace's join writes.
    std::optional<TextCheckpoint> checkpoint;
    if (MayLengthenLines(t, key))
        checkpoint.emplace(t, AsInt16(t.record.CursorLine - 1));
    KeyOutcome outcome = KeyOutcome::Done;
    if (key.size() == 1) {
        const auto code = static_cast<uint8_t>(key[0]);
        if (code >= t.state.lowestTypingCode) {
            TypeCharacter(t, key[0]);
            t.state.lowestTypingCode = 32;
        } else {
            outcome = ControlKeyPressed(t, code, modal);
        }
    } else if (key.size() == 2 && key[0] == '\0') {
        ExtendedKeyPressed(t, static_cast<uint8_t>(key[1]));
    } else {
        t.record.KeyNotUsed = -1;
    }
    if (checkpoint && checkpoint->TakeBackIfPastLimit(t))
        t.io.Bell();
    if (key.size() == 1 && FreeStringSpace(t) < kLowStringSpaceBytes) {
        t.io.Bell();
        t.record.Status = 1;
    }
    if (outcome == KeyOutcome::Done)
        TidyAfterKey(t);
    return outcome;
}

} // namespace qb
