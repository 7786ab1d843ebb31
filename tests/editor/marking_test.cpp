// Tests of the rectangular blocks through EditNote on the headless machine, keys read from the
// BIOS buffer as the note screen passes them: marking with Shift and the movement keys (and
// the keypad digits, but not the main block's), the rectangle's edges, copy into the copy
// buffer and CopyText, cut with Del and Shift+".", paste of one row and of many (into new
// lines, into leading blanks, rows dropped at line N, a full text, the line limit), Ctrl+Y's
// copy, Esc and F1 during a marking, the memory checks, PasteRequest, F10's printing, the
// outline on screen and its wipe (also when a marking turns invalid), and the desktop
// clipboard (F4=Copy's F9, Ctrl+V).
#include "bios/key_texts.h"
#include "clipboard_text.h"
#include "editor_display.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"
#include "marking.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::CellCode;
using editor_test::CellsText;
using editor_test::CellX;
using editor_test::CellY;
using editor_test::EditorRun;
using editor_test::Show;
using Lines = std::vector<std::string>;

// A key read by the editor, with Shift held or not. A character key comes with scan code 0, as
// a key placed in the buffer has it, unless `scan` says otherwise.
struct Press {
    std::string key;
    bool shift = false;
    uint8_t scan = 0;
};
Press Shifted(const std::string& key) {
    return {key, true};
}
// A character key with Shift held: of the keypad (keys::Keypad), or of the main block, as on a
// layout that needs Shift for the digits and ".".
Press ShiftedKeypad(char key) {
    return {std::string(1, key), true, keys::Keypad(key).scan};
}
Press ShiftedMainBlock(char key) {
    const uint8_t scanCode = key == '.'   ? scan::Period
                             : key == '0' ? scan::Digit0
                                          : static_cast<uint8_t>(scan::Digit1 + (key - '1'));
    return {std::string(1, key), true, scanCode};
}

std::string Describe(const std::vector<Press>& presses) {
    std::string text;
    for (const Press& p : presses) {
        text += p.shift ? "Shift+" : "";
        if (p.key.size() == 2 && p.key[0] == '\0')
            text += "scan" + std::to_string(static_cast<uint8_t>(p.key[1]));
        else
            text += "'" + p.key + "'";
        if (p.scan != 0)
            text += "(scan" + std::to_string(p.scan) + ")";
        text += " ";
    }
    return text;
}

// The copy buffer's rows.
Lines BufferRows(const CopyBuffer& b) {
    // The buffer is one string with the rows laid end to end, so row i starts at i * width: width
    // 2 and cells "abij" give "ab" and "ij". A block of one row and width 0 gives one empty
    // string, which stays distinct from a buffer without rows.
    Lines rows;
    for (int16_t i = 0; i < b.rows; ++i)
        rows.push_back(
            b.cells.substr(static_cast<size_t>(i * b.width), static_cast<size_t>(b.width)));
    return rows;
}

// One scenario for RunBlockCases: the start, the keys and the state expected at the end. The cases
// name their fields, and designated initializers must follow the order of declaration, so a field
// moved here breaks the cases that use it. A field left out keeps the default given here.
struct BlockCase {
    const char* what;
    // The wrap column handed to EditorRun; 0 means wrap is off.
    int16_t wrap = 0;
    Lines before;
    // Both count from 1, as the record does.
    int16_t line = 1, column = 1;
    std::vector<Press> presses;
    Lines after;
    Lines buffer; // the copy buffer's rows afterwards
    // The first row as far as its line has text: blanks the line really holds are kept, those
    // added to fill up the rectangle are not. Row "cdef " copied from "ab cdef" gives "cdef",
    // while "two " out of "one two three" keeps its blank.
    std::string copyText;
    // Given as top, left, bottom, right, with the last row and column included: {1, 5, 2, 5} is
    // one column wide and two rows high. An empty line deleted with Ctrl+Y gives a right edge of
    // 0, one less than the left.
    BlockRect block; // the record's block fields afterwards
    // -1 is the record's true. A case expects 0 when the marking was given up or when it became
    // invalid.
    int16_t blockValid = -1;
    // Cursor positions start at 1, so the default 0 matches no real position and a case has to
    // state both.
    int16_t lineAfter = 0, columnAfter = 0;
    // -1 once the editor counts the text as changed. A plain copy leaves 0.
    int16_t changed = 0;
};

void RunBlockCases(const std::vector<BlockCase>& cases) {
    for (const BlockCase& c : cases) {
        EditorRun run(c.wrap);
        run.SetText(c.before);
        run.record.CursorLine = c.line;
        run.record.CursorColumn = c.column;
        run.Open();
        for (const Press& p : c.presses) {
            BiosKey key = editor_test::KeyOf(p.key);
            if (p.scan != 0)
                key.scan = p.scan;
            run.Press(key, p.shift);
        }
        const std::string where = std::string(c.what) + ": " + Show(c.before) + " at " +
                                  std::to_string(c.line) + ":" + std::to_string(c.column) +
                                  ", keys " + Describe(c.presses);
        EXPECT_EQ(Show(run.Text()), Show(c.after)) << where;
        EXPECT_EQ(Show(BufferRows(run.state.copyBuffer)), Show(c.buffer)) << where;
        EXPECT_EQ(run.state.CopyText, c.copyText) << where;
        EXPECT_EQ(run.record.BlockTop, c.block.top) << where;
        EXPECT_EQ(run.record.BlockLeft, c.block.left) << where;
        EXPECT_EQ(run.record.BlockBottom, c.block.bottom) << where;
        EXPECT_EQ(run.record.BlockRight, c.block.right) << where;
        EXPECT_EQ(run.record.BlockValid, c.blockValid) << where;
        EXPECT_EQ(run.record.CursorLine, c.lineAfter) << where;
        EXPECT_EQ(run.record.CursorColumn, c.columnAfter) << where;
        EXPECT_EQ(run.record.Changed, c.changed) << where;
        EXPECT_FALSE(run.state.marking.active) << where << ": the marking ended";
        EXPECT_EQ(run.record.Highlight, 0) << where;
    }
}

