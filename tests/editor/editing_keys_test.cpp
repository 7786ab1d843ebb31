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
    bool overwrite;
    Lines before;
    int16_t line, column;
    std::vector<std::string> keys;
    Lines after;
    int16_t lineAfter, columnAfter;
    int16_t changed; // -1 when the keys count as a change
};

void RunCases(const KeyCase* begin, const KeyCase* end) {
    for (const KeyCase* c = begin; c != end; ++c) {
        TextFixture f(c->wrapColumn);
        if (c->overwrite)
            f.Overwrite();
        f.SetText(c->before);
        f.Cursor(c->line, c->column);
        f.Keys(c->keys);
        const std::string where = std::string(c->name) + ": " + Show(c->before) + " at " +
                                  std::to_string(c->line) + ":" + std::to_string(c->column);
        EXPECT_EQ(Show(f.Text()), Show(c->after)) << where;
        EXPECT_EQ(f.record.CursorLine, c->lineAfter) << where;
        EXPECT_EQ(f.record.CursorColumn, c->columnAfter) << where;
        EXPECT_EQ(f.record.Changed, c->changed) << where;
    }
}

const std::string k256(256, 'a');
const std::string k254(254, 'a');

TEST(TypingTest, InsertsOverwritesPadsAndStopsAtTheLimits) {
    static const KeyCase kCases[] = {
        {"column 10 of an empty line pads nine blanks",
         77,
         false,
         {},
         1,
         10,
         {"x"},
         {"         x"},
         1,
         11,
         -1},
        {"nothing is trimmed when a letter was typed last",
         77,
         false,
         {},
         1,
         10,
         {"x", keys::Down},
         {"         x"},
         2,
         11,
         -1},
        {"a blank typed last is trimmed when the cursor leaves",
         77,
         false,
         {},
         1,
         10,
         {"x", " ", keys::Down},
         {"         x"},
         2,
         12,
         -1},
        {"a lone blank leaves no text behind",
         77,
         false,
         {},
         1,
         10,
         {" ", keys::Down},
         {},
         2,
         11,
         -1},
        {"insert inside a line", 77, false, {"abc"}, 1, 2, {"x"}, {"axbc"}, 1, 3, -1},
        {"overwrite inside a line", 77, true, {"abc"}, 1, 2, {"x"}, {"axc"}, 1, 3, -1},
        {"overwrite past the end appends", 77, true, {"abc"}, 1, 4, {"x"}, {"abcx"}, 1, 5, -1},
        {"inserting into a line of 256 is ignored", 0, false, {k256}, 1, 5, {"x"}, {k256}, 1, 5, 0},
        {"typing reaches column 256 and stops there",
         0,
         false,
         {k254},
         1,
         255,
         {"x", "y"},
         {k254 + "x"},
         1,
         256,
         -1},
        {"Ctrl+P types the next control key as text",
         0,
         false,
         {"ab"},
         1,
         3,
         {keys::CtrlP, keys::Enter},
         {"ab\r"},
         1,
         4,
         -1},
        {"Ctrl+P applies to one key only",
         0,
         false,
         {"ab"},
         1,
         3,
         {keys::CtrlP, keys::Enter, keys::Enter},
         {"ab\r"},
         2,
         1,
         -1},
        {"the cursor travels with the carried word",
         10,
         false,
         {"aaaaa bbbb"},
         1,
         11,
         {"b"},
         {"aaaaa", "bbbbb"},
         2,
         6,
         -1},
        {"a carry goes in front of the next line",
         10,
         false,
         {"aaaaa bbbb", "cc"},
         1,
         3,
         {"x"},
         {"aaxaaa", "bbbb cc"},
         1,
         4,
         -1},
        {"Ins switches to overwrite",
         77,
         false,
         {"abc"},
         1,
         1,
         {keys::Ins, "x"},
         {"xbc"},
         1,
         2,
         -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(TypingTest, LineNCannotGrowPastTheMarginByTyping) {
    TextFixture f(10, 3);
    f.SetText({"x", "y", "aaaaaaaaaa"});
    f.Cursor(3, 11);
    f.Keys({"b"});
    EXPECT_EQ(Show(f.Text()), Show({"x", "y", "aaaaaaaaaa"}));
    EXPECT_EQ(f.record.CursorColumn, 11);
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
    Lines note(159, "  line");
    std::copy(top.begin(), top.end(), note.begin());
    std::copy(bottom.begin(), bottom.end(), note.end() - static_cast<ptrdiff_t>(bottom.size()));
    return note;
}

struct FullNoteCase {
    const char* name;
    bool overwrite;
    Lines top, bottom; // of the note before the key
    int16_t line, column;
    std::string key;
    Lines topAfter, bottomAfter; // the filler between them stays
    int16_t lineAfter, columnAfter;
    int bells;
    int16_t status;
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
        {"the carried word takes the over-long line below to 256",
         false,
         {full, Words(253), "  next"},
         {},
         1,
         1,
         "z",
         {cutTyped, "aa " + Words(253), "  next"},
         {},
         1,
         2,
         0,
         2,
         -1},
        {"the carried word would take the line below to 257",
         false,
         {full, Words(254), "  next"},
         {},
         1,
         1,
         "z",
         {full, Words(254), "  next"},
         {},
         1,
         1,
         1,
         2,
         0},
        {"the carried word would take line N past 256",
         false,
         {},
         {full, Words(256)},
         158,
         1,
         "z",
         {},
         {full, Words(256)},
         158,
         1,
         1,
         2,
         0},
        {"overwriting past the margin",
         true,
         {full, Words(254), "  next"},
         {},
         1,
         78,
         "z",
         {full, Words(254), "  next"},
         {},
         1,
         78,
         1,
         2,
         0},
        {"Tab's blanks",
         false,
         {full, Words(251), "  next"},
         {},
         1,
         1,
         keys::Tab,
         {full, Words(251), "  next"},
         {},
         1,
         1,
         1,
         2,
         0},
        // Below a line that ends at the margin the join carries the joined line back down
        // whole, into the line the join freed; the cursor goes with it.
        {"Backspace joining a line back where it was",
         false,
         {full, Words(256), "  next"},
         {},
         2,
         1,
         keys::Backspace,
         {full, Words(256), "  next"},
         {},
         2,
         1,
         0,
         2,
         -1},
        // Two over-long lines: the join frees a line for the words carried out of the joined
        // line, but they need a second one.
        {"Backspace joining a line",
         false,
         {Words(201), Words(201), "  next"},
         {},
         2,
         1,
         keys::Backspace,
         {Words(201), Words(201), "  next"},
         {},
         2,
         1,
         1,
         2,
         0},
        {"Del joining a line",
         false,
         {full, Words(256), "  next"},
         {},
         1,
         78,
         keys::Del,
         {full, Words(256), "  next"},
         {},
         1,
         78,
         1,
         2,
         0},
        {"a carry into a line with room types as always",
         false,
         {full, "bb"},
         {},
         1,
         1,
         "z",
         {cutTyped, "aa bb"},
         {},
         1,
         2,
         0,
         0,
         -1},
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

TEST(TypingTest, InsertRepaintsFromTheCursorToTheWindowEdge) {
    TextFixture f(0);
    f.SetText({"abcdef"});
    f.Cursor(1, 3);
    f.Keys({"x"});
    ASSERT_EQ(f.io.writes.size(), 1u);
    EXPECT_EQ(f.io.writes[0], "xcdef");
    f.Overwrite();
    f.Keys({"y"});
    ASSERT_EQ(f.io.writes.size(), 2u);
    EXPECT_EQ(f.io.writes[1], "y");
}

TEST(BackspaceTest, DeletesAndJoins) {
    static const KeyCase kCases[] = {
        // Emptying the line deletes the user's text: Esc must ask before it is lost.
        {"a one-character line empties, and that is a change",
         77,
         false,
         {"a"},
         1,
         2,
         {keys::Backspace},
         {},
         1,
         1,
         -1},
        {"the same with wrap off", 0, false, {"a"}, 1, 2, {keys::Backspace}, {}, 1, 1, -1},
        {"beyond the end of an empty line nothing is removed and nothing changes",
         0,
         false,
         {},
         1,
         5,
         {keys::Backspace},
         {},
         1,
         4,
         0},
        {"End. and Next join with two blanks, cursor on the N",
         77,
         false,
         {"End.", "Next"},
         2,
         1,
         {keys::Backspace},
         {"End.  Next"},
         1,
         7,
         -1},
        {"a word end joins with one blank",
         0,
         false,
         {"one", "two"},
         2,
         1,
         {keys::Backspace},
         {"one two"},
         1,
         5,
         -1},
        {"at the start of line 1 nothing happens",
         77,
         false,
         {"abc"},
         1,
         1,
         {keys::Backspace},
         {"abc"},
         1,
         1,
         0},
        {"overwrite blanks the character",
         77,
         true,
         {"abcd"},
         1,
         3,
         {keys::Backspace},
         {"a cd"},
         1,
         2,
         -1},
        {"overwrite at the end drops the last character",
         77,
         true,
         {"abcd"},
         1,
         5,
         {keys::Backspace},
         {"abc"},
         1,
         4,
         -1},
        {"beyond the end only the cursor moves",
         77,
         false,
         {"ab"},
         1,
         6,
         {keys::Backspace},
         {"ab"},
         1,
         5,
         -1},
        {"the sentence end pulls the next word up",
         20,
         false,
         {"aaaa bbbb cc ddd.", "ee fffffff"},
         1,
         17,
         {keys::Backspace},
         {"aaaa bbbb cc dd.  ee", "fffffff"},
         1,
         16,
         -1},
        {"a join too long for a line without wrap is refused",
         0,
         false,
         {k254, "abc"},
         2,
         1,
         {keys::Backspace},
         {k254, "abc"},
         2,
         1,
         0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(DelTest, DeletesAtTheCursorOrJoinsTheNextLine) {
    static const KeyCase kCases[] = {
        {"inside a line", 0, false, {"abc"}, 1, 2, {keys::Del}, {"ac"}, 1, 2, -1},
        {"at the end the next line joins without its indent",
         0,
         false,
         {"abc", "   def"},
         1,
         4,
         {keys::Del},
         {"abcdef"},
         1,
         4,
         -1},
        {"beyond the end the line is padded first",
         0,
         false,
         {"abc", "def"},
         1,
         6,
         {keys::Del},
         {"abc  def"},
         1,
         6,
         -1},
        {"the same in overwrite mode", 0, true, {"abc"}, 1, 2, {keys::Del}, {"ac"}, 1, 2, -1},
        {"wrap on: the joined line is wrapped again",
         10,
         false,
         {"aaaa", "bbbb cccc"},
         1,
         5,
         {keys::Del},
         {"aaaabbbb", "cccc"},
         1,
         5,
         -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(EnterTest, SplitsOrMovesToTheIndentColumn) {
    static const KeyCase kCases[] = {
        {"an indented line splits keeping the indent",
         0,
         false,
         {"  indented text"},
         1,
         12,
         {keys::Enter},
         {"  indented", "  text"},
         2,
         3,
         -1},
        {"wrap off: an empty line keeps the column",
         0,
         false,
         {},
         1,
         5,
         {keys::Enter},
         {},
         2,
         5,
         -1},
        {"wrap on: an empty line gets the hard line end",
         77,
         false,
         {},
         1,
         5,
         {keys::Enter},
         {"\xFF"},
         2,
         1,
         -1},
        {"wrap on: the left part ends in the hard line end",
         77,
         false,
         {"abc def"},
         1,
         5,
         {keys::Enter},
         {"abc\xFF", "def"},
         2,
         1,
         -1},
        {"overwrite only moves to the indent column",
         0,
         true,
         {"  abc", "x"},
         1,
         4,
         {keys::Enter},
         {"  abc", "x"},
         2,
         3,
         0},
        {"the cursor inside the indent: the blanks right of it go down too",
         0,
         false,
         {"    abc"},
         1,
         3,
         {keys::Enter},
         {"", "    abc"},
         2,
         5,
         -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(EnterTest, LineNAndAFullArray) {
    TextFixture f(0, 3);
    f.SetText({"a", "b", "c"});
    f.Cursor(3, 2);
    f.Keys({keys::Enter});
    EXPECT_EQ(f.record.CursorLine, 3) << "Enter on line N does nothing";
    EXPECT_EQ(f.record.CursorColumn, 2);
    f.Cursor(1, 1);
    f.Keys({keys::Enter});
    EXPECT_EQ(Show(f.Text()), Show({"a", "b", "c"})) << "with the array full Enter only moves";
    EXPECT_EQ(f.record.CursorLine, 2);
}

TEST(EnterTest, EnterThenBackspaceAcrossTheHardLineEnd) {
    static const KeyCase kCases[] = {
        {"Enter splits",
         19,
         false,
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         {keys::Enter},
         {"aaaa bbbb cccc\xFF", "dddd"},
         2,
         1,
         -1},
        // The joined line is one column too long: the wrap cuts it at the marker again.
        {"the first Backspace only removes the marker",
         19,
         false,
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         {keys::Enter, keys::Backspace},
         {"aaaa bbbb cccc", "dddd"},
         2,
         1,
         -1},
        {"the second Backspace joins for good",
         19,
         false,
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         {keys::Enter, keys::Backspace, keys::Backspace},
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         -1},
        {"with room to spare one Backspace joins",
         77,
         false,
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         {keys::Enter, keys::Backspace},
         {"aaaa bbbb cccc dddd"},
         1,
         16,
         -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(TabTest, StopsEveryTabWidthColumns) {
    static const KeyCase kCases[] = {
        {"Tab from column 1 goes to 5", 77, false, {}, 1, 1, {keys::Tab}, {}, 1, 5, 0},
        {"Tab from column 5 goes to 9", 77, false, {}, 1, 5, {keys::Tab}, {}, 1, 9, 0},
        {"Tab inside a line inserts blanks",
         0,
         false,
         {"abcdef"},
         1,
         2,
         {keys::Tab},
         {"a   bcdef"},
         1,
         5,
         -1},
        {"Tab on the last character inserts nothing",
         0,
         false,
         {"ab"},
         1,
         2,
         {keys::Tab},
         {"ab"},
         1,
         5,
         0},
        {"Tab in overwrite mode only moves",
         0,
         true,
         {"abcdef"},
         1,
         2,
         {keys::Tab},
         {"abcdef"},
         1,
         5,
         0},
        {"Tab past the margin does nothing", 10, false, {}, 1, 9, {keys::Tab}, {}, 1, 9, 0},
        {"Shift+Tab from 5 goes to 1", 77, false, {}, 1, 5, {keys::ShiftTab}, {}, 1, 1, 0},
        {"Shift+Tab from 3 goes to 1", 77, false, {}, 1, 3, {keys::ShiftTab}, {}, 1, 1, 0},
        {"Shift+Tab from 10 goes to 9", 77, false, {}, 1, 10, {keys::ShiftTab}, {}, 1, 9, 0},
        {"Shift+Tab from 1 stays", 77, false, {"abc"}, 1, 1, {keys::ShiftTab}, {"abc"}, 1, 1, 0},
        {"Shift+Tab in insert mode deletes back to the stop",
         0,
         false,
         {"    bcdef"},
         1,
         5,
         {keys::ShiftTab},
         {"bcdef"},
         1,
         1,
         -1},
        {"Shift+Tab in overwrite mode only moves",
         0,
         true,
         {"    bcdef"},
         1,
         5,
         {keys::ShiftTab},
         {"    bcdef"},
         1,
         1,
         0},
        {"a wrap after Tab carries the cursor with its character",
         10,
         false,
         {"aaaa bbbb"},
         1,
         6,
         {keys::Tab},
         {"aaaa", "bbbb"},
         2,
         1,
         -1},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(MovementTest, HomeEndAndTheWordKeys) {
    static const KeyCase kCases[] = {
        {"Home goes to the first non-blank",
         0,
         false,
         {"   word"},
         1,
         6,
         {keys::Home},
         {"   word"},
         1,
         4,
         0},
        {"Home from there goes to column 1",
         0,
         false,
         {"   word"},
         1,
         6,
         {keys::Home, keys::Home},
         {"   word"},
         1,
         1,
         0},
        {"Home alternates",
         0,
         false,
         {"   word"},
         1,
         6,
         {keys::Home, keys::Home, keys::Home},
         {"   word"},
         1,
         4,
         0},
        {"End after a full stop leaves two columns",
         0,
         false,
         {"abcd."},
         1,
         1,
         {keys::End},
         {"abcd."},
         1,
         8,
         0},
        {"End after a letter leaves one column",
         0,
         false,
         {"abcd"},
         1,
         1,
         {keys::End},
         {"abcd"},
         1,
         6,
         0},
        {"End after a blank goes right after it",
         0,
         false,
         {"abcd "},
         1,
         1,
         {keys::End},
         {"abcd "},
         1,
         6,
         0},
        {"End on an empty line goes to column 1", 0, false, {}, 1, 9, {keys::End}, {}, 1, 1, 0},
        {"End on a full line stops at column 255",
         0,
         false,
         {k256},
         1,
         1,
         {keys::End},
         {k256},
         1,
         255,
         0},
        {"Ctrl+Right from a blank passes the next word",
         0,
         false,
         {"ab cd ef"},
         1,
         3,
         {keys::CtrlRight},
         {"ab cd ef"},
         1,
         7,
         0},
        {"Ctrl+Right from a word goes to the next",
         0,
         false,
         {"ab cd ef"},
         1,
         1,
         {keys::CtrlRight},
         {"ab cd ef"},
         1,
         4,
         0},
        {"Ctrl+Right at a line end goes to the next line",
         0,
         false,
         {"ab", "cd"},
         1,
         1,
         {keys::CtrlRight},
         {"ab", "cd"},
         2,
         1,
         0},
        {"Ctrl+Right on the last line stops after it",
         0,
         false,
         {"ab cd"},
         1,
         4,
         {keys::CtrlRight},
         {"ab cd"},
         1,
         6,
         0},
        {"Ctrl+Left goes to the start of the word",
         0,
         false,
         {"ab cd ef"},
         1,
         8,
         {keys::CtrlLeft},
         {"ab cd ef"},
         1,
         7,
         0},
        {"Ctrl+Left from a word start goes to the previous word",
         0,
         false,
         {"ab cd ef"},
         1,
         4,
         {keys::CtrlLeft},
         {"ab cd ef"},
         1,
         1,
         0},
        {"Ctrl+Left at column 1 goes to the last word above",
         0,
         false,
         {"ab cd", "ef"},
         2,
         1,
         {keys::CtrlLeft},
         {"ab cd", "ef"},
         1,
         4,
         0},
        {"delimiters are more than blanks",
         0,
         false,
         {"a+b(c)"},
         1,
         1,
         {keys::CtrlRight},
         {"a+b(c)"},
         1,
         3,
         0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(MovementTest, ArrowsAtTheirLimitsAndAcrossTheMargin) {
    static const KeyCase kCases[] = {
        {"Up on line 1 stays", 77, false, {"abc"}, 1, 3, {keys::Up}, {"abc"}, 1, 3, 0},
        {"Down moves one line", 77, false, {"abc"}, 1, 3, {keys::Down}, {"abc"}, 2, 3, 0},
        {"Left at column 1 with wrap goes to the margin above",
         77,
         false,
         {"a", "b"},
         2,
         1,
         {keys::Left},
         {"a", "b"},
         1,
         77,
         0},
        {"Left at column 1 without wrap stays",
         0,
         false,
         {"a", "b"},
         2,
         1,
         {keys::Left},
         {"a", "b"},
         2,
         1,
         0},
        {"Left at column 1 of line 1 stays", 77, false, {"a"}, 1, 1, {keys::Left}, {"a"}, 1, 1, 0},
        {"Right past the margin goes to the next line",
         10,
         false,
         {"abc"},
         1,
         10,
         {keys::Right},
         {"abc"},
         2,
         1,
         0},
        {"Right without wrap stops at 255", 0, false, {}, 1, 255, {keys::Right}, {}, 1, 255, 0},
        {"Ctrl+Home and Ctrl+End reach the window's rows",
         77,
         false,
         {},
         7,
         3,
         {keys::CtrlEnd},
         {},
         25,
         3,
         0},
    };
    RunCases(std::begin(kCases), std::end(kCases));
}

TEST(MovementTest, AWaitingSecondArrowMovesTwice) {
    TextFixture f(77);
    f.Cursor(10, 10);
    f.io.waiting = {-static_cast<int16_t>(scan::Down), -static_cast<int16_t>(scan::Down)};
    f.Keys({keys::Down});
    EXPECT_EQ(f.record.CursorLine, 12) << "one waiting Down is taken";
    EXPECT_TRUE(f.io.waiting.empty()) << "the scroll step empties the buffer";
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

struct PageCase {
    const char* name;
    int16_t firstLine, cursorLine;
    std::string key;
    int16_t firstLineAfter, cursorLineAfter;
};

TEST(MovementTest, PagingKeepsTheViewInvariant) {
    static const PageCase kCases[] = {
        {"PgUp with the view at line 1 leaves the cursor", 1, 5, keys::PgUp, 1, 5},
        {"PgUp one window", 60, 70, keys::PgUp, 35, 45},
        {"PgUp near the top stops at line 1", 10, 15, keys::PgUp, 1, 6},
        {"PgDn one window", 1, 5, keys::PgDn, 26, 30},
        {"PgDn near the end goes to the last view", 120, 130, keys::PgDn, 135, 145},
        {"PgDn at the last view stays", 135, 140, keys::PgDn, 135, 140},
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
    Lines text(40, "x");
    text.back() = std::string(100, 'y');
    f.SetText(text);
    f.Cursor(3, 5);
    f.Keys({keys::CtrlPgDn});
    EXPECT_EQ(f.record.CursorLine, 40);
    EXPECT_EQ(f.record.CursorColumn, 101);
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
        {"Ctrl+N opens a line at the cursor",
         0,
         false,
         {"a", "b"},
         2,
         1,
         {keys::CtrlN},
         {"a", "", "b"},
         2,
         1,
         -1},
        {"Ctrl+Y deletes the cursor line",
         0,
         false,
         {"a", "b", "c"},
         2,
         1,
         {keys::CtrlY},
         {"a", "c"},
         2,
         1,
         -1},
        {"Ctrl+Y below the text does nothing",
         0,
         false,
         {"a"},
         3,
         1,
         {keys::CtrlY},
         {"a"},
         3,
         1,
         0},
        // The note's only text is gone: Esc must ask before the file loses it.
        {"Ctrl+Y of the only line is a change", 0, false, {"a"}, 1, 1, {keys::CtrlY}, {}, 1, 1, -1},
        {"Ctrl+Y of the only line, with wrap on",
         77,
         false,
         {"a"},
         1,
         1,
         {keys::CtrlY},
         {},
         1,
         1,
         -1},
        {"Ctrl+Y of the only text below empty lines is a change",
         0,
         false,
         {"", "", "b"},
         3,
         1,
         {keys::CtrlY},
         {},
         3,
         1,
         -1},
        {"Ctrl+Y of the last line skips the empty lines above",
         0,
         false,
         {"a", "", "", "b"},
         4,
         1,
         {keys::CtrlY},
         {"a"},
         4,
         1,
         -1},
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
    EXPECT_EQ(f.io.pausedTicks, 1);
    EXPECT_TRUE(f.state.redraw);
}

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

TEST(OtherKeysTest, KeysThatAreNoEditorCommand) {
    static const std::string kKeys[] = {
        keys::F(1), keys::F(10), kHandledKey, CharacterKey(control::Ctrl('A')), keys::Esc, "ab"};
    for (const std::string& key : kKeys) {
        TextFixture f(77);
        f.SetText({"abc"});
        f.Cursor(1, 2);
        f.record.KeyNotUsed = 0;
        f.Keys({key});
        EXPECT_EQ(f.record.KeyNotUsed, -1) << "key of " << key.size() << " bytes, last "
                                           << static_cast<int>(static_cast<uint8_t>(key.back()));
        EXPECT_EQ(Show(f.Text()), Show({"abc"}));
        EXPECT_EQ(f.record.CursorColumn, 2);
    }
    TextFixture f(77);
    EXPECT_EQ(ProcessKey(f.text, keys::Esc, true), KeyOutcome::Escape) << "Esc ends a modal run";
    EXPECT_EQ(f.record.KeyNotUsed, 0);
}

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
    f.io.budget = 4 + 1280;
    f.record.Status = 0;
    f.Keys({"x"});
    EXPECT_EQ(f.io.bells, 1) << "1,280 free after the key is enough";
    EXPECT_EQ(f.record.Status, 0);
}

} // namespace
} // namespace qb

namespace qb {
namespace {

TEST(MemoryBudgetTest, FreeFiguresAreTheBudgetsMinusWhatTheEditorHolds) {
    editor_test::TextFixture f(77);
    f.SetText({"abc", "de"});
    f.state.baseRuler.assign(260, 'r');
    f.state.CopyText = "12345";
    f.io.budget = 1000;
    EXPECT_EQ(FreeStringSpace(f.text), 1000 - 5 - 260 - 5);
    f.state.copyBuffer.cells.assign(4000, ' ');
    f.io.farBudget = 10000;
    EXPECT_EQ(FreeFarMemory(f.text), 6000);
}

} // namespace
} // namespace qb
