// Tests of the editing keys on the line array behind a recording seam: typing and its limits
// (a full note's refusals included), Backspace and Del with their joins, Enter's split, Tab stops,
// Home, End, the word keys, the arrows, paging, the line keys, the typing mode, trailing-blank
// removal, unknown keys and the low-memory check.
#include "bios/key_texts.h"
#include "editing_keys.h"
#include "editor_test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::Show;
using editor_test::TextFixture;
using editor_test::Words;
using Lines = std::vector<std::string>;

struct KeyCase {
    const char* name;
    int16_t wrapColumn; // 0 = wrap off
    bool overwrite = false;
    Lines before;
    // Both count from 1, and the column may lie past the end of the line: column 4 of "abc" is the
    // place right after the c.
    int16_t line, column;
    // Pressed on one fixture without a reset between them, so a row can test what one key leaves
    // for the next, such as the Ctrl+P that turns the following Enter into text.
    std::vector<std::string> keys;
    // Empty lines at the end of the text are not listed: deleting the b of {"", "", "b"} expects
    // {}, not two empty lines.
    Lines after;
    int16_t lineAfter, columnAfter;
    // This is about the flag, not about a comparison of before and after: a lone blank that is
    // trimmed again leaves the text as it was and still expects -1.
    int16_t changed; // -1 when the keys count as a change
};

// Takes a pointer range so that tables of different lengths can share it. The checks are EXPECTs,
// so a row that fails does not keep the later rows from running.
void RunCases(const KeyCase* begin, const KeyCase* end) {
    for (const KeyCase* c = begin; c != end; ++c) {
        // A new fixture per row keeps the typing mode, a pending Ctrl+P or the Changed flag of one
        // row out of the next.
        TextFixture f(c->wrapColumn);
        if (c->overwrite)
            f.Overwrite();
        f.SetText(c->before);
        f.Cursor(c->line, c->column);
        f.Keys(c->keys);
        // The checks below stand on the same source lines for the whole table, so a failure can be
        // traced to its row only through this text: the row's name, its starting text and the
        // cursor.
        const std::string where = std::string(c->name) + ": " + Show(c->before) + " at " +
                                  std::to_string(c->line) + ":" + std::to_string(c->column);
        EXPECT_EQ(Show(f.Text()), Show(c->after)) << where;
        EXPECT_EQ(f.record.CursorLine, c->lineAfter) << where;
        EXPECT_EQ(f.record.CursorColumn, c->columnAfter) << where;
        EXPECT_EQ(f.record.Changed, c->changed) << where;
    }
}

// 256 characters is the longest a line can get, so inserting into this one must be ignored. It
// holds no blank.
const std::string k256(256, 'a');
// Two short of the limit: an x typed at column 255 makes 255 characters and moves the cursor to
// 256, where the next key is dropped.
const std::string k254(254, 'a');

