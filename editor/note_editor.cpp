// EditNote and its actions: initialisation on Open, the redraw steps (line count, margin,
// reflow, window), and the cycle that draws the cursor bar, processes a key, updates the
// screen, reads the next key and erases the bar again.
#include "note_editor.h"

#include "cursor_view.h"
#include "edit_text.h"
#include "editing_keys.h"
#include "editor_display.h"
#include "editor_mouse.h"
#include "marking.h"
#include "support.h"
#include "word_wrap.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace qb {

namespace {

// The editing rules' window on the machine: drawing goes to the editor's display, the
// keyboard, clock and bell to the machine. The budgets are the machine's memory figures.
class MachineIo final : public EditorIo {
public:
    MachineIo(Toolkit& tk, EditorDisplay& display) : tk_(tk), display_(display) {}

    void FlashCursorRow(int16_t background) override { display_.FlashCursorRow(background); }
    void EraseCursorBar() override { display_.EraseCursorBar(); }
    void RepaintWindow() override { display_.RepaintWindow(); }
    void RepaintCursorLine() override { display_.RepaintCursorLine(); }
    void WriteAtCursor(const std::string& text) override { display_.WriteAtCursor(text); }
    int16_t KeyPeek() override { return qb::KeyPeek(tk_.pc); }
    void DropKey() override { tk_.pc.keyboard().Pop(); }
    void FlushKeys() override { qb::FlushKeys(tk_.pc); }
    void PauseTicks(int16_t ticks) override { qb::PauseTicks(tk_.pc, ticks); }
    void Bell() override { tk_.pc.Bell(); }
    int32_t TextBudgetBytes() override { return tk_.pc.freeStringSpace; }
    int32_t LargeBufferBudgetBytes() override { return tk_.pc.freeFarMemory; }

    bool ShiftDown() override { return qb::ShiftDown(tk_.pc) != 0; }
    std::string ReadKey() override { return tk_.pc.ReadKey(); }
    void PrintLine(const std::string& text) override { tk_.pc.printer().PrintLine(text); }
    std::string ClipboardText() override { return tk_.pc.ClipboardText(); }
    void SetClipboardText(const std::string& utf8) override { tk_.pc.SetClipboardText(utf8); }
    void RedrawRuler() override { display_.RedrawRuler(); }
    MousePress MousePressInfo() override {
        MousePress press;
        qb::MousePressInfo(tk_, 1, press.buttons, press.presses, press.x, press.y);
        return press;
    }
    void MouseState(int16_t& x, int16_t& y, int16_t& buttons) override {
        qb::MouseState(tk_, x, y, buttons);
    }
    int16_t MouseWheel() override { return qb::MouseWheel(tk_); }
    float ClockSeconds() override { return static_cast<float>(tk_.pc.Timer()); }

private:
    Toolkit& tk_;
    EditorDisplay& display_;
};

enum class Reflow { AllLines, FromCursor };

// Everything one call of EditNote works with.
class EditorCall {
public:
    EditorCall(Toolkit& tk, EditorState& state, std::vector<std::string>& lines,
               EditorRecord& record)
        : tk_(tk), display_(tk, lines, record, state),
          io_(tk, display_), text_{lines, record, state, io_} {}

    // Open and Modal: the record's window, cursor and view corrected, the typing mode taken.
    void Initialise() {
        EditorRecord& r = text_.record;
        EditorState& s = text_.state;
        r.Status = 0;
        s.previousMargin = r.WrapColumn;
        r.TabWidth = std::max<int16_t>(r.TabWidth, 1);
        s.typingMode = r.InsertMode == 1 ? 1 : -1;
        s.lowestTypingCode = 32;
        // A line edited in a previous note is not a line of this one.
        s.lineEdited = false;
        display_.BuildRuler();
        r.TopRow = 4;
        r.LeftColumn = 2;
        r.FirstColumn = std::max<int16_t>(r.FirstColumn, 1);
        r.CursorColumn = std::max<int16_t>(r.CursorColumn, 1);
        r.FirstLine = std::max<int16_t>(r.FirstLine, 1);
        r.CursorLine = std::max<int16_t>(r.CursorLine, 1);
        TakeLineCount();
        EnsureVisible(text_);
    }

    // Steps 1-4 of every redraw.
    void RedrawSteps(Reflow reflow) {
        EditorRecord& r = text_.record;
        EditorState& s = text_.state;
        TakeLineCount();
        if (r.WrapColumn != 0) {
            s.hardLineEnd.assign(1, kHardLineEnd);
            r.WrapColumn = std::clamp<int16_t>(r.WrapColumn, 10, 255);
            if (reflow == Reflow::AllLines) {
                WrapAll(text_, 1);
            } else {
                const int16_t k = r.CursorLine;
                ReflowLine(text_, k);
                PullUp(text_, k);
            }
        } else {
            s.hardLineEnd.clear();
        }
        s.previousMargin = r.WrapColumn;
        display_.BuildRuler();
        display_.DrawEditorFrame();
    }

