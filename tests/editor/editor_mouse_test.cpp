// Tests of the mouse in the note editor, on the headless machine: the command-bar buttons, a
// click that places the cursor, a drag that marks and a click that ends a marking, a
// command-bar click during a marking, the thumbs, the arrows with their repeat times, the
// tracks, a drag beyond the text area, the margin mark and the wheel (which leaves a key read
// with it).
#include "bios/key_texts.h"
#include "colours.h"
#include "editor_mouse.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::CellCode;
using editor_test::EditorRun;
using editor_test::Show;
using Lines = std::vector<std::string>;

// `count` lines "line 1", "line 2", ...
Lines Numbered(int count) {
    Lines text;
    for (int i = 1; i <= count; ++i)
        text.push_back("line " + std::to_string(i));
    return text;
}

// A click (press and release) at a pixel, seen by one call.
std::string ClickAt(EditorRun& run, int x, int y) {
    run.pc.mouse().MoveTo(x, y);
    run.pc.mouse().SetButton(0, true);
    run.pc.mouse().SetButton(0, false);
    return run.Step(run.key);
}

TEST(EditorMouseTest, CommandBarButtonsReturnTheirKeys) {
    struct Case {
        int x, y;
        std::string key; // "" when the point lies in no button
    };
    const Case kCases[] = {
        {9, 8, keys::Esc},     {44, 26, keys::Esc},   {8, 15, ""},           {45, 15, ""},
        {20, 7, ""},           {20, 27, ""},          {47, 7, keys::F(1)},   {111, 26, keys::F(1)},
        {46, 15, ""},          {80, 6, ""},           {112, 15, ""},         {114, 15, keys::F(2)},
        {187, 15, keys::F(2)}, {190, 15, keys::F(3)}, {270, 15, keys::F(3)}, {271, 15, ""},
        {273, 15, keys::F(4)}, {338, 15, keys::F(4)}, {341, 15, keys::F(5)}, {413, 15, keys::F(5)},
        {416, 15, keys::F(6)}, {488, 15, keys::F(6)}, {491, 15, keys::F(7)}, {554, 15, keys::F(7)},
        {555, 15, ""},         {600, 15, ""},
    };
    for (const Case& c : kCases) {
        EditorRun run;
        run.SetText({"text"});
        run.Open();
        const std::string key = ClickAt(run, c.x, c.y);
        EXPECT_EQ(key, c.key) << "click at " << c.x << "," << c.y;
        EXPECT_EQ(run.record.CursorLine, 1) << "click at " << c.x << "," << c.y;
    }
}

TEST(EditorMouseTest, AClickInTheTextPlacesTheCursor) {
    EditorRun run;
    run.SetText(Numbered(60));
    run.record.CursorLine = 40;
    run.record.FirstLine = 31;
    run.Open();
    ASSERT_EQ(run.record.FirstLine, 31);
    EXPECT_EQ(ClickAt(run, editor_test::CellX(12), editor_test::CellY(6)), kMouseKey);
    EXPECT_EQ(run.record.CursorLine, 33);
    EXPECT_EQ(run.record.CursorColumn, 11);
    EXPECT_EQ(run.record.MouseRow, 6);
    EXPECT_EQ(run.record.MouseColumn, 12);
    EXPECT_EQ(run.record.MousePresses, 0);
    EXPECT_FALSE(run.state.marking.active) << "a click alone marks nothing";
    run.Settle();
    EXPECT_EQ(run.record.KeyNotUsed, -1) << "the mouse code is no editor command";
}

TEST(EditorMouseTest, DraggingMarksFromThePressedCell) {
    EditorRun run;
    run.SetText({"abcdefghij", "klmnopqrst", "uvwxyz0123", "4567890abc"});
    run.Open();
    run.Mouse(5, 3, true); // line 2, column 2
    EXPECT_FALSE(run.state.marking.active) << "not before the pointer leaves the cell";
    run.Mouse(5, 3, true);
    EXPECT_FALSE(run.state.marking.active);
    EXPECT_EQ(run.Mouse(7, 8, true), kMouseKey); // line 4, column 7
    EXPECT_TRUE(run.state.marking.active);
    EXPECT_EQ(run.record.Highlight, -1);
    EXPECT_EQ(run.state.marking.anchorLine, 2);
    EXPECT_EQ(run.state.marking.anchorColumn, 2);
    EXPECT_EQ(run.record.CursorLine, 4);
    EXPECT_EQ(run.record.CursorColumn, 7);
    run.Mouse(7, 8, false);
    run.Settle();
    EXPECT_TRUE(run.state.marking.active) << "the release does not end the marking";
    run.Press(keys::F(9));
    EXPECT_EQ(run.state.CopyText, "lmnop");
    EXPECT_EQ(run.record.BlockTop, 2);
    EXPECT_EQ(run.record.BlockLeft, 2);
    EXPECT_EQ(run.record.BlockBottom, 4);
    EXPECT_EQ(run.record.BlockRight, 6);
}