TEST(MarkingTest, ShiftMovementsMarkAndTheNextKeyCopies) {
    RunBlockCases({
        {.what = "Shift+Down from column 5, then a letter: two one-character rows, then typed",
         .before = {"abcdefgh", "ijklmnop"},
         .line = 1,
         .column = 5,
         .presses = {Shifted(keys::Down), {"x"}},
         .after = {"abcdefgh", "ijklxmnop"},
         .buffer = {"e", "m"},
         .copyText = "e",
         .block = {1, 5, 2, 5},
         .lineAfter = 2,
         .columnAfter = 6,
         .changed = -1},
        {.what = "Shift+Right twice: the cursor's own column is left out",
         .before = {"abcdefgh"},
         .line = 1,
         .column = 2,
         .presses = {Shifted(keys::Right), Shifted(keys::Right), {keys::Home}},
         .after = {"abcdefgh"},
         .buffer = {"bc"},
         .copyText = "bc",
         .block = {1, 2, 1, 3},
         .lineAfter = 1,
         .columnAfter = 1},
        {.what = "Shift+Left: the rectangle reaches from the cursor to the anchor",
         .before = {"abcdefgh", "ijklmnop"},
         .line = 2,
         .column = 6,
         .presses = {Shifted(keys::Left), Shifted(keys::Left), Shifted(keys::Up), {keys::Down}},
         .after = {"abcdefgh", "ijklmnop"},
         .buffer = {"def", "lmn"},
         .copyText = "def",
         .block = {1, 4, 2, 6},
         .lineAfter = 2,
         .columnAfter = 4},
        {.what = "beyond the lines' ends the rows hold blanks; CopyText only what line 1 has",
         .before = {"abc", "", "abcdefg"},
         .line = 1,
         .column = 2,
         .presses = {Shifted(keys::Down), Shifted(keys::Down), Shifted(keys::End), {keys::Left}},
         .after = {"abc", "", "abcdefg"},
         .buffer = {"bc     ", "       ", "bcdefg "},
         .copyText = "bc",
         .block = {1, 2, 3, 8},
         .lineAfter = 3,
         .columnAfter = 8},
        {.what = "Shift with keypad digits 2 and 6 marks as Shift+Down and Shift+Right",
         .before = {"abcdefgh", "ijklmnop"},
         .line = 1,
         .column = 1,
         .presses = {ShiftedKeypad('2'), ShiftedKeypad('6'), ShiftedKeypad('6'), {keys::Up}},
         .after = {"abcdefgh", "ijklmnop"},
         .buffer = {"ab", "ij"},
         .copyText = "ab",
         .block = {1, 1, 2, 2},
         .lineAfter = 1,
         .columnAfter = 3},
        {.what = "Shift+Ctrl+Right marks a word",
         .before = {"one two three"},
         .line = 1,
         .column = 5,
         .presses = {Shifted(keys::CtrlRight), {keys::F(9)}},
         .after = {"one two three"},
         .buffer = {"two "},
         .copyText = "two ",
         .block = {1, 5, 1, 8},
         .lineAfter = 1,
         .columnAfter = 9},
        {.what = "Esc ends the marking without a copy and does not leave the editor",
         .before = {"abcdefgh"},
         .line = 1,
         .column = 2,
         .presses = {Shifted(keys::Right), {keys::Esc}, {"x"}},
         .after = {"abxcdefgh"},
         .buffer = {},
         .copyText = "",
         .block = {0, 0, 0, 0},
         .blockValid = 0,
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.what = "F1 and the mouse code leave the marking going on",
         .before = {"abcdefgh"},
         .line = 1,
         .column = 2,
         .presses =
             {Shifted(keys::Right), {keys::F(1)}, {kMouseKey}, Shifted(keys::Right), {keys::F(9)}},
         .after = {"abcdefgh"},
         .buffer = {"bc"},
         .copyText = "bc",
         .block = {1, 2, 1, 3},
         .lineAfter = 1,
         .columnAfter = 4},
    });
}

// Only the keypad's keys read as cursor keys, cut and paste with Shift held: the same characters
// from the main block (a layout such as AZERTY needs Shift for the digits and "."), or placed in
// the buffer with scan code 0, are typed.
TEST(MarkingTest, ShiftWithDigitsAndPeriodOfTheMainBlockTypesThem) {
    std::vector<Press> digitRow;
    for (const char c : std::string("1234567890."))
        digitRow.push_back(ShiftedMainBlock(c));
    RunBlockCases({
        {.what = "the digit row and the period with Shift: typed, no marking",
         .before = {"abc"},
         .line = 1,
         .column = 1,
         .presses = digitRow,
         .after = {"1234567890.abc"},
         .buffer = {},
         .copyText = "",
         .block = {0, 0, 0, 0},
         .blockValid = 0,
         .lineAfter = 1,
         .columnAfter = 12,
         .changed = -1},
        {.what = "digits placed in the buffer, with Shift: typed",
         .before = {"abc"},
         .line = 1,
         .column = 1,
         .presses = {Shifted("7"), Shifted("3")},
         .after = {"73abc"},
         .buffer = {},
         .copyText = "",
         .block = {0, 0, 0, 0},
         .blockValid = 0,
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = -1},
        {.what = "a marking, then the main block's Shift+\".\": copied, then typed, not cut",
         .before = {"abcdef"},
         .line = 1,
         .column = 1,
         .presses = {Shifted(keys::Right), Shifted(keys::Right), ShiftedMainBlock('.')},
         .after = {"ab.cdef"},
         .buffer = {"ab"},
         .copyText = "ab",
         .block = {1, 1, 1, 2},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.what = "a block copied, then the digit row's Shift+\"0\": typed, not pasted",
         .before = {"ab"},
         .line = 1,
         .column = 1,
         .presses = {Shifted(keys::Right), {keys::Home}, ShiftedMainBlock('0')},
         .after = {"0ab"},
         .buffer = {"a"},
         .copyText = "a",
         .block = {1, 1, 1, 1},
         .lineAfter = 1,
         .columnAfter = 2,
         .changed = -1},
    });
}

