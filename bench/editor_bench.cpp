// Benchmarks of the note editor: one Step that types a character in the middle of a wrapped
// paragraph, with its screen update, on the headless machine; WrapAll over a long note; a page
// repaint; the paste of a block into a note; and one cycle of a mouse drag that marks.
#include "bios/bios_keys.h"
#include "edit_text.h"
#include "editor_record.h"
#include "editor_state.h"
#include "headless_machine.h"
#include "host/data_folder.h"
#include "note_editor.h"
#include "support.h"
#include "toolkit.h"
#include "word_wrap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Words of 1 to 9 letters with one blank between them, about `length` characters, the same
// for a given seed.
std::string WordText(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> wordLength(1, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        const int n = wordLength(random);
        for (int i = 0; i < n; ++i)
            text += static_cast<char>(letter(random));
    }
    text.resize(length);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The seam with nothing behind it: WrapAll alone, without a screen.
class NoIo final : public qb::EditorIo {
public:
    void FlashCursorRow(int16_t) override {}
    void EraseCursorBar() override {}
    void RepaintWindow() override {}
    void RepaintCursorLine() override {}
    void WriteAtCursor(const std::string&) override {}
    int16_t KeyPeek() override { return 0; }
    void DropKey() override {}
    void FlushKeys() override {}
    void PauseTicks(int16_t) override {}
    void Bell() override {}
    int32_t TextBudgetBytes() override { return std::numeric_limits<int32_t>::max(); }
    int32_t LargeBufferBudgetBytes() override { return std::numeric_limits<int32_t>::max(); }
};

// A paragraph of words that wraps at 77 into exactly `lines` lines.
std::string Paragraph(int lines) {
    std::vector<std::string> probe(400);
    qb::EditorRecord record = qb::NoteWindowRecord();
    record.FirstLine = record.FirstColumn = record.CursorLine = record.CursorColumn = 1;
    qb::EditorState editor;
    editor.lastIndex = 399;
    editor.hardLineEnd = "\xFF";
    NoIo io;
    qb::EditText text{probe, record, editor, io};
    for (size_t length = static_cast<size_t>(lines) * 70;; length += 5) {
        for (auto& line : probe)
            line.clear();
        probe[1] = WordText(length, 7);
        record.LastLine = 1;
        qb::WrapAll(text, 1);
        if (record.LastLine >= lines)
            return WordText(length, 7);
    }
}

// Typing one character in the middle of a 40-line paragraph wrapped at 77, with the screen
// update: the insertion, the carry of words down the paragraph, and the repaint of what
// changed. Argument 0 types where no word has to move; argument 1 where the carry runs
// furthest down the paragraph.
void BM_EditorTypeInParagraph(benchmark::State& state) {
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 0, 0, 0});
    pc.idleLimitMicros = qb::HeadlessMachine::kNoIdleLimit;
    qb::Toolkit tk(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::EditorState editor;
    std::vector<std::string> lines(160);
    qb::EditorRecord record = qb::NoteWindowRecord();
    // One line of words that Open wraps into the paragraph, then a blank line and more text.
    lines[1] = Paragraph(40);
    lines[3] = WordText(300, 8);
    std::string key;
    auto action = qb::EditAction::Open;
    qb::EditNote(tk, editor, lines, key, action, record);
    int paragraphLines = 0;
    while (!lines[static_cast<size_t>(paragraphLines + 1)].empty())
        ++paragraphLines;
    // The line to type into, at column 30 of lines 10 ... 30: for argument 0 the one whose
    // Step changes the fewest lines, for 1 the most (the longest carry down the paragraph).
    // The view then starts at that line, so that every line the carry changes is shown.
    auto changedBy = [&](int16_t k) {
        std::vector<std::string> trialLines = lines;
        qb::EditorRecord trialRecord = record;
        qb::EditorState trialEditor = editor;
        trialRecord.CursorLine = k;
        trialRecord.CursorColumn = 30;
        std::string trialKey = "x";
        auto trialAction = qb::EditAction::Step;
        qb::EditNote(tk, trialEditor, trialLines, trialKey, trialAction, trialRecord);
        int changed = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            changed += trialLines[i] != lines[i];
        return changed;
    };
    int16_t target = 10;
    int targetChanges = changedBy(target);
    for (int16_t k = 11; k <= 30; ++k) {
        const int changes = changedBy(k);
        if (state.range(0) == 1 ? changes > targetChanges : changes < targetChanges) {
            target = k;
            targetChanges = changes;
        }
    }
    // Open again with that view, which draws the whole window over the trials.
    record.CursorLine = target;
    record.CursorColumn = 30;
    record.FirstLine = target;
    action = qb::EditAction::Open;
    qb::EditNote(tk, editor, lines, key, action, record);
    key.clear();
    qb::EditNote(tk, editor, lines, key, action, record);

    const std::vector<std::string> savedLines = lines;
    const qb::EditorRecord savedRecord = record;
    const qb::EditorState savedEditor = editor;
    int changedLines = 0;
    for (auto _ : state) {
        key = "x";
        action = qb::EditAction::Step;
        qb::EditNote(tk, editor, lines, key, action, record);
        state.PauseTiming();
        changedLines = 0;
        for (size_t k = 0; k < lines.size(); ++k)
            changedLines += lines[k] != savedLines[k];
        lines = savedLines;
        record = savedRecord;
        editor = savedEditor;
        state.ResumeTiming();
    }
    state.counters["paragraph_lines"] = paragraphLines;
    state.counters["changed_lines"] = changedLines;
    state.counters["cursor_line"] = target;
    state.counters["first_line"] = savedRecord.FirstLine;
}
BENCHMARK(BM_EditorTypeInParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 60 lines of 250 characters of words wrapped at 77. The array is large enough for the
// wrapped text (about 200 lines), so the whole note is reflowed without running full.
void BM_WrapAllLongNote(benchmark::State& state) {
    std::vector<std::string> original(321);
    for (size_t k = 1; k <= 60; ++k)
        original[k] = WordText(250, static_cast<uint32_t>(k));
    std::vector<std::string> lines = original;
    qb::EditorRecord record = qb::NoteWindowRecord();
    record.LeftColumn = 2;
    record.TopRow = 4;
    record.FirstLine = 1;
    record.FirstColumn = 1;
    record.CursorLine = 1;
    record.CursorColumn = 1;
    qb::EditorState editor;
    editor.lastIndex = 320;
    editor.hardLineEnd = "\xFF";
    editor.previousMargin = 77;
    NoIo io;
    qb::EditText text{lines, record, editor, io};
    int16_t wrappedLines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lines = original;
        record.LastLine = 60;
        state.ResumeTiming();
        qb::WrapAll(text, 1);
        wrappedLines = record.LastLine;
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["wrapped_lines"] = wrappedLines;
    state.counters["status"] = record.Status;
}
BENCHMARK(BM_WrapAllLongNote)->Unit(benchmark::kMicrosecond);

// A page down in a full note: every text row changes, so the whole window is repainted.
void BM_EditorPageDown(benchmark::State& state) {
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 0, 0, 0});
    pc.idleLimitMicros = qb::HeadlessMachine::kNoIdleLimit;
    qb::Toolkit tk(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::EditorState editor;
    std::vector<std::string> lines(160);
    for (size_t k = 1; k < lines.size(); ++k)
        lines[k] = WordText(76, static_cast<uint32_t>(k));
    qb::EditorRecord record = qb::NoteWindowRecord();
    std::string key;
    auto action = qb::EditAction::Open;
    qb::EditNote(tk, editor, lines, key, action, record);
    const qb::EditorRecord savedRecord = record;
    const qb::EditorState savedEditor = editor;
    for (auto _ : state) {
        key = qb::ExtendedKey(qb::scan::PgDn);
        action = qb::EditAction::Step;
        qb::EditNote(tk, editor, lines, key, action, record);
        state.PauseTiming();
        record = savedRecord;
        editor = savedEditor;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorPageDown)->Unit(benchmark::kMicrosecond);

// Shift+Ins with a block of 20 rows of 60 columns in the copy buffer, at column 1 of line 40 of
// a note of 100 lines: each row goes into a new line (behind its grey flash), and the next
// call repaints the window. Both calls are timed.
void BM_PasteBlock(benchmark::State& state) {
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 0, 0, 0});
    pc.idleLimitMicros = std::numeric_limits<int64_t>::max() / 4;
    qb::Toolkit tk(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::EditorState editor;
    std::vector<std::string> lines(160);
    for (size_t k = 1; k <= 100; ++k)
        lines[k] = WordText(70, static_cast<uint32_t>(k));
    qb::EditorRecord record = qb::NoteWindowRecord();
    record.CursorLine = 40;
    record.FirstLine = 30;
    std::string key;
    auto action = qb::EditAction::Open;
    qb::EditNote(tk, editor, lines, key, action, record);
    qb::CopyBuffer& buffer = editor.copyBuffer;
    for (int16_t row = 0; row < 20; ++row) {
        std::string text = WordText(60, static_cast<uint32_t>(500 + row));
        text.resize(60, ' ');
        buffer.cells += text;
    }
    buffer.rows = 20;
    buffer.width = 60;
    buffer.characters = 1200;
    record.BlockTop = 1;
    record.BlockLeft = 1;
    record.BlockBottom = 20;
    record.BlockRight = 60;
    record.BlockValid = -1;
    record.BufferFull = -1;

    const std::vector<std::string> savedLines = lines;
    const qb::EditorRecord savedRecord = record;
    const qb::EditorState savedEditor = editor;
    int insertedLines = 0;
    for (auto _ : state) {
        pc.keyboard().shiftState = qb::shift::kLeftShift;
        pc.keyboard().Push(qb::BiosKey{0, qb::scan::Ins});
        key.clear();
        action = qb::EditAction::Step;
        qb::EditNote(tk, editor, lines, key, action, record); // reads Shift+Ins and pastes
        pc.keyboard().shiftState = 0;
        qb::EditNote(tk, editor, lines, key, action, record); // repaints
        state.PauseTiming();
        insertedLines = record.LastLine - savedRecord.LastLine;
        lines = savedLines;
        record = savedRecord;
        editor = savedEditor;
        state.ResumeTiming();
    }
    state.counters["inserted_lines"] = insertedLines;
}
BENCHMARK(BM_PasteBlock)->Unit(benchmark::kMicrosecond);