TEST(EditorMouseTest, AClickInTheTextDuringAMarkingCopiesItAndPlacesTheCursor) {
    EditorRun run;
    run.SetText({"abcdefghij", "klmnopqrst", "uvwxyz0123"});
    run.Open();
    run.record.CursorColumn = 3;
    run.Press(keys::Down, true);
    run.Press(keys::Right, true);
    ASSERT_TRUE(run.state.marking.active);
    // The block marked is lines 1-2, column 3; the click at line 3, column 6 copies it.
    EXPECT_EQ(run.Mouse(6, 7, true), kMarkingClickKey);
    EXPECT_FALSE(run.state.marking.active);
    EXPECT_EQ(run.record.CursorLine, 3);
    EXPECT_EQ(run.record.CursorColumn, 6);
    EXPECT_EQ(run.state.CopyText, "c");
    EXPECT_EQ(run.state.copyBuffer.cells, "cm");
    EXPECT_EQ(run.record.BlockTop, 1);
    EXPECT_EQ(run.record.BlockBottom, 2);
    EXPECT_EQ(run.record.BlockLeft, 3);
    EXPECT_EQ(run.record.BlockRight, 3);
    run.Mouse(6, 7, false);
    run.Settle();
    EXPECT_EQ(run.record.Highlight, 0) << "the outline is wiped";
}

// A click on a command-bar button during a marking returns at once: no copy, the marking and
// its outline stay, the cursor bar is left drawn and the typing mode is not written back.
TEST(EditorMouseTest, ACommandBarClickDuringAMarkingLeavesItAsItWas) {
    EditorRun run;
    run.SetText({"abcdefghij", "klmnopqrst"});
    run.Open();
    run.Press(keys::Ins); // overwrite mode, written back
    ASSERT_EQ(run.record.InsertMode, 1);
    run.Press(keys::Down, true);
    run.Press(keys::Right, true);
    ASSERT_TRUE(run.state.marking.active);
    run.record.InsertMode = 0;
    const std::string key = ClickAt(run, 80, 15);
    EXPECT_EQ(key, keys::F(1));
    EXPECT_TRUE(run.state.marking.active);
    EXPECT_EQ(run.record.Highlight, -1);
    EXPECT_EQ(run.record.BlockTop, 0) << "nothing copied";
    EXPECT_TRUE(run.state.barDrawn) << "the cursor bar is not erased";
    EXPECT_EQ(run.record.InsertMode, 0) << "the typing mode is not written back";
    int outline = 0;
    for (int y = 48; y <= 80; ++y)
        for (int x = 0; x < 640; ++x)
            outline += run.pc.vga().Pixel(x, y) == colours::kBrightCyan;
    EXPECT_GT(outline, 0) << "the outline is still shown";
}

TEST(EditorMouseTest, TheVerticalThumb) {
    struct Case {
        const char* what;
        int lastLine;
        int toRow;
        int16_t cursorLine, firstLine;
    };
    const Case kCases[] = {
        {"a short text: no thumb drag, the held button pages on the track", 20, 16, 26, 26},
        {"dragged down half way", 100, 16, 51, 51},
        {"dragged to the bottom: the view stops at the last full window", 100, 27, 100, 76},
    };
    for (const Case& c : kCases) {
        EditorRun run;
        run.SetText(Numbered(c.lastLine));
        run.Open();
        ASSERT_EQ(CellCode(run.pc.vga(), 5, 80, 1, 3), 8) << c.what << ": the thumb at row 5";
        run.Mouse(5, 80, true);
        run.Mouse(c.toRow, 80, true);
        run.Mouse(c.toRow, 80, false);
        EXPECT_EQ(run.record.CursorLine, c.cursorLine) << c.what;
        EXPECT_EQ(run.record.FirstLine, c.firstLine) << c.what;
    }
}

