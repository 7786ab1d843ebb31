// Tests of the editor's window read back from display memory: the frame, ruler, scroll bars
// and status fields after Open, the thumb positions, the ruler's offset, the unframed window,
// the text rows after edits and scrolling (against the line display buffer's shortcuts) and
// after a hard line end was taken out, the flash bars being overdrawn, and the cursor bar shown
// while the machine polls.
#include "bios/key_texts.h"
#include "editing_keys.h"
#include "editor_display.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::CellCode;
using editor_test::CellIs;
using editor_test::CellsText;
using editor_test::EditorRun;

// One expected run of cells: `text` starts at the 1-based screen position `row`, `column` and runs
// right in the single colour pair `fg` on `bg`. A stretch that changes colour therefore needs one
// case for each pair.
struct CellCase {
    const char* what;
    int row, column;
    std::string text;
    int fg, bg;
};

// The text's own length decides how many cells are read, so trailing blanks in a case matter: "
// third " covers columns 2 to 9 and also proves that the cell after the word is blank. EXPECT
// rather than ASSERT lets the remaining cases run after a mismatch.
void ExpectCells(const Vga& vga, const std::vector<CellCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(CellsText(vga, c.row, c.column, static_cast<int>(c.text.size()), c.fg, c.bg),
                  c.text)
            << c.what << " at " << c.row << ":" << c.column;
    }
}

TEST(EditorDisplayTest, OpenDrawsTheFrameRulerScrollBarsAndStatus) {
    EditorRun run;
    run.SetText({"First line", "", "  third"});
    run.Open();
    // With the first column at 1, screen column c shows ruler[c - 1], because index 0 lies under
    // the frame corner. The digit at index 10 thus appears at screen column 11, right above text
    // column 10, which is itself drawn one cell in from the border.
    const std::string ruler = ShownRuler(BaseRuler(), 77);
    ExpectCells(run.pc.vga(), {
                                  {"top left corner", 3, 1, "\xDA", 3, 0},
                                  {"ruler", 3, 2, ruler.substr(1, 78), 0, 1},
                                  {"left margin mark over column 1", 3, 2, "\x10", 0, 1},
                                  {"digit 1 over column 10", 3, 11, "1", 0, 1},
                                  {"five mark over column 5", 3, 6, "\xC5", 0, 1},
                                  {"right margin mark over column 77", 3, 78, "\x11", 0, 1},
                                  {"top right corner", 3, 80, "\xBF", 3, 0},
                                  {"left border", 4, 1, "\xB3", 3, 0},
                                  {"left border, last row", 28, 1, "\xB3", 3, 0},
                                  {"text row 1", 4, 2, "First line" + std::string(68, ' '), 7, 0},
                                  {"text row 3", 6, 2, "  third ", 7, 0},
                                  {"up arrow", 4, 80, "\x18", 1, 3},
                                  {"vertical thumb below the up arrow", 5, 80, "\x08", 1, 3},
                                  {"vertical track", 6, 80, "\xB0", 3, 0},
                                  {"vertical track above the down arrow", 27, 80, "\xB0", 3, 0},
                                  {"down arrow", 28, 80, "\x19", 1, 3},
                                  {"bottom left corner", 29, 1, "\xC0", 3, 0},
                                  {"line number", 29, 2, "   1", 0, 9},
                                  {"separator", 29, 6, ":", 0, 9},
                                  {"column number", 29, 7, "  1", 0, 9},
                                  {"left arrow", 29, 10, "\x1B", 1, 3},
                                  {"horizontal thumb", 29, 11, "\x08", 1, 3},
                                  {"horizontal track", 29, 12, std::string(67, '\xB0'), 3, 0},
                                  {"right arrow", 29, 79, "\x1A", 1, 3},
                                  {"bottom right corner", 29, 80, "\xD9", 3, 0},
                              });
}

TEST(EditorDisplayTest, WrapOffRulerHasNoMarginMarks) {
    EditorRun run(0);
    run.Open();
    const std::string ruler = ShownRuler(BaseRuler(), 0);
    // A wrap column of 0 means no wrapping, and ShownRuler must then hand back the base ruler
    // unchanged. This is checked before the screen, so a failure tells a wrong string from wrong
    // drawing.
    EXPECT_EQ(ruler, BaseRuler());
    ExpectCells(run.pc.vga(), {{"ruler without marks", 3, 2, BaseRuler().substr(1, 78), 0, 1},
                               {"position 2 is a tick", 3, 2, "\xC2", 0, 1}});
}