// Covers markings that leave the cursor's line by paging, or by stepping over a line's margin with
// wrap on.
TEST(MarkingTest, PagingAndMovesAcrossLines) {
    Lines sixty;
    for (int i = 1; i <= 60; ++i)
        sixty.push_back("line " + std::to_string(i));
    Lines columnThree;
    // The page moves the cursor 15 lines, from 40 to 25; with both ends included that makes 16
    // rows. Line i sits at index i - 1.
    for (int i = 25; i <= 40; ++i)
        columnThree.push_back(std::string(1, sixty[static_cast<size_t>(i - 1)][2]));
    RunBlockCases({
        {.what = "Shift+PgUp marks like Shift+PgDn: from line 40 up a window",
         .before = sixty,
         .line = 40,
         .column = 3,
         .presses = {Shifted(keys::PgUp), {keys::F(9)}},
         .after = sixty,
         .buffer = columnThree,
         .copyText = "n",
         .block = {25, 3, 40, 3},
         .lineAfter = 25,
         .columnAfter = 3},
        {.what = "Right past the margin makes the marking invalid: block fields only",
         .wrap = 10,
         .before = {"abcdefghij", "klm"},
         .line = 1,
         .column = 9,
         .presses = {Shifted(keys::Right), Shifted(keys::Right), {keys::F(9)}},
         .after = {"abcdefghij", "klm"},
         .buffer = {},
         .copyText = "",
         .block = {1, 1, 2, 9},
         .blockValid = 0,
         .lineAfter = 2,
         .columnAfter = 1},
        {.what = "an invalid block pastes nothing but counts as a change",
         .wrap = 10,
         .before = {"abcdefghij", "klm"},
         .line = 1,
         .column = 9,
         .presses = {Shifted(keys::Right), Shifted(keys::Right), {keys::F(9)}, Shifted(keys::Ins)},
         .after = {"abcdefghij", "klm"},
         .buffer = {},
         .copyText = "",
         .block = {1, 1, 2, 9},
         .blockValid = 0,
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.what = "Shift+Left from column 1 with wrap on: the first move still gives a valid "
                 "marking",
         .wrap = 10,
         .before = {"abcdefghij", "klm"},
         .line = 2,
         .column = 1,
         .presses = {Shifted(keys::Left), {keys::F(9)}},
         .after = {"abcdefghij", "klm"},
         .buffer = {"abcdefghi", "klm      "},
         .copyText = "abcdefghi",
         .block = {1, 1, 2, 9},
         .lineAfter = 1,
         .columnAfter = 10},
    });
}

