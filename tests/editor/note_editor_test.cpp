// Tests of EditNote's call protocol: Open's corrections of the record, the margin clamp, the
// key handed back by Step, Release, the typing mode written back, an empty array, Redraw and
// RedrawFromCursor reflowing, and a whole Modal run.
#include "bios/key_texts.h"
#include "editing_keys.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::EditorRun;
using editor_test::Show;

// Each field starts outside its range, so a single Open shows every correction: values below the
// minimum rise to 1, while TopRow and LeftColumn, which are too large here, come down to 4 and 2
// and not to 1.
TEST(EditNoteTest, OpenCorrectsTheRecord) {
    EditorRun run;
    run.record.CursorLine = 0;
    run.record.CursorColumn = -4;
    run.record.FirstLine = 0;
    run.record.FirstColumn = 0;
    run.record.TopRow = 9;
    run.record.LeftColumn = 7;
    run.record.TabWidth = 0;
    run.record.Status = 2;
    run.record.KeyNotUsed = -1;
    run.Open();
    EXPECT_EQ(run.record.CursorLine, 1);
    EXPECT_EQ(run.record.CursorColumn, 1);
    EXPECT_EQ(run.record.FirstLine, 1);
    EXPECT_EQ(run.record.FirstColumn, 1);
    EXPECT_EQ(run.record.TopRow, 4);
    EXPECT_EQ(run.record.LeftColumn, 2);
    EXPECT_EQ(run.record.TabWidth, 1);
    // Status and KeyNotUsed are results, so Open clears whatever an earlier call left in them.
    EXPECT_EQ(run.record.Status, 0);
    EXPECT_EQ(run.record.KeyNotUsed, 0);
    // Open moves the action on to Step by itself, so a caller can repeat the same call without
    // setting the action again.
    EXPECT_EQ(run.action, EditAction::Step);
    EXPECT_EQ(run.key, "");
}

TEST(EditNoteTest, OpenKeepsTheCursorOfThePreviousNoteAndShowsIt) {
    EditorRun run;
    run.record.CursorLine = 120;
    run.record.CursorColumn = 90;
    run.record.FirstLine = 1;
    run.record.FirstColumn = 1;
    run.Open();
    EXPECT_EQ(run.record.CursorLine, 120);
    EXPECT_EQ(run.record.CursorColumn, 90);
    EXPECT_EQ(run.record.FirstLine, 96);
    EXPECT_EQ(run.record.FirstColumn, 13);
}

// Enter on an empty line with wrap on leaves a line holding only the hard line end; the
// reflow of the next Open removes the marker, and the line holds no text any more.
TEST(EditNoteTest, OpenCountsLinesLeftEmptyByTheReflowAsNoText) {
    static const struct {
        const char* what;
        std::vector<std::string> text;
        int16_t lastLine;
    } kCases[] = {
        {"two marker lines end the text", {"k\xFF", "", "\xFF", "", "\xFF"}, 1},
        {"a marker line between texts stays", {"a\xFF", "\xFF", "b"}, 3},
        {"only markers", {"\xFF", "\xFF"}, 0},
        {"a last line with text keeps its number", {"a\xFF", "\xFF", "b\xFF"}, 3},
    };
    for (const auto& c : kCases) {
        EditorRun run(20);
        run.SetText(c.text);
        run.Open();
        EXPECT_EQ(run.record.LastLine, c.lastLine) << c.what;
        // Everything below LastLine must be truly empty, because a marker left behind there would
        // be text beyond the reported end.
        for (size_t k = static_cast<size_t>(c.lastLine) + 1; k < run.lines.size(); ++k)
            EXPECT_EQ(run.lines[k], "") << c.what << ": line " << k;
    }
}

TEST(EditNoteTest, WrapColumnIsClampedWhenNonZero) {
    static const struct {
        // Zero is exempt from the clamp to 10..255 because it switches wrapping off: -3 becomes
        // 10, but 0 stays 0.
        int16_t given, clamped;
    } kCases[] = {{300, 255}, {255, 255}, {77, 77}, {10, 10}, {5, 10}, {-3, 10}, {0, 0}};
    for (const auto& c : kCases) {
        EditorRun run(c.given);
        run.Open();
        EXPECT_EQ(run.record.WrapColumn, c.clamped) << "WrapColumn " << c.given;
        // The hard line end exists only while wrapping is on; with a margin of 0 the string is
        // empty.
        EXPECT_EQ(run.state.hardLineEnd, c.clamped != 0 ? "\xFF" : "") << "WrapColumn " << c.given;
    }
}