// Holding the down arrow scrolls at once, again after 0.3 s and then every 0.05 s, until the
// last possible first line.
TEST(EditorMouseTest, AHeldArrowRepeatsAfterPointThreeThenEveryPointZeroFiveSeconds) {
    EditorRun run;
    run.SetText(Numbered(159));
    run.Open();
    run.Mouse(28, 80, true);
    const int64_t pressed = run.pc.nowMicros();
    std::vector<int64_t> scrolls; // virtual time of each scroll, from the press
    int64_t stepMicros = 0;
    int16_t first = run.record.FirstLine;
    while (run.pc.nowMicros() - pressed < 1200000) {
        const int64_t before = run.pc.nowMicros();
        run.Settle();
        stepMicros = std::max(stepMicros, run.pc.nowMicros() - before);
        if (run.record.FirstLine != first) {
            ASSERT_EQ(run.record.FirstLine, first + 1);
            scrolls.push_back(run.pc.nowMicros() - pressed);
            first = run.record.FirstLine;
        }
    }
    ASSERT_GE(scrolls.size(), 10u);
    // The clock is a float of seconds since midnight (at 9 o'clock it moves in steps of about
    // 2 ms) that a waiting machine sees change at the next tick, and a held action waits for
    // the first cycle after its time; the first scroll is seen at most a tick after it came.
    constexpr int64_t kTickMicros = 54925;
    const int64_t slack = stepMicros + 2000;
    EXPECT_LE(scrolls[0], slack) << "at once";
    EXPECT_GE(scrolls[1] - scrolls[0], 300000 - kTickMicros);
    EXPECT_LE(scrolls[1] - scrolls[0], 300000 + slack);
    for (size_t i = 2; i < scrolls.size(); ++i) {
        EXPECT_GE(scrolls[i] - scrolls[i - 1], 50000 - 2000) << "repeat " << i;
        EXPECT_LE(scrolls[i] - scrolls[i - 1], 50000 + slack) << "repeat " << i;
    }
    // Released: no more scrolling.
    run.Mouse(28, 80, false);
    for (int i = 0; i < 100; ++i)
        run.Settle();
    EXPECT_EQ(run.record.FirstLine, first);
}

TEST(EditorMouseTest, HeldDownArrowStopsAtTheLastFirstLine) {
    EditorRun run;
    run.SetText(Numbered(40));
    run.Open();
    run.Mouse(28, 80, true);
    for (int i = 0; i < 3000; ++i)
        run.Settle();
    EXPECT_EQ(run.record.FirstLine, 159 - 25 + 1);
    EXPECT_GE(run.record.CursorLine, run.record.FirstLine) << "the cursor stays in the view";
}

TEST(EditorMouseTest, ArrowsAndTracks) {
    struct Case {
        const char* what;
        int16_t wrap;
        int16_t firstLine, firstColumn, cursorLine, cursorColumn;
        int row, column; // the cell pressed and held for one repeat
        std::string key; // the key the held action leaves
        int16_t firstLineAfter, firstColumnAfter, cursorLineAfter, cursorColumnAfter;
    };
    const Case kCases[] = {
        {"up arrow", 77, 10, 1, 34, 5, 4, 80, kMouseKey, 9, 1, 33, 5},
        {"up arrow at line 1 does nothing", 77, 1, 1, 3, 5, 4, 80, "", 1, 1, 3, 5},
        {"down arrow", 77, 10, 1, 10, 5, 28, 80, kMouseKey, 11, 1, 11, 5},
        {"track below the thumb pages down", 77, 1, 1, 1, 1, 20, 80, keys::PgDn, 1, 1, 1, 1},
        {"track above the thumb pages up", 77, 60, 1, 70, 1, 6, 80, keys::PgUp, 60, 1, 70, 1},
        {"left arrow", 0, 1, 20, 1, 30, 29, 10, kMouseKey, 1, 19, 1, 30},
        {"left arrow keeps the cursor in view", 0, 1, 20, 1, 97, 29, 10, kMouseKey, 1, 19, 1, 96},
        {"right arrow", 0, 1, 20, 1, 20, 29, 79, kMouseKey, 1, 21, 1, 21},
        {"right arrow stops at 256 - Columns", 0, 1, 178, 1, 200, 29, 79, "", 1, 178, 1, 200},
        {"track right of the thumb, wrap at 77: the limit is max(1, -1)", 77, 1, 1, 1, 40, 29, 70,
         kMouseKey, 1, 1, 1, 1},
        {"track right of the thumb, wrap off", 0, 1, 1, 1, 5, 29, 70, kMouseKey, 1, 79, 1, 83},
        {"track left of the thumb", 0, 1, 100, 1, 120, 29, 12, kMouseKey, 1, 22, 1, 42},
        {"the number fields are no track", 0, 1, 100, 1, 120, 29, 4, "", 1, 100, 1, 120},
    };
    for (const Case& c : kCases) {
        EditorRun run(c.wrap);
        run.SetText(Numbered(100));
        run.record.FirstLine = c.firstLine;
        run.record.FirstColumn = c.firstColumn;
        run.record.CursorLine = c.cursorLine;
        run.record.CursorColumn = c.cursorColumn;
        run.Open();
        ASSERT_EQ(run.record.FirstLine, c.firstLine) << c.what;
        ASSERT_EQ(run.record.FirstColumn, c.firstColumn) << c.what;
        EXPECT_EQ(run.Mouse(c.row, c.column, true), "") << c.what << ": the press itself";
        const std::string key = run.Mouse(c.row, c.column, true);
        EXPECT_EQ(key, c.key) << c.what;
        EXPECT_EQ(run.record.FirstLine, c.firstLineAfter) << c.what;
        EXPECT_EQ(run.record.FirstColumn, c.firstColumnAfter) << c.what;
        EXPECT_EQ(run.record.CursorLine, c.cursorLineAfter) << c.what;
        EXPECT_EQ(run.record.CursorColumn, c.cursorColumnAfter) << c.what;
    }
}