// Ctrl+Y shares the copy buffer, CopyText and block fields with the marking keys, so it replaces
// an earlier copy and can be undone with a paste.
TEST(MarkingTest, CtrlYCopiesTheLineItDeletes) {
    RunBlockCases({
        {.what = "Ctrl+Y cuts the line into the copy buffer",
         .before = {"first", "second line", "third"},
         .line = 2,
         .column = 4,
         .presses = {{keys::CtrlY}},
         .after = {"first", "third"},
         .buffer = {"second line"},
         .copyText = "second line",
         .block = {2, 1, 2, 11},
         .lineAfter = 2,
         .columnAfter = 4,
         .changed = -1},
        {.what = "Ctrl+Y on an empty line copies an empty block",
         .before = {"first", "", "third"},
         .line = 2,
         .column = 4,
         .presses = {{keys::CtrlY}},
         .after = {"first", "third"},
         .buffer = {""},
         .copyText = "",
         .block = {2, 1, 2, 0},
         .lineAfter = 2,
         .columnAfter = 4,
         .changed = -1},
        {.what = "Ctrl+Y during a marking copies the line, not the marking",
         .before = {"first", "second"},
         .line = 1,
         .column = 2,
         .presses = {Shifted(keys::Down), {keys::CtrlY}},
         .after = {"first"},
         .buffer = {"second"},
         .copyText = "second",
         .block = {2, 1, 2, 6},
         .lineAfter = 2,
         .columnAfter = 2,
         .changed = -1},
        {.what = "Ctrl+Y then Shift+Ins puts the line back in front of the cursor",
         .before = {"first", "second", "third"},
         .line = 1,
         .column = 1,
         .presses = {{keys::CtrlY}, {keys::Down}, Shifted(keys::Ins)},
         .after = {"second", "firstthird"},
         .buffer = {"first"},
         .copyText = "first",
         .block = {1, 1, 1, 5},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
    });
}

TEST(MarkingTest, DelAndShiftPeriodCut) {
    RunBlockCases({
        {.what = "Del cuts the rectangle; the rest of each line closes up",
         .before = {"abcdefgh", "ijklmnop", "qrstuvwx"},
         .line = 1,
         .column = 3,
         .presses = {Shifted(keys::Down), Shifted(keys::Right), Shifted(keys::Right), {keys::Del}},
         .after = {"abefgh", "ijmnop", "qrstuvwx"},
         .buffer = {"cd", "kl"},
         .copyText = "cd",
         .block = {1, 3, 2, 4},
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = -1},
        {.what = "Shift+keypad \".\" cuts too, and the lines lose their trailing blanks",
         .before = {"ab cdef", "ij klmn"},
         .line = 2,
         .column = 4,
         .presses = {Shifted(keys::Up), Shifted(keys::End), ShiftedKeypad('.')},
         .after = {"ab", "ij"},
         .buffer = {"cdef ", "klmn "},
         .copyText = "cdef",
         .block = {1, 4, 2, 8},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.what = "a cut that empties the last line lowers LastLine",
         .before = {"keep", "abc"},
         .line = 2,
         .column = 1,
         .presses = {Shifted(keys::End), {keys::Del}},
         .after = {"keep"},
         .buffer = {"abc "},
         .copyText = "abc",
         .block = {2, 1, 2, 4},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.what = "with wrap on the cut line pulls the next words up",
         .wrap = 20,
         .before = {"aaaa bbbb cccc dddd", "eeee"},
         .line = 1,
         .column = 6,
         .presses = {Shifted(keys::CtrlRight), Shifted(keys::CtrlRight), {keys::Del}},
         .after = {"aaaa dddd eeee"},
         .buffer = {"bbbb cccc "},
         .copyText = "bbbb cccc ",
         .block = {1, 6, 1, 15},
         .lineAfter = 1,
         .columnAfter = 6,
         .changed = -1},
    });
}

TEST(MarkingTest, PasteRowsBesideTextIntoBlanksAndIntoALine) {
    // A block of three rows "XY", copied from the left of lines 1-3.
    const std::vector<Press> copyThree = {Shifted(keys::Down),
                                          Shifted(keys::Down),
                                          Shifted(keys::Right),
                                          Shifted(keys::Right),
                                          {keys::F(9)}};
    auto then = [&](std::vector<Press> more) {
        std::vector<Press> all = copyThree;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Lines source = {"XY", "XY", "XY"};
    RunBlockCases({
        {.what = "three rows at column 10 beside text at column 10: three new lines",
         .before = {"XY", "XY", "XY", "", "0123456789abc", "0123456789abc", "0123456789abc"},
         .line = 1,
         .column = 1,
         .presses = then({{keys::CtrlPgUp},
                          {keys::Down},
                          {keys::Down},
                          {keys::Down},
                          {keys::Down},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          Shifted(keys::Ins)}),
         .after = {"XY", "XY", "XY", "", "         XY", "         XY", "         XY",
                   "0123456789abc", "0123456789abc", "0123456789abc"},
         .buffer = source,
         .copyText = "XY",
         .block = {1, 1, 3, 2},
         .lineAfter = 5,
         .columnAfter = 10,
         .changed = -1},
        {.what = "rows that fit into leading blanks overwrite them; no line moves",
         .before = {"XY", "XY", "XY", "", "      a", "      b", "      c"},
         .line = 1,
         .column = 1,
         .presses = then({{keys::Down}, {keys::Down}, ShiftedKeypad('0')}),
         .after = {"XY", "XY", "XY", "", "  XY  a", "  XY  b", "  XY  c"},
         .buffer = source,
         .copyText = "XY",
         .block = {1, 1, 3, 2},
         .lineAfter = 5,
         .columnAfter = 3,
         .changed = -1},
        {.what = "rows beside shorter lines are appended after blanks",
         .before = {"XY", "XY", "XY", "", "ab", "", "abcd"},
         .line = 1,
         .column = 1,
         .presses = then({{keys::Down},
                          {keys::Down},
                          {keys::End},
                          {keys::Right},
                          {keys::Right},
                          {keys::Right},
                          Shifted(keys::Ins)}),
         .after = {"XY", "XY", "XY", "", "ab    XY", "      XY", "abcd  XY"},
         .buffer = source,
         .copyText = "XY",
         .block = {1, 1, 3, 2},
         .lineAfter = 5,
         .columnAfter = 7,
         .changed = -1},
        {.what = "one row goes into the cursor line; the rest of the line moves right",
         .before = {"abcdef"},
         .line = 1,
         .column = 2,
         .presses = {Shifted(keys::Right),
                     Shifted(keys::Right),
                     {keys::F(9)},
                     {keys::End},
                     Shifted(keys::Ins),
                     {keys::Home},
                     Shifted(keys::Ins)},
         .after = {"bcabcdef bc"},
         .buffer = {"bc"},
         .copyText = "bc",
         .block = {1, 2, 1, 3},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.what = "one row past the line's end is padded with blanks",
         .before = {"ab"},
         .line = 1,
         .column = 1,
         .presses =
             {Shifted(keys::Right), {keys::F(9)}, {keys::Down}, {keys::Tab}, Shifted(keys::Ins)},
         .after = {"ab", "    a"},
         .buffer = {"a"},
         .copyText = "a",
         .block = {1, 1, 1, 1},
         .lineAfter = 2,
         .columnAfter = 5,
         .changed = -1},
        {.what = "one row wraps the line when wrap is on",
         .wrap = 10,
         .before = {"aaaa bbbb", "", "cccc dd"},
         .line = 3,
         .column = 1,
         .presses =
             {Shifted(keys::End), {keys::F(9)}, {keys::CtrlPgUp}, {keys::End}, Shifted(keys::Ins)},
         .after = {"aaaa bbbb", "cccc dd", "", "cccc dd"},
         .buffer = {"cccc dd "},
         .copyText = "cccc dd",
         .block = {3, 1, 3, 8},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
    });
}

// A note full to line N: a paste that would need a new line stops there with Status 2, and no
// text moves past line N or is lost; rows for line N and beyond are dropped.
TEST(MarkingTest, PasteAtTheEndOfTheArray) {
    struct Case {
        const char* what;
        bool full;          // every line holds text
        int16_t cursorLine; // where the three-row block is pasted
        // Counted from the cursor line down, so the three source rows at the top are not included.
        int pastedRows;     // rows that arrive
        // 0 when rows are merely dropped at the end, 2 when a new line was needed and none was
        // free.
        int16_t status;
    };
    const Case kCases[] = {
        {"rows for line N and beyond are dropped", false, 158, 1, 0},
        {"the row for line N is dropped", false, 157, 2, 0},
        {"a full text takes no new line", true, 100, 0, 2},
    };
    for (const Case& c : kCases) {
        EditorRun run(0);
        Lines text(159);
        for (size_t k = 0; k < text.size(); ++k)
            text[k] = c.full || k < 3 ? "line" + std::to_string(k + 1) : "";
        // The source block. In the full case these lines stay filled too, so no line is free.
        text[0] = text[1] = text[2] = "XY";
        run.SetText(text);
        run.Open();
        for (const Press& p : {Shifted(keys::Down), Shifted(keys::Down), Shifted(keys::Right),
                               Shifted(keys::Right), Press{keys::F(9)}})
            run.Press(p.key, p.shift);
        // An ASSERT, because without a copied block the checks below would say nothing about
        // pasting.
        ASSERT_EQ(run.state.copyBuffer.rows, 3) << c.what;
        // Taken after the copy and before the paste, so a difference can only come from the paste.
        const std::vector<std::string> before = run.lines;
        // The cursor is set in the record directly, which spares the long way down by keys.
        run.record.CursorLine = c.cursorLine;
        run.record.CursorColumn = 1;
        run.Press(keys::Ins, true);
        int arrived = 0;
        // Starts at the cursor line, below the three source lines, so an "XY" found here has been
        // pasted.
        for (int16_t k = c.cursorLine; k <= 159; ++k)
            arrived += run.lines[static_cast<size_t>(k)] == "XY" ? 1 : 0;
        EXPECT_EQ(arrived, c.pastedRows) << c.what;
        EXPECT_EQ(run.record.Status, c.status) << c.what;
        if (c.full) {
            EXPECT_EQ(run.lines, before) << c.what << ": nothing moved";
        }
        EXPECT_EQ(run.lines[159], before[159]) << c.what << ": line N keeps its text";
        // With 158 + 1 - 1 and 157 + 2 - 1, both cases that drop rows end at 158. The full text
        // keeps 159.
        EXPECT_EQ(run.record.LastLine, c.full ? 159 : c.cursorLine + c.pastedRows - 1) << c.what;
    }
}

// No line ever passes 256 characters: a paste that would make one is taken back whole.
TEST(MarkingTest, APasteThatWouldPassTheLineLimitIsRefused) {
    struct Case {
        const char* what;
        int16_t wrap;
        int16_t rows;
    };
    // One row and three rows take different ways through the paste, insertion into a line or rows
    // beside text, so the limit is tried on both.
    for (const Case& c : {Case{"one row, wrap off", 0, 1}, Case{"three rows, wrap off", 0, 3}}) {
        EditorRun run(c.wrap);
        // The first three lines are the source, the last three the target.
        Lines text = {std::string(200, 'a'), std::string(200, 'b'), std::string(200, 'c'),
                      std::string(250, 'z'), std::string(250, 'z'), std::string(250, 'z')};
        run.SetText(text);
        run.Open();
        // Goes from column 1 to 202, two past the last of the 200 characters.
        run.Press(keys::End, true);
        // The first row is already marked, so rows - 1 steps down are enough.
        for (int16_t i = 1; i < c.rows; ++i)
            run.Press(keys::Down, true);
        run.Press(keys::F(9));
        // End stands a column past a line's end: the rectangle ends at column 201.
        ASSERT_EQ(run.state.copyBuffer.width, 201) << c.what;
        const std::vector<std::string> before = run.lines;
        const int bells = run.pc.bells();
        // Cleared here so that the check below sees the refused paste alone.
        run.record.Changed = 0;
        // At column 100 a row of 201 characters would reach column 300 even on a line of its own,
        // and inserted into 250 characters it would make 451. Both are past 256.
        run.record.CursorLine = 4;
        run.record.CursorColumn = 100;
        run.Press(keys::Ins, true);
        EXPECT_EQ(run.lines, before) << c.what;
        // Compared with the count before the paste, so the refusal has to ring exactly once.
        EXPECT_EQ(run.pc.bells(), bells + 1) << c.what;
        EXPECT_EQ(run.record.Changed, 0) << c.what;
        for (const std::string& line : run.lines)
            EXPECT_LE(line.size(), 256u) << c.what;
    }
}

// The copy asks for 50,000 bytes of far memory beyond the block's cells. One byte too few refuses
// it, and a smaller block then goes through with the same amount free.
TEST(MarkingTest, MemoryChecksFire) {
    // Far memory too short for the block: no copy, the key dropped, the marking ended.
    {
        EditorRun run(0);
        run.SetText({"abcdef", "ghijkl"});
        run.Open();
        run.pc.freeFarMemory = 50000 + 3; // a block of 4 cells needs 50,004
        // Leads from 1:1 to 2:3, which marks two rows of two columns, 4 cells.
        run.Press(keys::Down, true);
        run.Press(keys::Right, true);
        run.Press(keys::Right, true);
        EXPECT_EQ(run.Press("x"), "") << "the key is dropped";
        EXPECT_EQ(Show(run.Text()), Show({"abcdef", "ghijkl"})) << "x is not typed";
        // The refusal shows in Status, while the block fields and BufferFull stay as if nothing
        // had been marked.
        EXPECT_EQ(run.record.Status, 1);
        EXPECT_EQ(run.record.BlockTop, 0);
        EXPECT_EQ(run.record.BufferFull, 0);
        EXPECT_FALSE(run.state.marking.active);
        // Two cells fit.
        run.Press(keys::Up);
        // The refused marking left the cursor at 2:3, and Up has moved it to 1:3. Down and Right
        // now mark column 3 alone on both lines: "c" and "i", 50,002 bytes against 50,003 free.
        run.Press(keys::Down, true);
        run.Press(keys::Right, true);
        run.Press(keys::F(9));
        EXPECT_EQ(run.record.BufferFull, -1);
        EXPECT_EQ(run.state.copyBuffer.cells, "ci");
    }
}

// A paste is checked against the free string space before it starts and again on the way, so it
// can be refused whole or stop after some rows.
TEST(MarkingTest, StringSpaceChecksOfAPaste) {
    // The block holds 6 characters. The free string space is the budget minus the texts the
    // editor holds (lines, the two 260-character rulers, CopyText).
    auto prepared = [](EditorRun& run) {
        run.SetText({"abc", "def", "", "x"});
        run.Open();
        run.Press(keys::Down, true);
        run.Press(keys::Right, true);
        run.Press(keys::Right, true);
        run.Press(keys::Right, true);
        run.Press(keys::F(9));
        // An ASSERT needs a function returning void and leaves only that function. After a failure
        // here the caller goes on, with the failure already recorded.
        ASSERT_EQ(run.state.copyBuffer.characters, 6);
        ASSERT_EQ(run.state.CopyText, "abc");
    };
    const int32_t held = 3 + 3 + 1 + 520 + 3; // lines, rulers, CopyText
    struct Case {
        const char* what;
        int32_t free; // the string space left after the copy
        bool pasted;
        int16_t status;
        int bells;
    };
    // The two cases sit on either side of the limit: more than 1,280 bytes must be free beyond the
    // block's 6 characters, so 1,287 is enough and 1,286 is not.
    const Case kCases[] = {
        {"1,280 + 7 bytes free: the paste goes ahead", 1280 + 7, true, 0, 0},
        {"1,280 + 6 bytes free: refused with the bell", 1280 + 6, false, 1, 1},
    };
    for (const Case& c : kCases) {
        EditorRun run(0);
        prepared(run);
        // Set after the copy, so the copy itself is not limited and its CopyText is part of what
        // is held.
        run.pc.freeStringSpace = held + c.free;
        run.record.CursorLine = 4;
        run.record.CursorColumn = 3;
        const int bells = run.pc.bells();
        run.Press(keys::Ins, true);
        EXPECT_EQ(run.lines[4] != "x", c.pasted) << c.what << ": " << Show({run.lines[4]});
        EXPECT_EQ(run.record.Status, c.status) << c.what;
        // The copy has run on the same machine before, so the difference is taken instead of the
        // total.
        EXPECT_EQ(run.pc.bells() - bells, c.bells) << c.what;
    }

    // Running short on the way stops the rows after those already pasted: the first row goes
    // to column 11 of line 4, behind nine blanks, and takes 12 bytes.
    EditorRun run(0);
    prepared(run);
    run.record.CursorLine = 4;
    // Column 11 makes the first row expensive: "x" grows from 1 to 13 characters.
    run.record.CursorColumn = 11;
    // The first check passes with 1,287 bytes free. After the first row 1,287 - 12 = 1,275 are
    // left, below 1,280, so the second row is not placed.
    run.pc.freeStringSpace = held + 1280 + 7;
    const int bells = run.pc.bells();
    run.Press(keys::Ins, true);
    EXPECT_EQ(Show(run.Text()), Show({"abc", "def", "", "x         abc"}))
        << "the second row found less than 1,280 bytes free";
    // The same Status and bell as for a paste refused whole; only Changed tells that a row has
    // arrived.
    EXPECT_EQ(run.record.Status, 1);
    EXPECT_EQ(run.pc.bells() - bells, 1);
    EXPECT_EQ(run.record.Changed, -1);
}

// PasteRequest lets the caller ask for a paste through the record instead of a key. A request is
// used up by the step that sees it, whether or not there is a block to paste.
TEST(MarkingTest, PasteRequests) {
    // Set with nothing ever copied: cleared, and it does not fire once a block is copied.
    {
        EditorRun run(0);
        run.SetText({"abc"});
        run.Open();
        run.record.PasteRequest = -1;
        EXPECT_EQ(run.Step(""), kHandledKey) << "the request is taken at once";
        EXPECT_EQ(run.record.PasteRequest, 0);
        EXPECT_EQ(Show(run.Text()), Show({"abc"}));
        // Hands the marker returned by the last step back in, before real keys follow.
        run.Step(kHandledKey);
        // Copies "a", so a request that had been kept would now have something to paste.
        run.Press(keys::Right, true);
        run.Press(keys::F(9));
        run.Press(keys::End);
        run.Step("");
        EXPECT_EQ(Show(run.Text()), Show({"abc"})) << "no paste came later";
        EXPECT_EQ(run.record.Changed, 0);
    }
    // A request and an empty key: the paste is done in the same call.
    {
        EditorRun run(0);
        run.SetText({"abc"});
        run.Open();
        run.Press(keys::Right, true);
        run.Press(keys::F(9));
        // Leads to column 5, two past "abc", so the pasted "a" stands behind one blank.
        run.Press(keys::End);
        run.record.PasteRequest = -1;
        EXPECT_EQ(run.Step(""), kHandledKey);
        EXPECT_EQ(Show(run.Text()), Show({"abc a"}));
    }
    // A request that finds a marking in progress copies it first, as F5 typed does.
    {
        EditorRun run(0);
        run.SetText({"abc"});
        run.Open();
        // The two steps mark "ab" and leave the cursor at column 3, so the copied "ab" is inserted
        // before "c" and gives "ababc".
        run.Press(keys::Right, true);
        run.Press(keys::Right, true);
        run.record.PasteRequest = -1;
        EXPECT_EQ(run.Step(""), kHandledKey);
        EXPECT_FALSE(run.state.marking.active);
        EXPECT_EQ(Show(run.Text()), Show({"ababc"}));
        EXPECT_EQ(run.record.PasteRequest, 0);
    }
}

// F10 prints the copy buffer on LPT1, with no ready test: the rows (Esc between two rows stops
// them), 75 hyphens, the closing line and an empty line. F10 itself goes back to the caller.
TEST(MarkingTest, F10PrintsTheCopyBuffer) {
    const std::string closing = std::string(75, '-') + "\r\n" +
                                "quillbook OPAL v5.0.0    Calendar/Notepad Print Utility\r\n\r\n";
    struct Case {
        const char* what;
        int16_t rows;              // rows of the block copied ("" for none)
        std::vector<BiosKey> keys; // waiting in the BIOS buffer behind F10
        std::string printed;
        std::string left; // the key left waiting afterwards
    };
    const Case kCases[] = {
        {"three rows", 3, {}, "ab \r\ncd \r\nef \r\n" + closing, ""},
        {"three rows, Esc while the second waits",
         3,
         {{'x', 0}, {control::Esc, scan::Esc}},
         "ab \r\n" + closing,
         ""},
        {"three rows, Esc before the first", 3, {{control::Esc, scan::Esc}}, closing, ""},
        {"one row: no key is read", 1, {{control::Esc, scan::Esc}}, "ab \r\n" + closing, keys::Esc},
        {"nothing copied: nothing printed", 0, {{'x', 0}}, "", "x"},
    };
    for (const Case& c : kCases) {
        testing::ScratchDirectory dir;
        MachineSettings settings = HeadlessSettings();
        settings.lpt1 = "file:" + (dir / "LPT1.TXT");
        EditorRun run(0, 160, settings);
        run.SetText({"ab", "cd", "ef"});
        run.Open();
        if (c.rows > 0) {
            run.Press(keys::End, true);
            for (int16_t i = 1; i < c.rows; ++i)
                run.Press(keys::Down, true);
            run.Press(keys::F(9));
        }
        run.pc.keyboard().Push(BiosKey{0, scan::F10});
        for (const BiosKey& k : c.keys)
            run.pc.keyboard().Push(k);
        EXPECT_EQ(run.Step(""), keys::F(10)) << c.what;
        EXPECT_EQ(run.Step(keys::F(10)), c.left) << c.what;
        EXPECT_EQ(run.record.KeyNotUsed, -1) << c.what;
        run.pc.printer().Finish();
        EXPECT_EQ(testing::ReadBytes(dir / "LPT1.TXT"), c.printed) << c.what;
    }
}

// The outline around a marking: a dashed box of 8 pixels on and 8 off in colour 11, from the top
// left pixel of the first cell to the left edge of the cell after the last. Once the marking
// ends, nothing of it is left: the text cells and the vertical bar are as before.
TEST(MarkingTest, TheOutlineIsDrawnAndWipedWithoutTrace) {
    struct Case {
        const char* what;
        int16_t line, column; // the cursor, where the marking starts
        std::vector<std::string> shiftKeys;
        int x1, y1, x2, y2;
    };
    const Case kCases[] = {
        {"moved about, two rows from column 5",
         1,
         5,
         {keys::Down, keys::Down, keys::Up, keys::Right, keys::Right},
         40,
         48,
         56,
         79},
        {"to the last text column: the right edge lies on the vertical bar",
         2,
         78,
         {keys::Down, keys::Left},
         616,
         64,
         632,
         95},
    };
    for (const Case& c : kCases) {
        EditorRun run(0);
        Lines text;
        // Letters and lengths, 60 to 76 characters, change from line to line, so a row restored
        // with another line's text would show.
        for (int i = 1; i <= 40; ++i)
            text.push_back(
                std::string(static_cast<size_t>(60 + i % 17), static_cast<char>('a' + i % 26)));
        text[3] = std::string(78, 'M');
        run.SetText(text);
        run.Open();
        run.record.CursorLine = c.line;
        run.record.CursorColumn = c.column;
        run.Step("");
        for (const std::string& k : c.shiftKeys)
            run.Press(k, true);
        // Without a marking there would be no outline, and the pixel checks below would have
        // nothing to look at.
        ASSERT_TRUE(run.state.marking.active) << c.what;
        const Vga& vga = run.pc.vga();
        // Walking clockwise from the top left corner, the pattern starts with 8 pixels on.
        int outline = 0;
        for (int x = c.x1; x <= c.x2; ++x) {
            // For the first case x 40 to 47 is on, 48 to 55 off, and 56, the right corner, on
            // again.
            const bool on = ((x - c.x1) / 8) % 2 == 0;
            EXPECT_EQ(vga.Pixel(x, c.y1) == colours::kBrightCyan, on) << c.what << " top x " << x;
            outline += vga.Pixel(x, c.y1) == colours::kBrightCyan;
        }
        EXPECT_GT(outline, 0) << c.what;
        for (int y = c.y1; y <= c.y2; ++y)
            outline += vga.Pixel(c.x2, y) == colours::kBrightCyan;
        EXPECT_GT(outline, 8) << c.what << ": the right edge";
        // Nothing is left of the outlines drawn before, inside or outside this one.
        int elsewhere = 0;
        // Goes over the whole 640 by 480 screen. The keys moved the box several times, so a dash
        // left from an earlier size would be counted here.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // Accepts the frame as a whole, gaps included, since the dashes were checked
                // above.
                const bool edge = ((x == c.x1 || x == c.x2) && y >= c.y1 && y <= c.y2) ||
                                  ((y == c.y1 || y == c.y2) && x >= c.x1 && x <= c.x2);
                if (vga.Pixel(x, y) == colours::kBrightCyan && !edge)
                    ++elsewhere;
            }
        }
        EXPECT_EQ(elsewhere, 0) << c.what;
        for (int row = 3; row < run.record.Rows; ++row) // below the rows the outlines crossed
            EXPECT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << c.what << ": row " << row;

        // Esc ends the marking without a copy or a change of text, so what differs afterwards
        // comes from the wiping alone.
        run.Press(keys::Esc);
        EXPECT_EQ(run.record.Highlight, 0) << c.what;
        int left = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                left += run.pc.vga().Pixel(x, y) == colours::kBrightCyan;
        EXPECT_EQ(left, 0) << c.what << ": outline pixels left";
        // Now from row 0, since the rows the outline crossed must be whole again too.
        for (int row = 0; row < run.record.Rows; ++row)
            EXPECT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << c.what << ": row " << row;
        // The bar covers screen rows 4 to 28 with an arrow at each end, so a thumb position of 0
        // is row 5.
        const int thumbRow = 4 + run.state.verticalThumb + 1;
        for (int row = 4; row <= 28; ++row) {
            const bool arrowOrThumb = row == 4 || row == 28 || row == thumbRow;
            const int code = row == 4 ? 24 : row == 28 ? 25 : row == thumbRow ? 8 : 176;
            // The second case drew its right edge over this column, so the bar must have been put
            // back. Arrows and thumb are looked up with another colour pair than the track between
            // them.
            EXPECT_EQ(CellCode(run.pc.vga(), row, 80, arrowOrThumb ? 1 : 3, arrowOrThumb ? 3 : 0),
                      code)
                << c.what << ": the vertical bar on row " << row;
        }
    }
}

// A marking made invalid (a movement that wrapped to another line) shows no outline until it
// ends: the one drawn before goes, from the text and from the vertical bar its right edge lay
// on.
TEST(MarkingTest, AnInvalidMarkingShowsNoOutline) {
    EditorRun run; // wrap at 77: Left at column 1 goes to the line above
    Lines text;
    for (int i = 0; i < 12; ++i)
        text.push_back(std::string(70, static_cast<char>('a' + i)));
    run.SetText(text);
    run.Open();
    run.record.CursorLine = 10; // on screen row 13, away from the thumb
    run.record.CursorColumn = 78;
    run.Step("");
    auto outlinePixels = [&run] {
        int count = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                count += run.pc.vga().Pixel(x, y) == colours::kBrightCyan;
        return count;
    };
    run.Press(keys::Home, true);
    ASSERT_GT(outlinePixels(), 0) << "the outline of columns 1-78";
    ASSERT_EQ(run.pc.vga().Pixel(632, 192), colours::kBrightCyan) << "its right edge on the bar";
    for (const char* step : {"Shift+Left at column 1", "Shift+Down after it"}) {
        run.Press(step[6] == 'L' ? keys::Left : keys::Down, true);
        ASSERT_TRUE(run.state.marking.active) << step;
        EXPECT_EQ(run.record.Highlight, -1) << step;
        EXPECT_EQ(outlinePixels(), 0) << step;
        for (int row = 0; row < run.record.Rows; ++row)
            EXPECT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << step << ": row " << row;
        const int thumbRow = 4 + run.state.verticalThumb + 1;
        for (int row = 4; row <= 28; ++row) {
            const bool arrowOrThumb = row == 4 || row == 28 || row == thumbRow;
            const int code = row == 4 ? 24 : row == 28 ? 25 : row == thumbRow ? 8 : 176;
            EXPECT_EQ(CellCode(run.pc.vga(), row, 80, arrowOrThumb ? 1 : 3, arrowOrThumb ? 3 : 0),
                      code)
                << step << ": the vertical bar on row " << row;
        }
    }
    run.Press(keys::Esc);
    EXPECT_FALSE(run.state.marking.active);
    EXPECT_EQ(run.record.Highlight, 0);
    EXPECT_EQ(outlinePixels(), 0);
}

TEST(MarkingTest, OnlyF4AndF9PutTheBlockOnTheDesktopClipboard) {
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::string clipboard;
    };
    const Case kCases[] = {
        {"F9 (F4=Copy): rows joined by line ends, trailing blanks dropped",
         {Shifted(keys::Down), Shifted(keys::Down), Shifted(keys::End), {keys::F(9)}},
         "caf\xC3\xA9\n\nend"},
        {"F4 read during a marking does the same",
         {Shifted(keys::Down), Shifted(keys::Down), Shifted(keys::End), {keys::F(4)}},
         "caf\xC3\xA9\n\nend"},
        {"a letter copies, but not to the clipboard",
         {Shifted(keys::Down), Shifted(keys::End), {"x"}},
         "before"},
        {"Ctrl+Y copies, but not to the clipboard", {{keys::CtrlY}}, "before"},
        {"Esc copies nothing", {Shifted(keys::End), {keys::Esc}}, "before"},
    };
    for (const Case& c : kCases) {
        EditorRun run(77);
        run.SetText({"caf\x82  \xFF", "", "end"});
        run.Open();
        run.pc.SetClipboardText("before");
        for (const Press& p : c.presses) {
            BiosKey key = editor_test::KeyOf(p.key);
            if (p.scan != 0)
                key.scan = p.scan;
            run.Press(key, p.shift);
        }
        EXPECT_EQ(run.pc.ClipboardText(), c.clipboard) << c.what;
    }
}