TEST(EditNoteTest, TypingModeComesFromInsertModeAndIsWrittenBack) {
    static const struct {
        int16_t insertMode;
        // The mode is kept as 1 or -1, so a record value of 0 is normalised to -1.
        int16_t typingMode;
    } kCases[] = {{0, -1}, {-1, -1}, {1, 1}};
    for (const auto& c : kCases) {
        EditorRun run;
        run.record.InsertMode = c.insertMode;
        run.Open();
        EXPECT_EQ(run.state.typingMode, c.typingMode) << "InsertMode " << c.insertMode;
        EXPECT_EQ(run.record.InsertMode, c.typingMode) << "written back by Open";
        run.Step(keys::Ins);
        // Ins flips the sign of the mode, which works only because it is never 0 after Open; the
        // record must follow at once, not at the next Open.
        EXPECT_EQ(run.record.InsertMode, -c.typingMode) << "written back by Step";
    }
}

TEST(EditNoteTest, StepProcessesItsKeyAndHandsBackTheNextOneUnprocessed) {
    EditorRun run;
    run.Open();
    // The key is queued before the Step, so it is already waiting when "x" has been processed. The
    // Step returns it, and it takes effect only if the caller passes it in again.
    run.pc.keyboard().Push(BiosKey{'y', 0x15});
    EXPECT_EQ(run.Step("x"), "y");
    EXPECT_EQ(Show(run.Text()), Show({"x"})) << "x typed, y not yet";
    EXPECT_EQ(run.Step(""), "") << "nothing waiting";
    EXPECT_EQ(Show(run.Text()), Show({"x"})) << "an empty key only refreshes";
    // A key with character code 0 is told apart by its scan code and comes back as the matching
    // key text.
    run.pc.keyboard().Push(BiosKey{0, scan::F1});
    EXPECT_EQ(run.Step(""), keys::F(1));
    EXPECT_EQ(run.action, EditAction::Step);
}

TEST(EditNoteTest, KeysThatAreNoCommandComeBackMarked) {
    EditorRun run;
    run.Open();
    run.Step(keys::Esc);
    EXPECT_EQ(run.record.KeyNotUsed, -1) << "Esc belongs to the caller in a Step";
    run.Step("a");
    // The mark describes the latest Step only, so an ordinary character clears it again.
    EXPECT_EQ(run.record.KeyNotUsed, 0);
    run.Step(keys::F(10));
    EXPECT_EQ(run.record.KeyNotUsed, -1);
    EXPECT_EQ(Show(run.Text()), Show({"a"}));
}

TEST(EditNoteTest, ReleaseDrawsNothingAndAsksForOpen) {
    EditorRun run;
    run.Open();
    run.state.CopyText = "555-1234";
    run.state.copyBuffer.cells = "555-1234";
    // The generation count stands in for the screen contents: if it is unchanged after the call,
    // nothing was drawn.
    const uint64_t drawn = run.pc.vga().generation();
    run.key = "z";
    run.Call(EditAction::Release);
    EXPECT_EQ(run.action, EditAction::Open);
    EXPECT_EQ(run.pc.vga().generation(), drawn);
    // Release gives up the drawing data but keeps the copied text, so a copy survives from one
    // note to the next. The ruler is built again by the next Open.
    EXPECT_TRUE(run.state.baseRuler.empty());
    EXPECT_TRUE(run.state.shown.codes.empty());
    EXPECT_EQ(run.state.CopyText, "555-1234");
    EXPECT_EQ(run.state.copyBuffer.cells, "555-1234");
    EXPECT_EQ(Show(run.Text()), Show({})) << "the key is not processed";
    run.Open();
    EXPECT_EQ(run.state.baseRuler.size(), 260u);
}

TEST(EditNoteTest, AnEmptyArrayStillLetsTheCursorGoAnywhere) {
    EditorRun run;
    run.Open();
    EXPECT_EQ(run.record.LastLine, 0);
    for (int i = 0; i < 200; ++i)
        run.Step(keys::Down);
    EXPECT_EQ(run.record.CursorLine, 159);
    EXPECT_EQ(run.record.FirstLine, 135);
    EXPECT_EQ(run.record.LastLine, 0);
}