TEST(EditorDisplayTest, BaseRulerLayout) {
    const std::string ruler = BaseRuler();
    // The later checks index up to 259, so a shorter string has to stop the test here.
    ASSERT_EQ(ruler.size(), 260u);
    EXPECT_EQ(ruler[0], '0');
    EXPECT_EQ(ruler[10], '1');
    // Only the last digit of the tens count fits in one cell: index 250 has k = 25 and shows '5',
    // just as index 10 has k = 1 and shows '1'.
    EXPECT_EQ(ruler[250], '5'); // position 251: k = 25
    EXPECT_EQ(ruler[5], '\xC5');
    EXPECT_EQ(ruler[255], '\xC5');
    EXPECT_EQ(ruler[1], '\xC2');
    EXPECT_EQ(ruler[259], '\xC2');
}

// A cursor position with the cells where both thumbs must appear. The vertical thumb moves in rows
// 5 to 27 of column 80, the horizontal one in columns 11 to 78 of row 29.
struct ThumbCase {
    const char* name;
    int16_t wrapColumn;
    int lastLine;
    int16_t cursorLine, cursorColumn;
    int thumbRow, thumbColumn;
};

TEST(EditorDisplayTest, ThumbPositions) {
    static const ThumbCase kCases[] = {
        {"few lines: below the up arrow", 77, 10, 5, 1, 5, 11},
        {"half way down 100 lines", 77, 100, 50, 1, 16, 11},
        {"last of 100 lines", 77, 100, 100, 1, 27, 11},
        {"column 77 of a 77 margin", 77, 10, 1, 77, 5, 78},
        {"wrap off, column 128", 0, 10, 1, 128, 5, 45},
    };
    for (const auto& c : kCases) {
        EditorRun run(c.wrapColumn);
        std::vector<std::string> text(static_cast<size_t>(c.lastLine), "x");
        run.SetText(text);
        // The cursor is put into the record before Open, so the thumbs checked below come from the
        // first drawing and not from a later move.
        run.record.CursorLine = c.cursorLine;
        run.record.CursorColumn = c.cursorColumn;
        run.Open();
        EXPECT_EQ(CellCode(run.pc.vga(), c.thumbRow, 80, 1, 3), 8) << c.name << ": vertical";
        EXPECT_EQ(CellCode(run.pc.vga(), 29, c.thumbColumn, 1, 3), 8) << c.name << ": horizontal";
        // The other 22 cells must show plain track, which catches a second thumb or a gap that the
        // check of the thumb cell alone would miss.
        for (int row = 5; row <= 27; ++row) {
            if (row != c.thumbRow) {
                EXPECT_EQ(CellCode(run.pc.vga(), row, 80, 3, 0), 0xB0) << c.name << " row " << row;
            }
        }
    }
}

TEST(EditorDisplayTest, MovingThumbsRestoreTheTrack) {
    EditorRun run;
    run.SetText(std::vector<std::string>(100, "some text"));
    run.record.CursorLine = 50;
    run.record.CursorColumn = 5;
    run.Open();
    // The thumb has to be at row 16 first, or finding track there after the jump would prove
    // nothing about restoring it.
    ASSERT_EQ(CellCode(run.pc.vga(), 16, 80, 1, 3), 8);
    run.Step(keys::CtrlPgUp);
    EXPECT_EQ(CellCode(run.pc.vga(), 5, 80, 1, 3), 8);
    EXPECT_EQ(CellCode(run.pc.vga(), 16, 80, 3, 0), 0xB0);
    EXPECT_EQ(CellsText(run.pc.vga(), 29, 2, 8, 0, 9), "   1:  1");
}

TEST(EditorDisplayTest, RulerFollowsTheFirstColumn) {
    EditorRun run(0);
    run.record.FirstColumn = 5;
    run.record.CursorColumn = 10;
    run.Open();
    // Screen column c shows ruler[FirstColumn + c - 2]: column 2 gives index 5, the five mark, and
    // column 7 gives index 10, the digit 1.
    EXPECT_EQ(CellCode(run.pc.vga(), 3, 2, 0, 1), 0xC5) << "position 6 stands over column 5";
    EXPECT_EQ(CellCode(run.pc.vga(), 3, 7, 0, 1), '1') << "position 11 over column 10";
    // Scrolling right redraws the ruler from the new first column.
    run.record.CursorColumn = 82;
    // With first column 5 the 78 visible columns are 5 to 82, so the cursor stands in the last
    // one. One step right reaches 83 and forces the view on by exactly one column.
    run.Steps({keys::Right});
    EXPECT_EQ(run.record.FirstColumn, 6);
    EXPECT_EQ(CellsText(run.pc.vga(), 3, 2, 78, 0, 1), BaseRuler().substr(6, 78));
}