    // Steps 1-3 of the cycle: cursor bar, the key, the screen and the marking outline.
    KeyOutcome ProcessAndUpdate(const std::string& key, bool modal) {
        display_.DrawCursorBar();
        text_.record.KeyNotUsed = 0;
        if (ProcessKey(text_, key, modal) == KeyOutcome::Escape)
            return KeyOutcome::Escape;
        display_.UpdateStatus();
        if (!key.empty()) {
            // A marking that shows no outline (no longer valid, or out of view) keeps none of
            // the one drawn before.
            if (const std::optional<OutlineCells> cells = MarkingOutline(text_))
                display_.DrawOutline(*cells);
            else
                display_.WipeOutline();
        }
        return KeyOutcome::Done;
    }

    // Step 5: the next key, read without waiting, with its scan code, then the mouse, which
    // may replace it (the key then has no scan code). The bar is shown while the machine
    // polls, which is when the desktop presents. A click on a command-bar button ends the
    // cycle at once with that button's key.
    MouseOutcome ReadNextKey(std::string& key, uint8_t& scanCode) {
        if (!display_.CursorBarDrawn())
            display_.DrawCursorBar();
        const std::optional<BiosKey> read = tk_.pc.ReadBiosKey();
        key = read ? KeyText(*read) : std::string();
        const std::string typed = key;
        const MouseOutcome outcome = ReadMouse(text_, key);
        scanCode = read && key == typed ? read->scan : uint8_t{0};
        return outcome;
    }

    // Step 6: marking and the block keys.
    void PreprocessKey(std::string& key, uint8_t scanCode) {
        PreprocessBlockKeys(text_, key, scanCode);
    }

    // Before every return: the bar erased, the typing mode written back.
    void Finish() {
        display_.EraseCursorBar();
        text_.record.InsertMode = text_.state.typingMode;
    }

    void Release() { display_.Release(); }

    // N from a caller that may have changed the array between calls (a Step before any Open
    // takes it as it is).
    void KeepLineCountInArray() {
        EditorState& s = text_.state;
        const int16_t top = ArrayTop();
        if (s.lastIndex < 1 || s.lastIndex > top)
            s.lastIndex = top;
        EditorRecord& r = text_.record;
        r.CursorLine = std::clamp<int16_t>(r.CursorLine, 1, s.lastIndex);
    }

private:
    int16_t ArrayTop() const {
        const size_t top = text_.lines.size() - 1;
        return static_cast<int16_t>(std::min<size_t>(top, std::numeric_limits<int16_t>::max()));
    }

    // N and LastLine counted again; the cursor and the view brought within the array.
    void TakeLineCount() {
        EditorRecord& r = text_.record;
        EditorState& s = text_.state;
        s.lastIndex = ArrayTop();
        r.LastLine = LastUsedLine(s.lastIndex, text_.lines);
        s.openedLine = 0;
        r.CursorLine = std::clamp<int16_t>(r.CursorLine, 1, s.lastIndex);
        r.CursorColumn = std::clamp<int16_t>(r.CursorColumn, 1, 256);
        r.FirstLine = std::clamp<int16_t>(r.FirstLine, 1, LastFirstLine(text_));
    }

    Toolkit& tk_;
    EditorDisplay display_;
    MachineIo io_;
    EditText text_;
};

} // namespace

void EditNote(Toolkit& tk, EditorState& state, std::vector<std::string>& lines, std::string& key,
              EditAction& action, EditorRecord& record) {
    if (lines.size() < 2)
        lines.resize(2);
    EditorCall call(tk, state, lines, record);
    switch (action) {
    case EditAction::Release:
        call.Release();
        action = EditAction::Open;
        return;
    case EditAction::Open:
    case EditAction::Redraw:
    case EditAction::RedrawFromCursor:
        if (action == EditAction::Open)
            call.Initialise();
        call.RedrawSteps(action == EditAction::RedrawFromCursor ? Reflow::FromCursor
                                                                : Reflow::AllLines);
        call.ProcessAndUpdate(key, false);
        call.Finish();
        key.clear();
        action = EditAction::Step;
        return;
    case EditAction::Step:
        call.KeepLineCountInArray();
        call.ProcessAndUpdate(key, false);
        action = EditAction::Step;
        // A command-bar click returns its key as it is: no block keys, the cursor bar left
        // drawn, the typing mode not written back.
        if (uint8_t scanCode = 0; call.ReadNextKey(key, scanCode) != MouseOutcome::CommandBarKey) {
            call.PreprocessKey(key, scanCode);
            call.Finish();
        }
        return;
    case EditAction::Modal:
        call.Initialise();
        call.RedrawSteps(Reflow::AllLines);
        while (call.ProcessAndUpdate(key, true) != KeyOutcome::Escape) {
            uint8_t scanCode = 0;
            do {
                if (call.ReadNextKey(key, scanCode) == MouseOutcome::CommandBarKey) {
                    action = EditAction::Modal;
                    return;
                }
            } while (key.empty());
            call.PreprocessKey(key, scanCode);
            call.Finish();
        }
        call.Finish();
        call.Release();
        key.clear();
        action = EditAction::Modal;
        return;
    }
}

} // namespace qb
