// Test helpers for the note editor's rules: a recorder behind the editor's seam (no screen, a
// scripted BIOS buffer) and a fixture holding a note-sized line array with the note screen's
// record, so that a test can set lines, run keys and read the text back.
#pragma once

#include "edit_text.h"
#include "editing_keys.h"

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace qb::editor_test {

class RecordingIo final : public EditorIo {
public:
    void FlashCursorRow(int16_t background) override {
        if (background == 7)
            ++insertFlashes;
        else
            ++deleteFlashes;
    }
    void EraseCursorBar() override { ++barErases; }
    void RepaintWindow() override { ++windowRepaints; }
    void RepaintCursorLine() override { ++lineRepaints; }
    void WriteAtCursor(const std::string& text) override { writes.push_back(text); }
    int16_t KeyPeek() override { return waiting.empty() ? int16_t{0} : waiting.front(); }
    void DropKey() override {
        if (!waiting.empty())
            waiting.pop_front();
    }
    void FlushKeys() override {
        waiting.clear();
        ++flushes;
    }
    void PauseTicks(int16_t ticks) override { pausedTicks += ticks; }
    void Bell() override { ++bells; }
    int32_t TextBudgetBytes() override { return budget; }
    int32_t LargeBufferBudgetBytes() override { return farBudget; }

    int insertFlashes = 0;
    int deleteFlashes = 0;
    int barErases = 0;
    int windowRepaints = 0;
    int lineRepaints = 0;
    std::vector<std::string> writes;
    std::deque<int16_t> waiting; // KeyPeek values of the keys in the BIOS buffer
    int flushes = 0;
    int pausedTicks = 0;
    int bells = 0;
    int32_t budget = 64000;
    int32_t farBudget = 300000;
};

// A line array of 160 entries (N = 159) and the record the note screen gives the editor,
// after Open: window at row 4, column 2, cursor and view at line 1, column 1, insert mode.
struct TextFixture {
    explicit TextFixture(int16_t wrapColumn = 77, int16_t lastIndex = 159)
        : lines(static_cast<size_t>(lastIndex) + 1) {
        record = NoteWindowRecord();
        record.WrapColumn = wrapColumn;
        record.LeftColumn = 2;
        record.TopRow = 4;
        record.FirstColumn = 1;
        record.FirstLine = 1;
        record.CursorColumn = 1;
        record.CursorLine = 1;
        state.lastIndex = lastIndex;
        state.typingMode = -1;
        state.previousMargin = wrapColumn;
        if (wrapColumn != 0)
            state.hardLineEnd = "\xFF";
    }

    // Lines 1, 2, ... of the note; LastLine follows.
    void SetText(const std::vector<std::string>& newText) {
        for (auto& line : lines)
            line.clear();
        for (size_t i = 0; i < newText.size(); ++i)
            lines[i + 1] = newText[i];
        record.LastLine = 0;
        for (size_t k = lines.size() - 1; k >= 1; --k) {
            if (!lines[k].empty()) {
                record.LastLine = static_cast<int16_t>(k);
                break;
            }
        }
    }

    // Lines 1 ... LastLine.
    std::vector<std::string> Text() const {
        return std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + record.LastLine);
    }

    void Cursor(int16_t line, int16_t column) {
        record.CursorLine = line;
        record.CursorColumn = column;
    }

    void Overwrite() { state.typingMode = 1; }

    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            ProcessKey(text, key, false);
    }

    std::vector<std::string> lines;
    EditorRecord record;
    EditorState state;
    RecordingIo io;
    EditText text{lines, record, state, io};
};

// A readable picture of lines for failure messages: each line quoted, 255 shown as <HLE>.
inline std::string Show(const std::vector<std::string>& lines) {
    std::ostringstream out;
    out << "{";
    for (size_t i = 0; i < lines.size(); ++i) {
        out << (i ? ", " : "") << '"';
        for (const char c : lines[i]) {
            if (c == '\xFF')
                out << "<HLE>";
            else
                out << c;
        }
        out << '"';
    }
    out << "}";
    return out.str();
}

// Words of four letters one blank apart, cut to `length` characters: a text as long as a test
// needs that the wrap can cut anywhere. A length that is no multiple of five ends in a letter.
inline std::string Words(size_t length, char letter = 'a') {
    std::string text(length, letter);
    for (size_t i = 4; i < length; i += 5)
        text[i] = ' ';
    return text;
}

} // namespace qb::editor_test