// Ctrl+V types the desktop clipboard's text as if typed, with wrap and the line limit.
TEST(MarkingTest, CtrlVTypesTheClipboard) {
    struct Case {
        const char* what;
        int16_t wrap;
        std::string clipboard;
        std::vector<std::string> before;
        std::vector<std::string> keysFirst; // typed before Ctrl+V
        std::vector<std::string> after;
    };
    // The euro sign has no code page 437 form and vanishes, which leaves the two blanks around it.
    // The smiling face becomes code 1, while the raw byte 1 behind it is dropped. The tab leads
    // from column 2 to 5. The tab text is split in two literals because the c would otherwise be
    // read as part of the hex escape before it.
    const Case kCases[] = {
        {"line ends are Enter",
         0,
         "one\r\ntwo\nthree\rfour",
         {""},
         {},
         {"one", "two", "three", "four"}},
        {"code page 437 letters and symbols; the rest dropped",
         0,
         "caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\xBA\x01!",
         {""},
         {},
         {"caf\x82  \x01!"}},
        {"a tab moves to the next tab stop; a no-break space is a blank",
         0,
         "a\tb\xC2\xA0"
         "c",
         {""},
         {},
         {"a   b c"}},
        {"inserted at the cursor, in insert mode", 0, "XY", {"abc"}, {keys::Right}, {"aXYbc"}},
        {"wrapped at the margin", 10, "aaaa bbbb cccc", {""}, {}, {"aaaa bbbb", "cccc"}},
        {"Ctrl+P then Ctrl+V types code 22",
         0,
         "ignored",
         {"a"},
         {keys::Right, keys::CtrlP},
         {"a\x16"}},
        {"an empty clipboard types nothing", 0, "", {"a"}, {}, {"a"}},
    };
    for (const Case& c : kCases) {
        EditorRun run(c.wrap);
        run.SetText(c.before);
        run.Open();
        run.pc.SetClipboardText(c.clipboard);
        // For Ctrl+P this matters: it makes the next key a literal character, so Ctrl+V is typed
        // as code 22 and the clipboard is not used.
        for (const std::string& k : c.keysFirst)
            run.Press(k);
        run.Press(CharacterKey(control::CtrlV));
        EXPECT_EQ(Show(run.Text()), Show(c.after)) << c.what;
    }

    // The line limit: typing stops at column 256, so a long clipboard fills the line to 255.
    EditorRun run(0);
    run.Open();
    // Longer than a line can take, so the surplus has to be dropped and not carried to a second
    // line.
    run.pc.SetClipboardText(std::string(300, 'z'));
    run.Press(CharacterKey(control::CtrlV));
    EXPECT_EQ(Show(run.Text()), Show({std::string(255, 'z')}));
}