TEST(EditNoteTest, OpenAndRedrawReflowAllLinesRedrawFromCursorOnlyFromThere) {
    EditorRun run(20);
    const std::vector<std::string> text = {"one two three four five six", "",
                                           "seven eight nine ten eleven"};
    run.SetText(text);
    run.Open();
    // At margin 20, "seven eight nine ten" is exactly 20 characters and stays whole, while "five"
    // would take the first line to 23 and is carried down.
    EXPECT_EQ(Show(run.Text()),
              Show({"one two three four", "five six", "", "seven eight nine ten", "eleven"}));

    // The unwrapped text is put back so that the next call has something to reflow above the
    // cursor as well as below it.
    run.SetText(text);
    run.record.CursorLine = 3;
    run.Call(EditAction::RedrawFromCursor);
    EXPECT_EQ(Show(run.Text()),
              Show({"one two three four five six", "", "seven eight nine ten", "eleven"}));
    EXPECT_EQ(run.action, EditAction::Step);

    run.Call(EditAction::Redraw);
    EXPECT_EQ(Show(run.Text()),
              Show({"one two three four", "five six", "", "seven eight nine ten", "eleven"}));
}

TEST(EditNoteTest, ModalRunsUntilEscAndReleases) {
    // With wrapping off, Enter leaves no hard line end behind, so the expected text is plain "ab"
    // and "c".
    EditorRun run(0);
    for (const char c : std::string("ab\r"))
        run.pc.keyboard().Push(BiosKey{static_cast<uint8_t>(c), 0});
    run.pc.keyboard().Push(BiosKey{'c', 0});
    // Esc has to be in the queue because it is what ends the run; the call returns only then.
    run.pc.keyboard().Push(BiosKey{control::Esc, scan::Esc});
    run.key.clear();
    run.Call(EditAction::Modal);
    // Unlike Release, a finished Modal run leaves the action unchanged, although it releases the
    // same data.
    EXPECT_EQ(run.action, EditAction::Modal);
    EXPECT_EQ(Show(run.Text()), Show({"ab", "c"}));
    EXPECT_TRUE(run.state.baseRuler.empty()) << "released";
    EXPECT_FALSE(run.state.barDrawn);
}

TEST(EditNoteTest, ArrayWithoutLinesIsGrownToOne) {
    EditorRun run;
    run.lines.clear();
    run.Open();
    ASSERT_EQ(run.lines.size(), 2u);
    run.Step("q");
    EXPECT_EQ(run.lines[1], "q");
    EXPECT_EQ(run.lines[0], "") << "element 0 is never touched";
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Lines longer than a 16-bit column can count (a full text's overflow line, or a file with a
// huge line) must not wrap around in the arithmetic.
TEST(EditNoteTest, LinesLongerThan32767CharactersStaySafe) {
    // The order matters: each key starts from the cursor and text the one before left, so joins
    // and cuts happen with the cursor far along a long line.
    static const std::vector<std::string> kKeys = {
        keys::End,      keys::CtrlRight, keys::CtrlLeft,  keys::Home,
        keys::CtrlPgDn, keys::Del,       keys::Backspace, "x",
        keys::Enter,    keys::Down,      keys::Backspace, keys::Tab};
    // Without wrapping the long lines stay whole; with margin 77 they are also cut and carried.
    for (const int16_t wrap : {int16_t{0}, int16_t{77}}) {
        EditorRun run(wrap);
        std::string words;
        while (words.size() < 40000)
            words += "word ";
        // The long lines cover a word without a blank, a long run of blanks before a word, and
        // many short words. A length of 40000 forced into 16 bits would turn into -25536.
        run.SetText({"start", std::string(40000, 'a'), std::string(40000, ' ') + "tail", words});
        run.Open();
        for (int round = 0; round < 3; ++round) {
            for (const std::string& k : kKeys) {
                run.Step(k);
                ASSERT_GE(run.record.CursorColumn, 1) << "wrap " << wrap;
                // The column is bounded at 256 even though the line under the cursor may be far
                // longer.
                ASSERT_LE(run.record.CursorColumn, 256) << "wrap " << wrap;
                ASSERT_GE(run.record.CursorLine, 1);
                ASSERT_LE(run.record.CursorLine, 159);
            }
        }
        // The text starts with 5 + 40000 + 40004 + 40000 = 120009 characters. The bound of 80000
        // leaves room for characters deleted by the keys and blanks dropped at cuts.
        size_t characters = 0;
        for (const std::string& line : run.lines)
            characters += line.size();
        EXPECT_GT(characters, 40000u * 2) << "wrap " << wrap << ": nothing was thrown away";
    }
}

} // namespace
} // namespace qb