TEST(EditorMouseTest, DraggingBeyondTheTextAreaScrollsEveryPointZeroFiveSeconds) {
    EditorRun run;
    run.SetText(Numbered(100));
    run.Open();
    run.Mouse(20, 10, true);
    run.Mouse(28, 10, true); // the last text row
    ASSERT_TRUE(run.state.marking.active);
    EXPECT_EQ(run.record.CursorLine, 25);
    const int64_t start = run.pc.nowMicros();
    run.Mouse(29, 10, true); // the bottom border: scrolls at once
    EXPECT_EQ(run.record.FirstLine, 2);
    EXPECT_EQ(run.record.CursorLine, 26);
    while (run.pc.nowMicros() - start < 500000)
        run.Settle();
    // 0.5 s: the first at once, then one every 0.05 s at most (the clock moves by ticks for a
    // waiting machine, and a read of it moves the test machine's clock on, so a repeat can
    // wait for a second tick).
    EXPECT_GE(run.record.FirstLine, 6);
    EXPECT_LE(run.record.FirstLine, 12);
    EXPECT_EQ(run.record.CursorLine, run.record.FirstLine + 24);
    EXPECT_TRUE(run.state.marking.active);
    run.Mouse(29, 10, false);
    run.Press(keys::F(9));
    EXPECT_EQ(run.record.BlockTop, 17);
    EXPECT_EQ(run.record.BlockBottom, run.record.CursorLine);
}

TEST(EditorMouseTest, DraggingTheMarginMarkRewrapsTheText) {
    struct Case {
        const char* what;
        int toColumn; // screen column the mark is dragged to
        int16_t wrap;
    };
    const Case kCases[] = {
        {"from 77 to 60", 61, 60},
        {"left of column 10 it stops at 10", 5, 10},
    };
    for (const Case& c : kCases) {
        EditorRun run;
        run.SetText({editor_test::Words(150), "", editor_test::Words(70)});
        run.record.CursorLine = 1;
        run.record.CursorColumn = 75;
        run.Open();
        run.record.Changed = 0;
        ASSERT_EQ(CellCode(run.pc.vga(), 3, 78, 0, 1), 17) << "the mark over column 77";
        run.Mouse(3, 78, true);
        EXPECT_EQ(run.Mouse(3, c.toColumn, true), kMouseKey) << c.what;
        run.Mouse(3, c.toColumn, false);
        run.Settle();
        EXPECT_EQ(run.record.WrapColumn, c.wrap) << c.what;
        for (const std::string& line : run.Text())
            EXPECT_LE(line.size(), static_cast<size_t>(c.wrap)) << c.what << ": " << line;
        EXPECT_LE(run.record.CursorColumn, c.wrap) << c.what;
        EXPECT_EQ(run.record.Changed, -1) << c.what;
        EXPECT_EQ(CellCode(run.pc.vga(), 3, 1 + c.wrap, 0, 1), 17) << c.what << ": the new mark";
        EXPECT_NE(CellCode(run.pc.vga(), 3, 78, 0, 1), 17) << c.what << ": the old mark";
    }
}