TEST(EditorDisplayTest, UnframedWindowDrawsOnlyTheTextRows) {
    EditorRun run;
    // The screen is filled with colour 5 before Open, so a cell still entirely in that colour
    // afterwards was left alone by the editor.
    run.pc.vga().Clear(5);
    run.record.Framed = 0;
    run.SetText({"hello"});
    run.Open();
    // A typed character makes the editor update its display once more, so the checks cover the
    // drawing after a key as well as the drawing in Open.
    run.Step("x");
    const Vga& vga = run.pc.vga();
    EXPECT_TRUE(CellIs(vga, 3, 1, 5)) << "no corner";
    EXPECT_TRUE(CellIs(vga, 3, 40, 5)) << "no ruler";
    EXPECT_TRUE(CellIs(vga, 10, 1, 5)) << "no left border";
    EXPECT_TRUE(CellIs(vga, 10, 80, 5)) << "no scroll bar";
    for (int column = 1; column <= 80; ++column)
        EXPECT_TRUE(CellIs(vga, 29, column, 5)) << "no bottom border or numbers, column " << column;
    // The text keeps its place at columns 2 to 79 without a frame. The row is padded to the full
    // 78 cells, 6 characters and 72 blanks, so the fill colour is gone there.
    EXPECT_EQ(CellsText(vga, 4, 2, 78, 7, 0), "xhello" + std::string(72, ' '));
    EXPECT_EQ(CellsText(vga, 28, 2, 78, 7, 0), std::string(78, ' '));
}

TEST(EditorDisplayTest, TextRowsMatchTheLinesAfterEditsAndScrolling) {
    EditorRun run(30);
    run.SetText({"A first paragraph that is long enough to wrap a few times at thirty.", "",
                 "  Second one."});
    run.Open();
    std::vector<std::string> script;
    for (const char c : std::string("Typing in front moves every word along. "))
        script.push_back(std::string(1, c));
    // Thirty steps down are more than the 25 text rows, so the view has to scroll.
    for (int i = 0; i < 30; ++i)
        script.push_back(keys::Down);
    script.push_back(keys::CtrlPgUp);
    script.push_back(keys::Enter);
    script.push_back(keys::CtrlN);
    script.push_back(keys::Del);
    script.push_back(keys::Backspace);
    script.push_back(keys::CtrlY);
    // The whole window is compared after each key, since a row left stale by one key could be
    // repaired by the next redraw. ASSERT ends the test at the first wrong row, which names the
    // key that caused it.
    for (const std::string& k : script) {
        run.Step(k);
        for (int row = 0; row < run.record.Rows; ++row)
            ASSERT_EQ(run.ShownRow(row), run.ExpectedRow(row))
                << "row " << row << " after key "
                << static_cast<int>(static_cast<uint8_t>(k.back()));
    }
}

// The wrap takes a hard line end out of a line that fits; the characters after it move one
// cell left, also when the key itself drew only what it typed.
TEST(EditorDisplayTest, RemovedHardLineEndsLeaveNoStaleCells) {
    static const struct {
        const char* name;
        std::vector<std::string> text;
        int16_t line, column;
        std::vector<std::string> keys;
        std::string lineAfter;
    } kCases[] = {
        {"character 255 typed inside a line", {"abcdef"}, 1, 4, {"\xFF"}, "abcdef"},
        // Enter leaves the marker behind "abc"; Backspace before it pulls "def" up behind it.
        {"typing on a line that holds a marker inside it",
         {"abc def"},
         1,
         5,
         {keys::Enter, keys::Up, keys::End, keys::Left, keys::Left, keys::Backspace, keys::Home,
          "x"},
         "xab def"},
    };
    for (const auto& c : kCases) {
        EditorRun run;
        run.SetText(c.text);
        run.record.CursorLine = c.line;
        run.record.CursorColumn = c.column;
        run.Open();
        run.Steps(c.keys);
        // Lines count from 1 and shown rows from 0, so lines[1] is row 0. Checking the text first
        // separates a wrong edit from a right edit with leftover cells on the screen.
        EXPECT_EQ(run.lines[1], c.lineAfter) << c.name << ": " << editor_test::Show(c.text);
        EXPECT_EQ(run.ShownRow(0), run.ExpectedRow(0))
            << c.name << ": " << editor_test::Show(c.text);
    }
}

