// Tests of word wrap and reflow on the line array: the sentence gap, where WrapLine cuts and
// where the carried words go, the cursor travelling with them, a full text, FitWords, PullUp's
// joins and its paragraph-end refusal, and WrapAll.
#include "editor_test_text.h"
#include "word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::Show;
using editor_test::TextFixture;
using editor_test::Words;
using Lines = std::vector<std::string>;

TEST(SentenceGapTest, DependsOnTheLastCharacter) {
    static const struct {
        std::string text;
        int16_t gap;
    } kCases[] = {
        {"", 0},      {"End.", 2}, {"Why?", 2},     {"Wow!", 2}, {"word", 1},
        {"word ", 0}, {"a,", 1},   {"line\xFF", 1}, {".", 2},    {" ", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SentenceGap(c.text), c.gap) << "text " << Show({c.text});
}

struct WrapCase {
    const char* name;
    int16_t wrapColumn;
    Lines before;
    int16_t cursorLine, cursorColumn;
    Lines after;
    int16_t cursorLineAfter, cursorColumnAfter;
    int16_t lastReached; // WrapLine's result
    int16_t status;
};

TEST(WrapLineTest, CutsAtTheMarginAndCarriesTheRest) {
    static const WrapCase kCases[] = {
        {"a line that fits stays", 10, {"aaaaa bbbb"}, 1, 1, {"aaaaa bbbb"}, 1, 1, 1, 0},
        // The first two words with their blank need 11 columns.
        {"W = 10 keeps the first word",
         10,
         {"aaaaa bbbbb ccc"},
         1,
         1,
         {"aaaaa", "bbbbb ccc"},
         1,
         1,
         2,
         0},
        {"carry goes in front of the next line",
         10,
         {"aaaaa bbbbb", "cc"},
         1,
         1,
         {"aaaaa", "bbbbb cc"},
         1,
         1,
         2,
         0},
        {"carry keeps two blanks after a sentence end",
         10,
         {"aaaa. bbbbb.", "cc"},
         1,
         1,
         {"aaaa.", "bbbbb.  cc"},
         1,
         1,
         2,
         0},
        {"carry above a line starting with two blanks",
         10,
         {"aaaaa bbbbb", "  indented"},
         1,
         1,
         {"aaaaa", "bbbbb", "  indented"},
         1,
         1,
         2,
         0},
        {"carry above a line starting with the paragraph sign",
         10,
         {"aaaaa bbbbb", "\x14para"},
         1,
         1,
         {"aaaaa", "bbbbb", "\x14para"},
         1,
         1,
         2,
         0},
        {"carry above an empty line",
         10,
         {"aaaaa bbbbb", "", "x"},
         1,
         1,
         {"aaaaa", "bbbbb", "", "x"},
         1,
         1,
         2,
         0},
        {"a word longer than the line is cut at the margin",
         10,
         {"abcdefghijklmn"},
         1,
         1,
         {"abcdefghij", "klmn"},
         1,
         1,
         2,
         0},
        {"the carry cascades until a line fits",
         10,
         {"aaaa bbbb cccc", "dddd eeee"},
         1,
         1,
         {"aaaa bbbb", "cccc dddd", "eeee"},
         1,
         1,
         3,
         0},
        {"several blanks at the cut all stay behind",
         10,
         {"aaaaa    bbbbb"},
         1,
         1,
         {"aaaaa", "bbbbb"},
         1,
         1,
         2,
         0},
        {"cursor in the carried part travels with its character",
         10,
         {"aaaaa bbbbb ccc"},
         1,
         9,
         {"aaaaa", "bbbbb ccc"},
         2,
         3,
         2,
         0},
        {"cursor before the cut stays",
         10,
         {"aaaaa bbbbb ccc"},
         1,
         3,
         {"aaaaa", "bbbbb ccc"},
         1,
         3,
         2,
         0},
        {"cursor just past the end travels to the end of the carry",
         10,
         {"aaaaa bbbbb"},
         1,
         12,
         {"aaaaa", "bbbbb"},
         2,
         6,
         2,
         0},
        {"hard line end within the margin is the cut",
         10,
         {"abc\xFF"
          "def ghij"},
         1,
         1,
         {"abc", "def ghij"},
         1,
         1,
         2,
         0},
        {"hard line end of a line that fits is removed",
         10,
         {"abc\xFF"},
         1,
         1,
         {"abc"},
         1,
         1,
         1,
         0},
        {"hard line end just past the margin of a full line",
         10,
         {"abcdefghij\xFF", "next"},
         1,
         1,
         {"abcdefghij", "next"},
         1,
         1,
         2,
         0},
    };
    for (const auto& c : kCases) {
        TextFixture f(c.wrapColumn);
        f.SetText(c.before);
        f.Cursor(c.cursorLine, c.cursorColumn);
        const int16_t reached = WrapLine(f.text, 1);
        EXPECT_EQ(Show(f.Text()), Show(c.after)) << c.name << ": " << Show(c.before);
        EXPECT_EQ(f.record.CursorLine, c.cursorLineAfter) << c.name;
        EXPECT_EQ(f.record.CursorColumn, c.cursorColumnAfter) << c.name;
        EXPECT_EQ(reached, c.lastReached) << c.name;
        EXPECT_EQ(f.record.Status, c.status) << c.name;
    }
}

TEST(WrapLineTest, CarriedCursorBringsTheViewAlong) {
    TextFixture f(10);
    f.SetText({"", "", "aaaaa bbbbb ccc"});
    f.record.Rows = 2; // the window shows lines 2 and 3
    f.record.FirstLine = 2;
    f.Cursor(3, 13);
    WrapLine(f.text, 3);
    EXPECT_EQ(f.record.CursorLine, 4);
    EXPECT_EQ(f.record.CursorColumn, 7);
    EXPECT_EQ(f.record.FirstLine, 3);
    EXPECT_EQ(f.record.FirstColumn, 1);
}

TEST(WrapLineTest, LineNKeepsItsOverlongTextWithStatus2) {
    TextFixture f(10, 3);
    f.SetText({"a", "b", "aaaaa bbbbb"});
    EXPECT_EQ(WrapLine(f.text, 3), 3);
    EXPECT_EQ(f.record.Status, 2);
    EXPECT_EQ(Show(f.Text()), Show({"a", "b", "aaaaa bbbbb"}));
}

TEST(WrapLineTest, FullArrayRefusesANewLineAndLosesNothing) {
    // The carry needs a line of its own above the indented line 2, but line 3 = N holds text.
    TextFixture f(10, 3);
    f.SetText({"aaaaa bbbbb", "  x", "last"});
    EXPECT_EQ(WrapLine(f.text, 1), 1);
    EXPECT_EQ(f.record.Status, 2);
    EXPECT_EQ(Show(f.Text()), Show({"aaaaa bbbbb", "  x", "last"}));
    EXPECT_EQ(f.io.insertFlashes, 0);
}

TEST(WrapLineTest, InsertedLinesFlashAndCountInLastLine) {
    TextFixture f(10);
    f.SetText({"aaaaa bbbbb", "  x"});
    WrapLine(f.text, 1);
    EXPECT_EQ(f.io.insertFlashes, 1);
    EXPECT_EQ(f.record.LastLine, 3);
    EXPECT_TRUE(f.state.redraw);
}

TEST(FitWordsTest, LongestFrontPartEndingAtAWordEnd) {
    static const struct {
        std::string next;
        int16_t room;
        int16_t fitted;
    } kCases[] = {
        {"abc def", 0, 0},  // no room
        {"abc def", -3, 0}, // negative room
        {"abc def", 8, 7},  // the whole line is shorter than the room
        {"abc def", 7, 3},  // exactly as long as the room: only the first word
        {"abc def", 4, 3},  // a blank at the room's end
        {"abc def", 3, 0},  // the first word needs a column more
        {"abc  def ghi", 10, 8}, {"abcdefgh", 5, 0}, // one long word
        {"ab cd ef", 6, 5},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FitWords(c.next, c.room), c.fitted)
            << "next " << Show({c.next}) << " room " << c.room;
}

struct PullCase {
    const char* name;
    int16_t wrapColumn;
    Lines before;
    Lines after;
};

TEST(PullUpTest, FillsTheLineFromTheNextOnes) {
    static const PullCase kCases[] = {
        // "ee" did not fit behind "ddd." and two blanks; one character less and it does.
        {"a sentence end pulls the next word up behind two blanks",
         20,
         {"aaaa bbbb cc dd.", "ee fffffff"},
         {"aaaa bbbb cc dd.  ee", "fffffff"}},
        {"a single word is pulled into the first line",
         20,
         {"aaaa bbbb cccc d", "eee fffffffff"},
         {"aaaa bbbb cccc d eee", "fffffffff"}},
        {"two words that fit mean a paragraph end", 20, {"abc", "de fg hi"}, {"abc", "de fg hi"}},
        {"a next line that empties is deleted and the one after moves up",
         20,
         {"aaaa bbbb cccc d", "eee", "ff gg"},
         {"aaaa bbbb cccc d eee", "ff gg"}},
        {"the pull goes on down the paragraph",
         12,
         {"aaaa bbb", "cc dddddddd", "ee ffff"},
         {"aaaa bbb cc", "dddddddd ee", "ffff"}},
        {"stops at an indented line",
         20,
         {"aaaa bbbb cccc d", "  eee"},
         {"aaaa bbbb cccc d", "  eee"}},
        {"stops at a blank line", 20, {"   ", "eee"}, {"   ", "eee"}},
        {"nothing fits", 10, {"aaaa bbbb", "cccccc"}, {"aaaa bbbb", "cccccc"}},
        {"a hard line end in the next line is removed",
         20,
         {"aaaa bbbb cccc d", "eee\xFF"},
         {"aaaa bbbb cccc d eee"}},
    };
    for (const auto& c : kCases) {
        TextFixture f(c.wrapColumn);
        f.SetText(c.before);
        PullUp(f.text, 1);
        EXPECT_EQ(Show(f.Text()), Show(c.after)) << c.name << ": " << Show(c.before);
    }
}

TEST(PullUpTest, LaterLinesPullAfterTheFirstLine) {
    // Line 1 has no room; line 2, which is not the first line, pulls two words at once.
    TextFixture f(12);
    f.SetText({"aaaa bbbbb", "cc ee", "ff gg hh"});
    PullUp(f.text, 1);
    EXPECT_EQ(Show(f.Text()), Show({"aaaa bbbbb", "cc ee ff gg", "hh"}));
}

TEST(PullUpTest, FirstLineRefusalUsesTheSmallerOfBothMargins) {
    // With the margin just moved out from 10 to 20, the first line's test still uses 10: at 10
    // only "de" fits, so the pull goes ahead.
    TextFixture f(20);
    f.state.previousMargin = 10;
    f.SetText({"abcdef", "de fg hi"});
    PullUp(f.text, 1);
    EXPECT_EQ(Show(f.Text()), Show({"abcdef de fg hi"}));
}

TEST(WrapAllTest, CutsEveryLongLineAndNeverJoins) {
    TextFixture f(10);
    f.SetText({"a", "aaaaa bbbbb ccc", "", "short", "dddd eeee ffff gggg"});
    WrapAll(f.text, 1);
    EXPECT_EQ(Show(f.Text()),
              Show({"a", "aaaaa", "bbbbb ccc", "", "short", "dddd eeee", "ffff gggg"}));
}

TEST(WrapAllTest, ReflowsAParagraphForANarrowerMargin) {
    TextFixture f(20);
    f.SetText({"one two three four five", "six seven eight nine", "", "  ten eleven twelve xx"});
    WrapAll(f.text, 1);
    EXPECT_EQ(Show(f.Text()), Show({"one two three four", "five six seven eight", "nine", "",
                                    "  ten eleven twelve", "xx"}));
    EXPECT_EQ(f.record.Status, 0);
}

// A reflow has no key to refuse: in a full text a carry whose words would pile up past 256
// characters in the line where they find no room is not made at all.
TEST(WrapAllTest, AFullTextIsNotReflowedPast256Characters) {
    static const struct {
        const char* name;
        Lines before;
        Lines after;
    } kCases[] = {
        // 76 characters are carried from line 1, one blank goes between them and line 2.
        {"the carry fills the stuck line to 256",
         {Words(151), Words(179), "  x"},
         {Words(74), Words(151).substr(75) + " " + Words(179), "  x"}},
        {"the carry would take the stuck line to 257",
         {Words(152), Words(179), "  x"},
         {Words(152), Words(179), "  x"}},
    };
    for (const auto& c : kCases) {
        TextFixture f(77, 3);
        f.SetText(c.before);
        WrapAll(f.text, 1);
        EXPECT_EQ(Show(f.Text()), Show(c.after)) << c.name << ": " << Show(c.before);
        EXPECT_EQ(f.record.Status, 2) << c.name;
        EXPECT_EQ(f.record.LastLine, 3) << c.name;
    }
}

} // namespace
} // namespace qb
