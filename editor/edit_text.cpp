// Whole-line insertion and deletion on the note's line array, the hard line end, and the
// editor's measure of free string space.
#include "edit_text.h"

#include "colours.h"
#include "support.h"

#include <algorithm>

namespace qb {

int32_t FreeStringSpace(const EditText& t) {
    int64_t inUse = 0;
    for (const std::string& line : t.lines)
        inUse += static_cast<int64_t>(line.size());
    inUse += static_cast<int64_t>(t.state.baseRuler.size() + t.state.shownRuler.size() +
                                  t.state.CopyText.size());
    const int64_t free = static_cast<int64_t>(t.io.TextBudgetBytes()) - inUse;
    return static_cast<int32_t>(std::clamp<int64_t>(free, INT32_MIN, INT32_MAX));
}

int32_t FreeFarMemory(const EditText& t) {
    const int64_t free = static_cast<int64_t>(t.io.LargeBufferBudgetBytes()) -
                         static_cast<int64_t>(t.state.copyBuffer.cells.size());
    return static_cast<int32_t>(std::clamp<int64_t>(free, INT32_MIN, INT32_MAX));
}

int CharactersPastLimit(const EditText& t, int16_t first) {
    int past = 0;
    for (int16_t k = std::max<int16_t>(first, 1); k <= t.N(); ++k)
        past += std::max(t.Length(k) - kMaxLineLength, 0);
    return past;
}

TextCheckpoint::TextCheckpoint(const EditText& t, int16_t first)
    : first_(std::clamp<int16_t>(first, 1, static_cast<int16_t>(t.N() + 1))),
      lines_(t.lines.begin() + first_, t.lines.begin() + t.N() + 1), record_(t.record),
      lineEdited_(t.state.lineEdited), editedLine_(t.state.editedLine),
      openedLine_(t.state.openedLine), pastLimit_(CharactersPastLimit(t, first_)) {}

bool TextCheckpoint::TakeBackIfPastLimit(EditText& t) const {
    if (CharactersPastLimit(t, first_) <= pastLimit_)
        return false;
    std::copy(lines_.begin(), lines_.end(), t.lines.begin() + first_);
    const int16_t status = t.record.Status;
    t.record = record_;
    t.record.Status = status;
    t.state.lineEdited = lineEdited_;
    t.state.editedLine = editedLine_;
    t.state.openedLine = openedLine_;
    // What the edit drew (typed characters, a flash bar) is painted over at the next status
    // update.
    t.state.redraw = true;
    return true;
}

bool InsertLineAt(EditText& t, int16_t k, std::string text) {
    EditorRecord& r = t.record;
    if (k < 1 || k > t.N())
        return false;
    if (k > r.LastLine) {
        t.Line(k) = std::move(text);
        r.LastLine = k;
        return true;
    }
    if (r.LastLine >= t.N()) {
        // Moving the lines down would push line N out of the array.
        r.Status = 2;
        return false;
    }
    t.io.FlashCursorRow(colours::kLightGrey);
    r.LastLine = static_cast<int16_t>(r.LastLine + 1);
    RotateIn(t.lines, k, text, static_cast<int16_t>(r.LastLine - k));
    if (t.state.openedLine >= k)
        t.state.openedLine = static_cast<int16_t>(t.state.openedLine + 1);
    return true;
}

void DeleteLineAt(EditText& t, int16_t k) {
    EditorRecord& r = t.record;
    if (k < 1 || k > r.LastLine || k > t.N())
        return;
    t.io.FlashCursorRow(colours::kRed);
    RotateUp(t.lines, k, static_cast<int16_t>(r.LastLine - k));
    t.Line(r.LastLine).clear();
    if (t.state.openedLine == k)
        t.state.openedLine = 0;
    else if (t.state.openedLine > k)
        t.state.openedLine = static_cast<int16_t>(t.state.openedLine - 1);
    // Lines above the one removed may be empty: LastLine names the last one that holds text
    // (or the line Ctrl+N opened, while that is the last one).
    r.LastLine =
        std::max(LastUsedLine(static_cast<int16_t>(r.LastLine - 1), t.lines), t.state.openedLine);
}

int HardLineEndAt(const EditText& t, int16_t k) {
    if (t.state.hardLineEnd.empty())
        return 0;
    const size_t at = t.Line(k).find(t.state.hardLineEnd);
    return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

void RemoveHardLineEnd(EditText& t, int16_t k, int position) {
    std::string& line = t.Line(k);
    if (position < 1 || static_cast<size_t>(position) > line.size())
        return;
    line.erase(static_cast<size_t>(position - 1), t.state.hardLineEnd.size());
    // The characters after the marker move left on screen too: a key that only writes the
    // characters it typed, or repaints the cursor line, would leave them a cell too far right.
    t.state.redraw = true;
    EditorRecord& r = t.record;
    if (r.CursorLine == k && r.CursorColumn > position)
        r.CursorColumn = static_cast<int16_t>(r.CursorColumn - 1);
    // A line that held only the marker (Enter on an empty line with wrap on) holds no text
    // once it is gone: when it was the last line, LastLine goes back to the last one that
    // still holds text (or to the line Ctrl+N opened), as after a deletion.
    if (line.empty() && k == r.LastLine)
        r.LastLine =
            std::max(LastUsedLine(static_cast<int16_t>(k - 1), t.lines), t.state.openedLine);
}

void TrimTrailingBlanks(std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

int LeadingBlanksFrom(const std::string& text, int column) {
    int count = 0;
    for (size_t i = static_cast<size_t>(std::max(column, 1) - 1); i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\0')
            break;
        ++count;
    }
    return count;
}

void MarkLineEdited(EditText& t) {
    t.state.lineEdited = true;
    t.state.editedLine = t.state.keyStartLine;
}

} // namespace qb