TEST(TypingTest, InsertsOverwritesPadsAndStopsAtTheLimits) {
    static const KeyCase kCases[] = {
        {.name = "column 10 of an empty line pads nine blanks",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 10,
         .keys = {"x"},
         .after = {"         x"},
         .lineAfter = 1,
         .columnAfter = 11,
         .changed = -1},
        {.name = "nothing is trimmed when a letter was typed last",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 10,
         .keys = {"x", keys::Down},
         .after = {"         x"},
         .lineAfter = 2,
         .columnAfter = 11,
         .changed = -1},
        {.name = "a blank typed last is trimmed when the cursor leaves",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 10,
         .keys = {"x", " ", keys::Down},
         .after = {"         x"},
         .lineAfter = 2,
         .columnAfter = 12,
         .changed = -1},
        {.name = "a lone blank leaves no text behind",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 10,
         .keys = {" ", keys::Down},
         .after = {},
         .lineAfter = 2,
         .columnAfter = 11,
         .changed = -1},
        {.name = "insert inside a line",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 2,
         .keys = {"x"},
         .after = {"axbc"},
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = -1},
        {.name = "overwrite inside a line",
         .wrapColumn = 77,
         .overwrite = true,
         .before = {"abc"},
         .line = 1,
         .column = 2,
         .keys = {"x"},
         .after = {"axc"},
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = -1},
        {.name = "overwrite past the end appends",
         .wrapColumn = 77,
         .overwrite = true,
         .before = {"abc"},
         .line = 1,
         .column = 4,
         .keys = {"x"},
         .after = {"abcx"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = -1},
        {.name = "inserting into a line of 256 is ignored",
         .wrapColumn = 0,
         .before = {k256},
         .line = 1,
         .column = 5,
         .keys = {"x"},
         .after = {k256},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = 0},
        {.name = "typing reaches column 256 and stops there",
         .wrapColumn = 0,
         .before = {k254},
         .line = 1,
         .column = 255,
         .keys = {"x", "y"},
         .after = {k254 + "x"},
         .lineAfter = 1,
         .columnAfter = 256,
         .changed = -1},
        {.name = "Ctrl+P types the next control key as text",
         .wrapColumn = 0,
         .before = {"ab"},
         .line = 1,
         .column = 3,
         .keys = {keys::CtrlP, keys::Enter},
         .after = {"ab\r"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.name = "Ctrl+P applies to one key only",
         .wrapColumn = 0,
         .before = {"ab"},
         .line = 1,
         .column = 3,
         .keys = {keys::CtrlP, keys::Enter, keys::Enter},
         .after = {"ab\r"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "the cursor travels with the carried word",
         .wrapColumn = 10,
         .before = {"aaaaa bbbb"},
         .line = 1,
         .column = 11,
         .keys = {"b"},
         .after = {"aaaaa", "bbbbb"},
         .lineAfter = 2,
         .columnAfter = 6,
         .changed = -1},
        {.name = "a carry goes in front of the next line",
         .wrapColumn = 10,
         .before = {"aaaaa bbbb", "cc"},
         .line = 1,
         .column = 3,
         .keys = {"x"},
         .after = {"aaxaaa", "bbbb cc"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.name = "Ins switches to overwrite",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 1,
         .keys = {keys::Ins, "x"},
         .after = {"xbc"},
         .lineAfter = 1,
         .columnAfter = 2,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(TypingTest, LineNCannotGrowPastTheMarginByTyping) {
    // The second argument is N, the number of lines the array can hold.
    TextFixture f(10, 3);
    f.SetText({"x", "y", "aaaaaaaaaa"});
    f.Cursor(3, 11);
    f.Keys({"b"});
    EXPECT_EQ(Show(f.Text()), Show({"x", "y", "aaaaaaaaaa"}));
    EXPECT_EQ(f.record.CursorColumn, 11);
    // A key dropped at the margin of line N is not reported as a full text; compare the next test,
    // where a carry into line N does set Status 2.
    EXPECT_EQ(f.record.Status, 0);
}

TEST(TypingTest, ACarryIntoLineNLeavesItOverlongWithStatus2) {
    TextFixture f(10, 3);
    f.SetText({"x", "aaaaa bbbb", "cccc ddddd"});
    f.Cursor(2, 3);
    f.Keys({"z"});
    EXPECT_EQ(Show(f.Text()), Show({"x", "aazaaa", "bbbb cccc ddddd"}));
    EXPECT_EQ(f.record.Status, 2);
}

// A full note, N = 159: `top` from line 1, `bottom` ending at line 159 and, in between, short
// indented lines, each a paragraph of its own, so no carry can run into them and no line is
// free for one.
Lines FullNote(const Lines& top, const Lines& bottom) {
    // 159 has to equal the N of a fixture made without a second argument, or the note would not be
    // full; the LastLine check in the test below relies on the same number. The two leading blanks
    // are the indent that makes a filler line a paragraph of its own.
    Lines note(159, "  line");
    std::copy(top.begin(), top.end(), note.begin());
    std::copy(bottom.begin(), bottom.end(), note.end() - static_cast<ptrdiff_t>(bottom.size()));
    return note;
}

struct FullNoteCase {
    const char* name;
    bool overwrite = false;
    // In the rows below one of the two is empty, which places the case either at the start of the
    // note or at its very end.
    Lines top, bottom; // of the note before the key
    int16_t line, column;
    std::string key;
    Lines topAfter, bottomAfter; // the filler between them stays
    int16_t lineAfter, columnAfter;
    // 1 for a refused key, 0 for one that was carried out.
    int bells;
    // 2 does not by itself mean a refusal: the row that fills the line below to exactly 256 is
    // accepted without a bell and still expects 2, because that line is left over the margin.
    int16_t status;
    // 0 goes with the refusals: text and cursor must then be just what they were before the key,
    // with nothing of the wrap left half done.
    int16_t changed;
};

// In a full note a carry that finds no line leaves the line it stopped at over the margin with
// Status 2. That line may grow up to 256 characters; a key that would carry it further is
// refused whole, with the bell and Status 2.
TEST(TypingTest, AFullNoteRefusesAKeyThatWouldCarryALinePast256) {
    const std::string full = Words(77);               // a line filled to the margin
    const std::string typed = "z" + full;             // ... after a z typed at its column 1
    const std::string cutTyped = typed.substr(0, 75); // what stays of it: "aa" is carried
    const FullNoteCase kCases[] = {
        {.name = "the carried word takes the over-long line below to 256",
         .top = {full, Words(253), "  next"},
         .bottom = {},
         .line = 1,
         .column = 1,
         .key = "z",
         .topAfter = {cutTyped, "aa " + Words(253), "  next"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 2,
         .bells = 0,
         .status = 2,
         .changed = -1},
        {.name = "the carried word would take the line below to 257",
         .top = {full, Words(254), "  next"},
         .bottom = {},
         .line = 1,
         .column = 1,
         .key = "z",
         .topAfter = {full, Words(254), "  next"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .bells = 1,
         .status = 2,
         .changed = 0},
        {.name = "the carried word would take line N past 256",
         .top = {},
         .bottom = {full, Words(256)},
         .line = 158,
         .column = 1,
         .key = "z",
         .topAfter = {},
         .bottomAfter = {full, Words(256)},
         .lineAfter = 158,
         .columnAfter = 1,
         .bells = 1,
         .status = 2,
         .changed = 0},
        {.name = "overwriting past the margin",
         .overwrite = true,
         .top = {full, Words(254), "  next"},
         .bottom = {},
         .line = 1,
         .column = 78,
         .key = "z",
         .topAfter = {full, Words(254), "  next"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 78,
         .bells = 1,
         .status = 2,
         .changed = 0},
        {.name = "Tab's blanks",
         .top = {full, Words(251), "  next"},
         .bottom = {},
         .line = 1,
         .column = 1,
         .key = keys::Tab,
         .topAfter = {full, Words(251), "  next"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .bells = 1,
         .status = 2,
         .changed = 0},
        // Below a line that ends at the margin the join carries the joined line back down
        // whole, into the line the join freed; the cursor goes with it.
        {.name = "Backspace joining a line back where it was",
         .top = {full, Words(256), "  next"},
         .bottom = {},
         .line = 2,
         .column = 1,
         .key = keys::Backspace,
         .topAfter = {full, Words(256), "  next"},
         .bottomAfter = {},
         .lineAfter = 2,
         .columnAfter = 1,
         .bells = 0,
         .status = 2,
         .changed = -1},
        // Two over-long lines: the join frees a line for the words carried out of the joined
        // line, but they need a second one.
        {.name = "Backspace joining a line",
         .top = {Words(201), Words(201), "  next"},
         .bottom = {},
         .line = 2,
         .column = 1,
         .key = keys::Backspace,
         .topAfter = {Words(201), Words(201), "  next"},
         .bottomAfter = {},
         .lineAfter = 2,
         .columnAfter = 1,
         .bells = 1,
         .status = 2,
         .changed = 0},
        {.name = "Del joining a line",
         .top = {full, Words(256), "  next"},
         .bottom = {},
         .line = 1,
         .column = 78,
         .key = keys::Del,
         .topAfter = {full, Words(256), "  next"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 78,
         .bells = 1,
         .status = 2,
         .changed = 0},
        {.name = "a carry into a line with room types as always",
         .top = {full, "bb"},
         .bottom = {},
         .line = 1,
         .column = 1,
         .key = "z",
         .topAfter = {cutTyped, "aa bb"},
         .bottomAfter = {},
         .lineAfter = 1,
         .columnAfter = 2,
         .bells = 0,
         .status = 0,
         .changed = -1},
    };
    for (const FullNoteCase& c : kCases) {
        TextFixture f(77);
        if (c.overwrite)
            f.Overwrite();
        f.SetText(FullNote(c.top, c.bottom));
        f.Cursor(c.line, c.column);
        f.Keys({c.key});
        const std::string where = std::string(c.name) + ": " + Show(c.top) + " / " +
                                  Show(c.bottom) + " at " + std::to_string(c.line) + ":" +
                                  std::to_string(c.column);
        EXPECT_EQ(Show(f.Text()), Show(FullNote(c.topAfter, c.bottomAfter))) << where;
        EXPECT_EQ(f.record.CursorLine, c.lineAfter) << where;
        EXPECT_EQ(f.record.CursorColumn, c.columnAfter) << where;
        EXPECT_EQ(f.io.bells, c.bells) << where;
        EXPECT_EQ(f.record.Status, c.status) << where;
        EXPECT_EQ(f.record.Changed, c.changed) << where;
        EXPECT_EQ(f.record.LastLine, 159) << where;
        if (c.bells != 0) {
            EXPECT_TRUE(f.state.redraw) << where << ": what the key drew is repainted";
        }
    }
}

// Outside a full text too: a join whose blanks would run past column 256 leaves nothing for
// the wrap to cut, so it is refused (with the bell; the text is not full, Status stays 0).
TEST(BackspaceTest, AJoinWhoseBlanksRunPast256IsRefused) {
    // The second line has 256 characters with its only letter in column 1. Put behind "abc" it
    // would need at least 3 + 256 = 259 columns, and what sticks out past 256 is nothing but
    // blanks.
    const Lines before = {"abc", "x" + std::string(255, ' ')};
    TextFixture f(77);
    f.SetText(before);
    f.Cursor(2, 1);
    f.Keys({keys::Backspace});
    EXPECT_EQ(Show(f.Text()), Show(before));
    EXPECT_EQ(f.record.CursorLine, 2);
    EXPECT_EQ(f.record.CursorColumn, 1);
    EXPECT_EQ(f.io.bells, 1);
    EXPECT_EQ(f.record.Status, 0);
    EXPECT_EQ(f.record.Changed, 0);
}

// Inserting shifts the rest of the line, so that rest has to be drawn again: an x at column 3 of
// "abcdef" writes "xcdef". Overwriting changes one cell and writes just that character. Wrap is
// off, so no wrapping can add output of its own.
TEST(TypingTest, InsertRepaintsFromTheCursorToTheWindowEdge) {
    TextFixture f(0);
    f.SetText({"abcdef"});
    f.Cursor(1, 3);
    f.Keys({"x"});
    // ASSERT and not EXPECT, because the next line indexes into the vector; with no write recorded
    // the test has to stop here.
    ASSERT_EQ(f.io.writes.size(), 1u);
    EXPECT_EQ(f.io.writes[0], "xcdef");
    // The cursor stands at column 4 after the x, so the y replaces the c and nothing to its right
    // moves.
    f.Overwrite();
    f.Keys({"y"});
    // The writes add up over the test: the second key must add exactly one, found at index 1.
    ASSERT_EQ(f.io.writes.size(), 2u);
    EXPECT_EQ(f.io.writes[1], "y");
}

TEST(BackspaceTest, DeletesAndJoins) {
    static const KeyCase kCases[] = {
        // Emptying the line deletes the user's text: Esc must ask before it is lost.
        {.name = "a one-character line empties, and that is a change",
         .wrapColumn = 77,
         .before = {"a"},
         .line = 1,
         .column = 2,
         .keys = {keys::Backspace},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.name = "the same with wrap off",
         .wrapColumn = 0,
         .before = {"a"},
         .line = 1,
         .column = 2,
         .keys = {keys::Backspace},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.name = "beyond the end of an empty line nothing is removed and nothing changes",
         .wrapColumn = 0,
         .before = {},
         .line = 1,
         .column = 5,
         .keys = {keys::Backspace},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = 0},
        {.name = "End. and Next join with two blanks, cursor on the N",
         .wrapColumn = 77,
         .before = {"End.", "Next"},
         .line = 2,
         .column = 1,
         .keys = {keys::Backspace},
         .after = {"End.  Next"},
         .lineAfter = 1,
         .columnAfter = 7,
         .changed = -1},
        {.name = "a word end joins with one blank",
         .wrapColumn = 0,
         .before = {"one", "two"},
         .line = 2,
         .column = 1,
         .keys = {keys::Backspace},
         .after = {"one two"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = -1},
        {.name = "at the start of line 1 nothing happens",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 1,
         .keys = {keys::Backspace},
         .after = {"abc"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "overwrite blanks the character",
         .wrapColumn = 77,
         .overwrite = true,
         .before = {"abcd"},
         .line = 1,
         .column = 3,
         .keys = {keys::Backspace},
         .after = {"a cd"},
         .lineAfter = 1,
         .columnAfter = 2,
         .changed = -1},
        {.name = "overwrite at the end drops the last character",
         .wrapColumn = 77,
         .overwrite = true,
         .before = {"abcd"},
         .line = 1,
         .column = 5,
         .keys = {keys::Backspace},
         .after = {"abc"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.name = "beyond the end only the cursor moves",
         .wrapColumn = 77,
         .before = {"ab"},
         .line = 1,
         .column = 6,
         .keys = {keys::Backspace},
         .after = {"ab"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = -1},
        {.name = "the sentence end pulls the next word up",
         .wrapColumn = 20,
         .before = {"aaaa bbbb cc ddd.", "ee fffffff"},
         .line = 1,
         .column = 17,
         .keys = {keys::Backspace},
         .after = {"aaaa bbbb cc dd.  ee", "fffffff"},
         .lineAfter = 1,
         .columnAfter = 16,
         .changed = -1},
        {.name = "a join too long for a line without wrap is refused",
         .wrapColumn = 0,
         .before = {k254, "abc"},
         .line = 2,
         .column = 1,
         .keys = {keys::Backspace},
         .after = {k254, "abc"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = 0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(DelTest, DeletesAtTheCursorOrJoinsTheNextLine) {
    static const KeyCase kCases[] = {
        {.name = "inside a line",
         .wrapColumn = 0,
         .before = {"abc"},
         .line = 1,
         .column = 2,
         .keys = {keys::Del},
         .after = {"ac"},
         .lineAfter = 1,
         .columnAfter = 2,
         .changed = -1},
        {.name = "at the end the next line joins without its indent",
         .wrapColumn = 0,
         .before = {"abc", "   def"},
         .line = 1,
         .column = 4,
         .keys = {keys::Del},
         .after = {"abcdef"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = -1},
        {.name = "beyond the end the line is padded first",
         .wrapColumn = 0,
         .before = {"abc", "def"},
         .line = 1,
         .column = 6,
         .keys = {keys::Del},
         .after = {"abc  def"},
         .lineAfter = 1,
         .columnAfter = 6,
         .changed = -1},
        {.name = "the same in overwrite mode",
         .wrapColumn = 0,
         .overwrite = true,
         .before = {"abc"},
         .line = 1,
         .column = 2,
         .keys = {keys::Del},
         .after = {"ac"},
         .lineAfter = 1,
         .columnAfter = 2,
         .changed = -1},
        {.name = "wrap on: the joined line is wrapped again",
         .wrapColumn = 10,
         .before = {"aaaa", "bbbb cccc"},
         .line = 1,
         .column = 5,
         .keys = {keys::Del},
         .after = {"aaaabbbb", "cccc"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(EnterTest, SplitsOrMovesToTheIndentColumn) {
    static const KeyCase kCases[] = {
        {.name = "an indented line splits keeping the indent",
         .wrapColumn = 0,
         .before = {"  indented text"},
         .line = 1,
         .column = 12,
         .keys = {keys::Enter},
         .after = {"  indented", "  text"},
         .lineAfter = 2,
         .columnAfter = 3,
         .changed = -1},
        {.name = "wrap off: an empty line keeps the column",
         .wrapColumn = 0,
         .before = {},
         .line = 1,
         .column = 5,
         .keys = {keys::Enter},
         .after = {},
         .lineAfter = 2,
         .columnAfter = 5,
         .changed = -1},
        {.name = "wrap on: an empty line gets the hard line end",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 5,
         .keys = {keys::Enter},
         .after = {"\xFF"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "wrap on: the left part ends in the hard line end",
         .wrapColumn = 77,
         .before = {"abc def"},
         .line = 1,
         .column = 5,
         .keys = {keys::Enter},
         .after = {"abc\xFF", "def"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "overwrite only moves to the indent column",
         .wrapColumn = 0,
         .overwrite = true,
         .before = {"  abc", "x"},
         .line = 1,
         .column = 4,
         .keys = {keys::Enter},
         .after = {"  abc", "x"},
         .lineAfter = 2,
         .columnAfter = 3,
         .changed = 0},
        {.name = "the cursor inside the indent: the blanks right of it go down too",
         .wrapColumn = 0,
         .before = {"    abc"},
         .line = 1,
         .column = 3,
         .keys = {keys::Enter},
         .after = {"", "    abc"},
         .lineAfter = 2,
         .columnAfter = 5,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(EnterTest, LineNAndAFullArray) {
    // Three lines and all of them in use, so there is no free line for a split.
    TextFixture f(0, 3);
    f.SetText({"a", "b", "c"});
    f.Cursor(3, 2);
    f.Keys({keys::Enter});
    EXPECT_EQ(f.record.CursorLine, 3) << "Enter on line N does nothing";
    EXPECT_EQ(f.record.CursorColumn, 2);
    // Away from line N there is a line to go to, so Enter still moves down although it cannot
    // split.
    f.Cursor(1, 1);
    f.Keys({keys::Enter});
    EXPECT_EQ(Show(f.Text()), Show({"a", "b", "c"})) << "with the array full Enter only moves";
    EXPECT_EQ(f.record.CursorLine, 2);
}

TEST(EnterTest, EnterThenBackspaceAcrossTheHardLineEnd) {
    static const KeyCase kCases[] = {
        {.name = "Enter splits",
         .wrapColumn = 19,
         .before = {"aaaa bbbb cccc dddd"},
         .line = 1,
         .column = 16,
         .keys = {keys::Enter},
         .after = {"aaaa bbbb cccc\xFF", "dddd"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        // The joined line is one column too long: the wrap cuts it at the marker again.
        {.name = "the first Backspace only removes the marker",
         .wrapColumn = 19,
         .before = {"aaaa bbbb cccc dddd"},
         .line = 1,
         .column = 16,
         .keys = {keys::Enter, keys::Backspace},
         .after = {"aaaa bbbb cccc", "dddd"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "the second Backspace joins for good",
         .wrapColumn = 19,
         .before = {"aaaa bbbb cccc dddd"},
         .line = 1,
         .column = 16,
         .keys = {keys::Enter, keys::Backspace, keys::Backspace},
         .after = {"aaaa bbbb cccc dddd"},
         .lineAfter = 1,
         .columnAfter = 16,
         .changed = -1},
        {.name = "with room to spare one Backspace joins",
         .wrapColumn = 77,
         .before = {"aaaa bbbb cccc dddd"},
         .line = 1,
         .column = 16,
         .keys = {keys::Enter, keys::Backspace},
         .after = {"aaaa bbbb cccc dddd"},
         .lineAfter = 1,
         .columnAfter = 16,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(TabTest, StopsEveryTabWidthColumns) {
    static const KeyCase kCases[] = {
        {.name = "Tab from column 1 goes to 5",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 1,
         .keys = {keys::Tab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = 0},
        {.name = "Tab from column 5 goes to 9",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 5,
         .keys = {keys::Tab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 9,
         .changed = 0},
        {.name = "Tab inside a line inserts blanks",
         .wrapColumn = 0,
         .before = {"abcdef"},
         .line = 1,
         .column = 2,
         .keys = {keys::Tab},
         .after = {"a   bcdef"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = -1},
        {.name = "Tab on the last character inserts nothing",
         .wrapColumn = 0,
         .before = {"ab"},
         .line = 1,
         .column = 2,
         .keys = {keys::Tab},
         .after = {"ab"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = 0},
        {.name = "Tab in overwrite mode only moves",
         .wrapColumn = 0,
         .overwrite = true,
         .before = {"abcdef"},
         .line = 1,
         .column = 2,
         .keys = {keys::Tab},
         .after = {"abcdef"},
         .lineAfter = 1,
         .columnAfter = 5,
         .changed = 0},
        {.name = "Tab past the margin does nothing",
         .wrapColumn = 10,
         .before = {},
         .line = 1,
         .column = 9,
         .keys = {keys::Tab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 9,
         .changed = 0},
        {.name = "Shift+Tab from 5 goes to 1",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 5,
         .keys = {keys::ShiftTab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Shift+Tab from 3 goes to 1",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 3,
         .keys = {keys::ShiftTab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Shift+Tab from 10 goes to 9",
         .wrapColumn = 77,
         .before = {},
         .line = 1,
         .column = 10,
         .keys = {keys::ShiftTab},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 9,
         .changed = 0},
        {.name = "Shift+Tab from 1 stays",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 1,
         .keys = {keys::ShiftTab},
         .after = {"abc"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Shift+Tab in insert mode deletes back to the stop",
         .wrapColumn = 0,
         .before = {"    bcdef"},
         .line = 1,
         .column = 5,
         .keys = {keys::ShiftTab},
         .after = {"bcdef"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Shift+Tab in overwrite mode only moves",
         .wrapColumn = 0,
         .overwrite = true,
         .before = {"    bcdef"},
         .line = 1,
         .column = 5,
         .keys = {keys::ShiftTab},
         .after = {"    bcdef"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "a wrap after Tab carries the cursor with its character",
         .wrapColumn = 10,
         .before = {"aaaa bbbb"},
         .line = 1,
         .column = 6,
         .keys = {keys::Tab},
         .after = {"aaaa", "bbbb"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(MovementTest, HomeEndAndTheWordKeys) {
    static const KeyCase kCases[] = {
        {.name = "Home goes to the first non-blank",
         .wrapColumn = 0,
         .before = {"   word"},
         .line = 1,
         .column = 6,
         .keys = {keys::Home},
         .after = {"   word"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = 0},
        {.name = "Home from there goes to column 1",
         .wrapColumn = 0,
         .before = {"   word"},
         .line = 1,
         .column = 6,
         .keys = {keys::Home, keys::Home},
         .after = {"   word"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Home alternates",
         .wrapColumn = 0,
         .before = {"   word"},
         .line = 1,
         .column = 6,
         .keys = {keys::Home, keys::Home, keys::Home},
         .after = {"   word"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = 0},
        {.name = "End after a full stop leaves two columns",
         .wrapColumn = 0,
         .before = {"abcd."},
         .line = 1,
         .column = 1,
         .keys = {keys::End},
         .after = {"abcd."},
         .lineAfter = 1,
         .columnAfter = 8,
         .changed = 0},
        {.name = "End after a letter leaves one column",
         .wrapColumn = 0,
         .before = {"abcd"},
         .line = 1,
         .column = 1,
         .keys = {keys::End},
         .after = {"abcd"},
         .lineAfter = 1,
         .columnAfter = 6,
         .changed = 0},
        {.name = "End after a blank goes right after it",
         .wrapColumn = 0,
         .before = {"abcd "},
         .line = 1,
         .column = 1,
         .keys = {keys::End},
         .after = {"abcd "},
         .lineAfter = 1,
         .columnAfter = 6,
         .changed = 0},
        {.name = "End on an empty line goes to column 1",
         .wrapColumn = 0,
         .before = {},
         .line = 1,
         .column = 9,
         .keys = {keys::End},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "End on a full line stops at column 255",
         .wrapColumn = 0,
         .before = {k256},
         .line = 1,
         .column = 1,
         .keys = {keys::End},
         .after = {k256},
         .lineAfter = 1,
         .columnAfter = 255,
         .changed = 0},
        {.name = "Ctrl+Right from a blank passes the next word",
         .wrapColumn = 0,
         .before = {"ab cd ef"},
         .line = 1,
         .column = 3,
         .keys = {keys::CtrlRight},
         .after = {"ab cd ef"},
         .lineAfter = 1,
         .columnAfter = 7,
         .changed = 0},
        {.name = "Ctrl+Right from a word goes to the next",
         .wrapColumn = 0,
         .before = {"ab cd ef"},
         .line = 1,
         .column = 1,
         .keys = {keys::CtrlRight},
         .after = {"ab cd ef"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = 0},
        {.name = "Ctrl+Right at a line end goes to the next line",
         .wrapColumn = 0,
         .before = {"ab", "cd"},
         .line = 1,
         .column = 1,
         .keys = {keys::CtrlRight},
         .after = {"ab", "cd"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Ctrl+Right on the last line stops after it",
         .wrapColumn = 0,
         .before = {"ab cd"},
         .line = 1,
         .column = 4,
         .keys = {keys::CtrlRight},
         .after = {"ab cd"},
         .lineAfter = 1,
         .columnAfter = 6,
         .changed = 0},
        {.name = "Ctrl+Left goes to the start of the word",
         .wrapColumn = 0,
         .before = {"ab cd ef"},
         .line = 1,
         .column = 8,
         .keys = {keys::CtrlLeft},
         .after = {"ab cd ef"},
         .lineAfter = 1,
         .columnAfter = 7,
         .changed = 0},
        {.name = "Ctrl+Left from a word start goes to the previous word",
         .wrapColumn = 0,
         .before = {"ab cd ef"},
         .line = 1,
         .column = 4,
         .keys = {keys::CtrlLeft},
         .after = {"ab cd ef"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Ctrl+Left at column 1 goes to the last word above",
         .wrapColumn = 0,
         .before = {"ab cd", "ef"},
         .line = 2,
         .column = 1,
         .keys = {keys::CtrlLeft},
         .after = {"ab cd", "ef"},
         .lineAfter = 1,
         .columnAfter = 4,
         .changed = 0},
        {.name = "delimiters are more than blanks",
         .wrapColumn = 0,
         .before = {"a+b(c)"},
         .line = 1,
         .column = 1,
         .keys = {keys::CtrlRight},
         .after = {"a+b(c)"},
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = 0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(MovementTest, ArrowsAtTheirLimitsAndAcrossTheMargin) {
    static const KeyCase kCases[] = {
        {.name = "Up on line 1 stays",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 3,
         .keys = {keys::Up},
         .after = {"abc"},
         .lineAfter = 1,
         .columnAfter = 3,
         .changed = 0},
        {.name = "Down moves one line",
         .wrapColumn = 77,
         .before = {"abc"},
         .line = 1,
         .column = 3,
         .keys = {keys::Down},
         .after = {"abc"},
         .lineAfter = 2,
         .columnAfter = 3,
         .changed = 0},
        {.name = "Left at column 1 with wrap goes to the margin above",
         .wrapColumn = 77,
         .before = {"a", "b"},
         .line = 2,
         .column = 1,
         .keys = {keys::Left},
         .after = {"a", "b"},
         .lineAfter = 1,
         .columnAfter = 77,
         .changed = 0},
        {.name = "Left at column 1 without wrap stays",
         .wrapColumn = 0,
         .before = {"a", "b"},
         .line = 2,
         .column = 1,
         .keys = {keys::Left},
         .after = {"a", "b"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Left at column 1 of line 1 stays",
         .wrapColumn = 77,
         .before = {"a"},
         .line = 1,
         .column = 1,
         .keys = {keys::Left},
         .after = {"a"},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Right past the margin goes to the next line",
         .wrapColumn = 10,
         .before = {"abc"},
         .line = 1,
         .column = 10,
         .keys = {keys::Right},
         .after = {"abc"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = 0},
        {.name = "Right without wrap stops at 255",
         .wrapColumn = 0,
         .before = {},
         .line = 1,
         .column = 255,
         .keys = {keys::Right},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 255,
         .changed = 0},
        {.name = "Ctrl+Home and Ctrl+End reach the window's rows",
         .wrapColumn = 77,
         .before = {},
         .line = 7,
         .column = 3,
         .keys = {keys::CtrlEnd},
         .after = {},
         .lineAfter = 25,
         .columnAfter = 3,
         .changed = 0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

// When the same arrow is already waiting, it is taken together with the one being handled, so a
// held key moves two lines or columns per step.
TEST(MovementTest, AWaitingSecondArrowMovesTwice) {
    TextFixture f(77);
    f.Cursor(10, 10);
    // Extended keys stand in the waiting queue as negative scan codes, characters as positive
    // codes. Two are queued to show that just one is used: 10 + 2 = 12, not 13.
    f.io.waiting = {-static_cast<int16_t>(scan::Down), -static_cast<int16_t>(scan::Down)};
    f.Keys({keys::Down});
    EXPECT_EQ(f.record.CursorLine, 12) << "one waiting Down is taken";
    EXPECT_TRUE(f.io.waiting.empty()) << "the scroll step empties the buffer";
    // Assigning replaces whatever is left in the queue, so the steps of this test do not depend on
    // what the one before it took out.
    f.io.waiting = {'a'};
    f.Keys({keys::Up});
    EXPECT_EQ(f.record.CursorLine, 11) << "a different key waiting: one line";
    f.io.waiting = {-static_cast<int16_t>(scan::Left)};
    f.Keys({keys::Left});
    EXPECT_EQ(f.record.CursorColumn, 8);
    f.io.waiting = {-static_cast<int16_t>(scan::Right)};
    f.Keys({keys::Right});
    EXPECT_EQ(f.record.CursorColumn, 10);
}

TEST(MovementTest, ScrollingFollowsTheCursor) {
    TextFixture f(0);
    // The last row and last column of the window, so that one step down and one step right must
    // each scroll the view by one.
    f.Cursor(25, 78);
    f.Keys({keys::Down});
    EXPECT_EQ(f.record.FirstLine, 2);
    EXPECT_EQ(f.io.windowRepaints, 1);
    f.Keys({keys::Right});
    EXPECT_EQ(f.record.FirstColumn, 2);
    f.Cursor(2, 2);
    f.Keys({keys::Up, keys::Left});
    EXPECT_EQ(f.record.FirstLine, 1);
    EXPECT_EQ(f.record.FirstColumn, 1);
    EXPECT_EQ(f.record.CursorLine, 1);
    EXPECT_EQ(f.record.CursorColumn, 1);
}

// View and cursor before and after a paging key; both are needed because the cursor has to keep
// its row in the window.
struct PageCase {
    const char* name;
    int16_t firstLine, cursorLine;
    std::string key;
    int16_t firstLineAfter, cursorLineAfter;
};

TEST(MovementTest, PagingKeepsTheViewInvariant) {
    static const PageCase kCases[] = {
        {.name = "PgUp with the view at line 1 leaves the cursor",
         .firstLine = 1,
         .cursorLine = 5,
         .key = keys::PgUp,
         .firstLineAfter = 1,
         .cursorLineAfter = 5},
        {.name = "PgUp one window",
         .firstLine = 60,
         .cursorLine = 70,
         .key = keys::PgUp,
         .firstLineAfter = 35,
         .cursorLineAfter = 45},
        {.name = "PgUp near the top stops at line 1",
         .firstLine = 10,
         .cursorLine = 15,
         .key = keys::PgUp,
         .firstLineAfter = 1,
         .cursorLineAfter = 6},
        {.name = "PgDn one window",
         .firstLine = 1,
         .cursorLine = 5,
         .key = keys::PgDn,
         .firstLineAfter = 26,
         .cursorLineAfter = 30},
        {.name = "PgDn near the end goes to the last view",
         .firstLine = 120,
         .cursorLine = 130,
         .key = keys::PgDn,
         .firstLineAfter = 135,
         .cursorLineAfter = 145},
        {.name = "PgDn at the last view stays",
         .firstLine = 135,
         .cursorLine = 140,
         .key = keys::PgDn,
         .firstLineAfter = 135,
         .cursorLineAfter = 140},
    };
    for (const auto& c : kCases) {
        TextFixture f(77);
        f.record.FirstLine = c.firstLine;
        f.Cursor(c.cursorLine, 3);
        f.Keys({c.key});
        EXPECT_EQ(f.record.FirstLine, c.firstLineAfter) << c.name;
        EXPECT_EQ(f.record.CursorLine, c.cursorLineAfter) << c.name;
        EXPECT_LE(f.record.FirstLine, f.text.N() - f.record.Rows + 1) << c.name;
    }
}

TEST(MovementTest, TextStartAndTextEnd) {
    TextFixture f(0);
    // More lines than the window has rows, and below a last line wider than the window, so that
    // going to the end of the text must scroll in both directions.
    Lines text(40, "x");
    text.back() = std::string(100, 'y');
    f.SetText(text);
    f.Cursor(3, 5);
    f.Keys({keys::CtrlPgDn});
    EXPECT_EQ(f.record.CursorLine, 40);
    // Right after the last of the 100 characters, without the extra gap that End leaves.
    EXPECT_EQ(f.record.CursorColumn, 101);
    // The view scrolls just far enough to show the cursor in its last row and column: 40 - 25 + 1
    // = 16 here, and 101 - 78 + 1 = 24 for the columns.
    EXPECT_EQ(f.record.FirstLine, 16);
    EXPECT_EQ(f.record.FirstColumn, 24);
    f.Keys({keys::CtrlPgUp});
    EXPECT_EQ(f.record.CursorLine, 1);
    EXPECT_EQ(f.record.CursorColumn, 1);
    EXPECT_EQ(f.record.FirstLine, 1);
    EXPECT_EQ(f.record.FirstColumn, 1);
    f.Keys({keys::CtrlHome});
    EXPECT_EQ(f.record.CursorLine, 1);
}

TEST(LineKeysTest, CtrlNInsertsAndCtrlYDeletes) {
    static const KeyCase kCases[] = {
        {.name = "Ctrl+N opens a line at the cursor",
         .wrapColumn = 0,
         .before = {"a", "b"},
         .line = 2,
         .column = 1,
         .keys = {keys::CtrlN},
         .after = {"a", "", "b"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Ctrl+Y deletes the cursor line",
         .wrapColumn = 0,
         .before = {"a", "b", "c"},
         .line = 2,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {"a", "c"},
         .lineAfter = 2,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Ctrl+Y below the text does nothing",
         .wrapColumn = 0,
         .before = {"a"},
         .line = 3,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {"a"},
         .lineAfter = 3,
         .columnAfter = 1,
         .changed = 0},
        // The note's only text is gone: Esc must ask before the file loses it.
        {.name = "Ctrl+Y of the only line is a change",
         .wrapColumn = 0,
         .before = {"a"},
         .line = 1,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Ctrl+Y of the only line, with wrap on",
         .wrapColumn = 77,
         .before = {"a"},
         .line = 1,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {},
         .lineAfter = 1,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Ctrl+Y of the only text below empty lines is a change",
         .wrapColumn = 0,
         .before = {"", "", "b"},
         .line = 3,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {},
         .lineAfter = 3,
         .columnAfter = 1,
         .changed = -1},
        {.name = "Ctrl+Y of the last line skips the empty lines above",
         .wrapColumn = 0,
         .before = {"a", "", "", "b"},
         .line = 4,
         .column = 1,
         .keys = {keys::CtrlY},
         .after = {"a"},
         .lineAfter = 4,
         .columnAfter = 1,
         .changed = -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(LineKeysTest, FlashesAndThePauseAfterCtrlY) {
    TextFixture f(0);
    f.SetText({"a", "b"});
    f.Keys({keys::CtrlN});
    EXPECT_EQ(f.io.insertFlashes, 1);
    f.Keys({keys::CtrlY});
    EXPECT_EQ(f.io.deleteFlashes, 1);
    // The sum over both keys: one tick in all.
    EXPECT_EQ(f.io.pausedTicks, 1);
    EXPECT_TRUE(f.state.redraw);
}

// Opening a line would push "c" off the end of the three-line array. The key is refused before
// anything moves, and Status 2 reports the full text.
TEST(LineKeysTest, CtrlNOnAFullArrayIsRefusedWithStatus2) {
    TextFixture f(0, 3);
    f.SetText({"a", "b", "c"});
    f.Cursor(2, 1);
    f.Keys({keys::CtrlN});
    EXPECT_EQ(Show(f.Text()), Show({"a", "b", "c"}));
    EXPECT_EQ(f.record.Status, 2);
    EXPECT_EQ(f.record.LastLine, 3);
}

TEST(LineKeysTest, CtrlNBelowTheTextCountsTheOpenedLine) {
    TextFixture f(0);
    f.SetText({"a"});
    f.Cursor(5, 1);
    f.Keys({keys::CtrlN});
    EXPECT_EQ(f.record.LastLine, 5) << "the opened line is the last line";
    EXPECT_EQ(f.record.Changed, -1);
    f.Keys({keys::Up, keys::Down});
    EXPECT_EQ(f.record.LastLine, 5) << "until the next count";
    f.Cursor(7, 1);
    f.Keys({"x", keys::Backspace});
    EXPECT_EQ(f.record.LastLine, 1) << "text beyond it, then none: the count starts again";
}

// A key the editor has no use for must be reported through KeyNotUsed, so that the caller can act
// on it, and must leave text and cursor alone.
TEST(OtherKeysTest, KeysThatAreNoEditorCommand) {
    static const std::string kKeys[] = {
        keys::F(1), keys::F(10), kHandledKey, CharacterKey(control::Ctrl('A')), keys::Esc, "ab"};
    for (const std::string& key : kKeys) {
        TextFixture f(77);
        f.SetText({"abc"});
        f.Cursor(1, 2);
        // Cleared first, so that the -1 expected below can only come from this key.
        f.record.KeyNotUsed = 0;
        f.Keys({key});
        // The keys are mostly not printable, so the message gives their length and last byte. The
        // step through uint8_t keeps a byte of 128 or more from being shown as a negative number.
        EXPECT_EQ(f.record.KeyNotUsed, -1) << "key of " << key.size() << " bytes, last "
                                           << static_cast<int>(static_cast<uint8_t>(key.back()));
        EXPECT_EQ(Show(f.Text()), Show({"abc"}));
        EXPECT_EQ(f.record.CursorColumn, 2);
    }
    TextFixture f(77);
    // The same Esc is reported as unused in the loop above; passing true makes it end the run
    // instead, and then it counts as used.
    EXPECT_EQ(ProcessKey(f.text, keys::Esc, true), KeyOutcome::Escape) << "Esc ends a modal run";
    EXPECT_EQ(f.record.KeyNotUsed, 0);
}

// The limit is 1,280 free bytes: 1,279 rings and sets Status 1, 1,280 does not. Only keys of one
// byte are followed by the check, so Right passes with the same shortage that Ctrl+A reports.
TEST(OtherKeysTest, LowStringSpaceRingsAfterOneByteKeysOnly) {
    TextFixture f(77);
    f.SetText({"abc"});
    f.io.budget = 3 + 1279; // the texts hold 3 bytes: 1,279 free
    f.Keys({keys::Right});
    EXPECT_EQ(f.io.bells, 0) << "extended keys are not checked";
    EXPECT_EQ(f.record.Status, 0);
    f.Keys({CharacterKey(control::Ctrl('A'))});
    EXPECT_EQ(f.io.bells, 1) << "even an unused control key is checked";
    EXPECT_EQ(f.record.Status, 1);
    // The x makes the text four bytes, so exactly 1,280 are free once it is in. A check made
    // before the key would see 1,281 and not test the limit itself.
    f.io.budget = 4 + 1280;
    // Put back by hand, so that the 0 expected after the x shows that this key did not raise it.
    f.record.Status = 0;
    f.Keys({"x"});
    // The count still includes the ring from Ctrl+A; staying at 1 means the x added none.
    EXPECT_EQ(f.io.bells, 1) << "1,280 free after the key is enough";
    EXPECT_EQ(f.record.Status, 0);
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Two separate budgets. String space pays for the lines of the text, the base ruler and the copied
// text; far memory pays for the cells of the copy buffer.
TEST(MemoryBudgetTest, FreeFiguresAreTheBudgetsMinusWhatTheEditorHolds) {
    editor_test::TextFixture f(77);
    f.SetText({"abc", "de"});
    f.state.baseRuler.assign(260, 'r');
    f.state.CopyText = "12345";
    f.io.budget = 1000;
    // "abc" and "de" are 5 bytes, the ruler 260 and the copied text 5, which leaves 730 of the
    // 1,000.
    EXPECT_EQ(FreeStringSpace(f.text), 1000 - 5 - 260 - 5);
    f.state.copyBuffer.cells.assign(4000, ' ');
    f.io.farBudget = 10000;
    // 10,000 less the 4,000 cells; the strings set above take nothing from this budget.
    EXPECT_EQ(FreeFarMemory(f.text), 6000);
}

} // namespace
} // namespace qb