// A marking dragged with the mouse across a window of text: one editor cycle in which the
// pointer has moved a row, so the marking grows or shrinks by a row and its outline is wiped
// and drawn again (the cycle also reads the pointer's next move).
void BM_DragMarkAcrossWindow(benchmark::State& state) {
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 0, 0, 0});
    pc.idleLimitMicros = std::numeric_limits<int64_t>::max() / 4;
    qb::Toolkit tk(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::MouseReset(tk);
    qb::EditorState editor;
    std::vector<std::string> lines(160);
    for (size_t k = 1; k <= 100; ++k)
        lines[k] = WordText(76, static_cast<uint32_t>(k));
    qb::EditorRecord record = qb::NoteWindowRecord();
    std::string key;
    auto action = qb::EditAction::Open;
    qb::EditNote(tk, editor, lines, key, action, record);
    auto moveTo = [&](int row, int column) {
        pc.mouse().MoveTo(8 * (column - 1) + 4, 16 * (row - 1) + 8);
    };
    auto cycle = [&] {
        action = qb::EditAction::Step;
        qb::EditNote(tk, editor, lines, key, action, record);
    };
    // Pressed at line 2, column 5; dragged to line 17, column 60.
    moveTo(5, 6);
    pc.mouse().SetButton(0, true);
    cycle();
    moveTo(20, 61);
    cycle();
    cycle();
    int row = 20;
    for (auto _ : state) {
        row = row == 20 ? 21 : 20;
        moveTo(row, 61);
        cycle();
    }
    state.counters["marking"] = editor.marking.active ? 1 : 0;
    state.counters["outline_drawn"] = editor.marking.outlineDrawn ? 1 : 0;
}
BENCHMARK(BM_DragMarkAcrossWindow)->Unit(benchmark::kMicrosecond);

} // namespace