TEST(EditorMouseTest, TheHorizontalThumb) {
    EditorRun run(0);
    run.SetText({"x"});
    run.Open();
    ASSERT_EQ(CellCode(run.pc.vga(), 29, 11, 1, 3), 8) << "the thumb at offset 0";
    run.Mouse(29, 11, true);
    run.Mouse(29, 45, true); // offset 34 of 68: half way along 256 columns
    EXPECT_EQ(run.record.CursorColumn, 129);
    EXPECT_EQ(run.record.FirstColumn, 129);
    run.Mouse(29, 80, true); // beyond the track: at most column 255
    EXPECT_EQ(run.record.CursorColumn, 255);
    EXPECT_EQ(run.record.FirstColumn, 178);
    run.Mouse(29, 20, true);
    EXPECT_EQ(run.record.CursorColumn, 34);
    EXPECT_EQ(run.record.FirstColumn, 1);
}

TEST(EditorMouseTest, TheWheelScrollsThreeLinesANotch) {
    EditorRun run;
    run.SetText(Numbered(100));
    run.Open();
    run.pc.mouse().AddWheel(2);
    EXPECT_EQ(run.Step(""), kMouseKey);
    EXPECT_EQ(run.record.FirstLine, 7);
    EXPECT_EQ(run.record.CursorLine, 7) << "the cursor stays in the view";
    run.pc.mouse().AddWheel(-1);
    run.Settle();
    EXPECT_EQ(run.record.FirstLine, 4);
    run.pc.mouse().AddWheel(-5);
    run.Settle();
    EXPECT_EQ(run.record.FirstLine, 1);
}

// A key read in the same cycle as a wheel notch is handed back as it was read: the view scrolls
// and the key is then processed where the cursor is.
TEST(EditorMouseTest, TheWheelLeavesAKeyOfTheSameCycle) {
    struct Case {
        const char* what;
        std::string key;
        Lines after; // lines 4 and 5 once the key was processed
        int16_t cursorLine;
    };
    const Case kCases[] = {
        {"a letter is typed on the cursor line", "x", {"xline 4", "line 5"}, 4},
        {"a movement moves the cursor", keys::Down, {"line 4", "line 5"}, 5},
        {"F1 comes back for the note screen", keys::F(1), {"line 4", "line 5"}, 4},
    };
    for (const Case& c : kCases) {
        EditorRun run;
        run.SetText(Numbered(100));
        run.Open();
        run.pc.keyboard().Push(editor_test::KeyOf(c.key));
        run.pc.mouse().AddWheel(1);
        EXPECT_EQ(Show({run.Step("")}), Show({c.key})) << c.what;
        EXPECT_EQ(run.record.FirstLine, 4) << c.what << ": the wheel scrolled";
        run.Step(c.key);
        EXPECT_EQ(Show({run.lines[4], run.lines[5]}), Show(c.after)) << c.what;
        EXPECT_EQ(run.record.CursorLine, c.cursorLine) << c.what;
    }
}

TEST(EditorMouseTest, NothingHappensOutsideEveryRegionOrWithoutAFrame) {
    struct Case {
        const char* what;
        int16_t framed;
        int row, column;
    };
    const Case kCases[] = {
        {"the left border", 1, 10, 1},
        {"below the window", 1, 30, 40},
        {"the command bar's ground", 1, 1, 70},
        {"no frame: the down arrow's cell", 0, 28, 80},
        {"no frame: the horizontal track", 0, 29, 40},
    };
    for (const Case& c : kCases) {
        EditorRun run;
        run.record.Framed = c.framed;
        run.SetText(Numbered(100));
        run.Open();
        const EditorRecord before = run.record;
        run.Mouse(c.row, c.column, true);
        for (int i = 0; i < 200; ++i)
            run.Settle();
        EXPECT_EQ(run.record.FirstLine, before.FirstLine) << c.what;
        EXPECT_EQ(run.record.FirstColumn, before.FirstColumn) << c.what;
        EXPECT_EQ(run.record.CursorLine, before.CursorLine) << c.what;
        EXPECT_EQ(run.record.CursorColumn, before.CursorColumn) << c.what;
        EXPECT_FALSE(run.state.marking.active) << c.what;
    }
}

} // namespace
} // namespace qb