// Tests the two conversions directly, without an editor: block to UTF-8 text, and UTF-8 text to
// the keys that would type it.
TEST(MarkingTest, ClipboardTexts) {
    struct TextCase {
        const char* what;
        std::string cells;
        int16_t rows, width;
        // Decides what character 255 means: the end mark that is removed, or an ordinary character
        // that becomes a no-break space.
        std::string hardLineEnd;
        std::string text;
    };
    // Trailing blanks are cut from each row before the rows are joined, and no line end follows
    // the last one. The zero-byte case gives its length explicitly, since a string built from the
    // bare literal would stop at the first zero.
    const TextCase kBlocks[] = {
        {"two rows", "ab cd ", 2, 3, "", "ab\ncd"},
        {"blank rows stay as empty lines",
         "a  "
         "   "
         "b  ",
         3, 3, "", "a\n\nb"},
        {"the hard line end goes with wrap on", "ab\xFF ", 1, 4, "\xFF", "ab"},
        {"with wrap off 255 is a no-break space", "ab\xFF", 1, 3, "", "ab\xC2\xA0"},
        {"zero bytes are blanks", std::string("a\0\0", 3), 1, 3, "", "a"},
        {"box drawing and accents in UTF-8", "\xC9\xCD\x81", 1, 3, "",
         "\xE2\x95\x94\xE2\x95\x90\xC3\xBC"},
        {"width 0", "", 1, 0, "", ""},
    };
    for (const TextCase& c : kBlocks) {
        // Filled by hand with just the cells and the two sizes; cells must hold rows * width
        // characters.
        CopyBuffer buffer;
        buffer.cells = c.cells;
        buffer.rows = c.rows;
        buffer.width = c.width;
        EXPECT_EQ(BlockClipboardText(buffer, c.hardLineEnd), c.text) << c.what;
    }

    // The expected results are keys and not text, so Enter and the Ctrl+P prefix appear as entries
    // of their own.
    const std::string P = CharacterKey(control::CtrlP);
    const std::string E = CharacterKey(control::Enter);
    struct KeysCase {
        const char* what;
        std::string utf8;
        // Counts keys, not characters: a symbol below code 32 takes two.
        size_t maxKeys;
        std::vector<std::string> keys;
    };
    // In the last case a and b use two of the three keys. The note would need Ctrl+P and its code,
    // four in all, so it is left out whole; a Ctrl+P alone would change the meaning of the key
    // typed next.
    const KeysCase kKeys[] = {
        {"CR LF is one Enter, CR and LF one each", "a\r\nb\rc\n", 100, {"a", E, "b", E, "c", E}},
        {"a graphic symbol below 32 types behind Ctrl+P", "\xE2\x99\xAB", 100, {P, "\x0E"}},
        {"control characters are dropped",
         "a\x01\x1B\x7F"
         "b",
         100,
         {"a", "b"}},
        {"characters without a code page 437 form are dropped",
         "\xE2\x82\xAC\xF0\x9F\x98\x80x",
         100,
         {"x"}},
        {"at most maxKeys, and Ctrl+P never alone", "ab\xE2\x99\xAA", 3, {"a", "b"}},
    };
    for (const KeysCase& c : kKeys)
        EXPECT_EQ(ClipboardKeys(c.utf8, c.maxKeys), c.keys) << c.what;
}

} // namespace
} // namespace qb