TEST(EditorDisplayTest, FlashBarsAreOverdrawnByTheRedraw) {
    EditorRun run(0);
    run.SetText({"one", "two", "three"});
    run.record.CursorLine = 2;
    run.Open();
    run.Step(keys::CtrlN);
    EXPECT_EQ(run.ShownRow(1), run.ExpectedRow(1)) << "grey bar of the insertion gone";
    run.Step(keys::CtrlY);
    EXPECT_EQ(run.ShownRow(1), run.ExpectedRow(1)) << "red bar of the deletion gone";
    EXPECT_EQ(run.ShownRow(1).substr(0, 3), "two");
}

// A machine that looks at the cursor bar's pixels each time the editor polls.
class BarWatchingMachine : public HeadlessMachine {
public:
    BarWatchingMachine() : HeadlessMachine(LocalTime{1993, 1, 5, 9, 0, 0, 0}) {
        idleLimitMicros = HeadlessMachine::kNoIdleLimit;
    }
    // The pixels are sampled before the base class polls, so each entry is the screen as the
    // editor left it on going to wait. The remainder keeps one character per pixel: colour 12 is
    // recorded as '2' and colour 15 as '5'.
    void Poll() override {
        std::string bar;
        for (int k = 0; k < 8; ++k)
            bar += static_cast<char>('0' + vga().Pixel(barX + k, barY) % 10);
        seen.push_back(bar);
        HeadlessMachine::Poll();
    }
    // Pixel position of the left end of the watched bar. The test must move it to the cell where
    // the cursor will be before the call that polls there.
    int barX = 0;
    int barY = 0;
    std::vector<std::string> seen; // the bar's eight pixels at each poll, as digits mod 10
};

TEST(EditorDisplayTest, CursorBarIsShownWhileThePcPollsAndErasedOnReturn) {
    BarWatchingMachine pc;
    Toolkit tk(pc, QUILLBOOK_TEST_DATA_DIR);
    EditorState state;
    std::vector<std::string> lines(160);
    EditorRecord record = NoteWindowRecord();
    std::string key;
    EditAction action = EditAction::Open;
    EditNote(tk, state, lines, key, action, record);
    // Cell (4, 2): x 8 ... 15, bottom pixel row y = 63.
    pc.barX = 8;
    // Cells are 8 pixels wide and 16 high: column 2 starts at (2 - 1) * 8 = 8, and row 4 ends at 4
    // * 16 - 1 = 63.
    pc.barY = 63;
    EXPECT_EQ(pc.vga().Pixel(8, 63), 0) << "erased when Open returns";

    EditNote(tk, state, lines, key, action, record);
    // Calling back() on an empty vector is undefined, so the test stops here if the editor never
    // polled.
    ASSERT_FALSE(pc.seen.empty());
    EXPECT_EQ(pc.seen.back(), "22222222") << "colour 12 (insert) while polling";
    EXPECT_EQ(pc.vga().Pixel(8, 63), 0) << "erased when Step returns";

    // A movement key: the bar is shown at the new cell when the next key is read.
    pc.barX = 16;
    // Right moves the cursor to text column 2, which is screen column 3 and starts at x 16. The
    // last sample is the one that counts, because earlier polls may have come before the move.
    key = keys::Right;
    EditNote(tk, state, lines, key, action, record);
    EXPECT_EQ(pc.seen.back(), "22222222");
    EXPECT_EQ(pc.vga().Pixel(16, 63), 0);

    // Ins leaves the cursor in its cell, so barX stays at 16 and only the colour changes.
    key = keys::Ins;
    EditNote(tk, state, lines, key, action, record);
    EXPECT_EQ(pc.seen.back(), "55555555") << "colour 15 (overwrite) in overwrite mode";

    // Typing: the bar follows the cursor onto the next cell before the poll.
    pc.barX = 24;
    // The "a" takes the cursor to screen column 4, x = 24. The overwrite mode set by Ins is still
    // on, hence the expected fives again.
    key = "a";
    EditNote(tk, state, lines, key, action, record);
    EXPECT_EQ(pc.seen.back(), "55555555");
    EXPECT_EQ(pc.vga().Pixel(24, 63), 0);
}

} // namespace
} // namespace qb
