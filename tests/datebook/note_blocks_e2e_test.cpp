// Blocks and the mouse on the note screen, whole runs of the calendar program on the headless
// machine: Shift+Down then a letter, Shift with the digit row and with the keypad, Ctrl+Y in
// one note and F5 in the next, a drag then F4 (with the desktop clipboard), two clicks on
// F5=Paste without motion, a key typed as the wheel turns, a click on F1=Save while marking, a
// margin drag before F1, and the held down arrow of the vertical bar.
#include "bios/key_texts.h"
#include "colours.h"
#include "datebook_fixture.h"
#include "editor_test_screen.h"
#include "headless_machine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

using editor_test::CellX;
using editor_test::CellY;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

// One run of the program, keys spaced so that each is taken by the screen it is meant for.
struct Session {
    Session() : pc(kJan5th1993), db(pc, QUILLBOOK_TEST_DATA_DIR) { pc.idleLimitMicros = 2000000; }

    Session& Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            pc.Key(key).Wait(200000);
        return *this;
    }
    // Keys typed with a Shift key held.
    Session& ShiftKeys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            pc.Shift(shift::kLeftShift).Key(key).Wait(200000);
            pc.Shift(0);
        }
        return *this;
    }
    // A key given with its scan code (keys::Keypad, or a main block key), Shift held.
    Session& ShiftKey(BiosKey key) {
        pc.Shift(shift::kLeftShift).Key(key).Wait(200000);
        pc.Shift(0);
        return *this;
    }
    // The left button pressed over one text cell, dragged to another and released there.
    Session& Drag(int row1, int column1, int row2, int column2) {
        pc.MouseMove(CellX(column1), CellY(row1)).MouseButton(0, true).Wait(100000);
        pc.MouseMove(CellX(column2), CellY(row2)).Wait(100000);
        pc.MouseButton(0, false).Wait(200000);
        return *this;
    }
    Session& Click(int x, int y) {
        pc.Click(x, y).Wait(200000);
        return *this;
    }
    // A click where the pointer already is: no motion comes first.
    Session& ClickHere() {
        pc.ClickHere().Wait(200000);
        return *this;
    }

    Outcome Run(const std::vector<std::string>& args = {}) { return RunToEnd(db, args); }

    HeadlessMachine pc;
    Datebook db;
};

int OutlinePixels(const Vga& vga) {
    int count = 0;
    for (int y = 0; y < Vga::kHeight; ++y)
        for (int x = 0; x < Vga::kWidth; ++x)
            count += vga.Pixel(x, y) == colours::kBrightCyan ? 1 : 0;
    return count;
}

class NoteBlocksTest : public ::testing::Test {
protected:
    ScratchDirectory dir{true};
};

TEST_F(NoteBlocksTest, ShiftDownFromColumnFiveThenALetter) {
    dir.Write("JAN593.NOT", "abcdefgh\r\nijklmnop\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D", keys::Right, keys::Right, keys::Right, keys::Right});
    s.ShiftKeys({keys::Down});
    s.Keys({"x", keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "abcdefgh\r\nijklxmnop\r\n");
    const CopyBuffer& buffer = s.db.editorState.copyBuffer;
    EXPECT_EQ(buffer.rows, 2);
    EXPECT_EQ(buffer.width, 1);
    EXPECT_EQ(buffer.cells, "em");
    EXPECT_EQ(s.db.editorState.CopyText, "e");
    EXPECT_EQ(s.pc.ClipboardText(), "") << "only F4=Copy fills the desktop clipboard";
}

// On a layout that types the digits with Shift (AZERTY), the digit row's "1" is typed; Shift
// with the keypad's 2 marks as Shift+Down does.
TEST_F(NoteBlocksTest, ShiftWithTheDigitRowTypesAndWithTheKeypadMarks) {
    dir.Write("JAN593.NOT", "abc\r\ndef\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D"});
    s.ShiftKey(BiosKey{'1', scan::Digit1}).ShiftKey(keys::Keypad('2'));
    s.Keys({"x", keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "1abc\r\ndxef\r\n");
    EXPECT_EQ(s.db.editorState.copyBuffer.cells, "ae");
}

TEST_F(NoteBlocksTest, CtrlYInOneNoteAndF5InTheNext) {
    dir.Write("JAN593.NOT", "first line\r\nsecond\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D", keys::CtrlY, keys::F(1)});
    s.Keys({"M", keys::End, keys::F(5), keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "second\r\n");
    EXPECT_EQ(dir.Read("MMM5YY.NOT"), "first line\r\n");
    EXPECT_EQ(s.db.editorRecord.PasteRequest, 0);
}

TEST_F(NoteBlocksTest, ADragThenF4CopiesTheBlockAndPutsItOnTheDesktopClipboard) {
    dir.Write("JAN593.NOT", "abcdefgh\r\nijklmnop\r\nqrstuvwx\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D"});
    s.Drag(4, 3, 5, 6); // line 1, column 2 to line 2, column 5
    s.Keys({keys::F(4), keys::Down, keys::Home, keys::F(5), keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(s.db.editorState.CopyText, "bcd");
    EXPECT_EQ(s.pc.ClipboardText(), "bcd\njkl");
    EXPECT_EQ(s.db.editorRecord.BlockTop, 1);
    EXPECT_EQ(s.db.editorRecord.BlockLeft, 2);
    EXPECT_EQ(s.db.editorRecord.BlockBottom, 2);
    EXPECT_EQ(s.db.editorRecord.BlockRight, 4);
    // Pasted at the start of line 3, beside its text: into two new lines above it.
    EXPECT_EQ(dir.Read("JAN593.NOT"), "abcdefgh\r\nijklmnop\r\nbcd\r\njkl\r\nqrstuvwx\r\n");
}

// The command bar by mouse: a click on a button is that button's key.
TEST_F(NoteBlocksTest, TheCommandBarWorksByMouse) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks; // after "D" and typing "x"
        std::string after;
    };
    const Case kCases[] = {
        {"F1=Save saves and closes", {{80, 15}}, "xold\r\n"},
        {"F2=Clear, then F1=Save", {{150, 15}, {80, 15}}, ""},
        {"Esc, then Esc in the dialog: closed, not saved", {{25, 15}, {390, 135}}, "old\r\n"},
        {"Esc, then Yes in the dialog", {{25, 15}, {350, 135}}, "xold\r\n"},
    };
    for (const Case& c : kCases) {
        dir.Write("JAN593.NOT", "old\r\n");
        Session s;
        s.pc.At(100000);
        s.Keys({"D", "x"});
        for (const auto& [x, y] : c.clicks)
            s.Click(x, y);
        s.Keys({keys::Esc}); // on the main screen: ends the program
        const Outcome outcome = s.Run();
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        EXPECT_TRUE(s.pc.scriptDone()) << c.what;
        EXPECT_EQ(dir.Read("JAN593.NOT"), c.after) << c.what;
    }
}

// Every command resets the mouse driver; the pointer stays on the button the user clicked, so
// that a second click there without moving the mouse is that button again.
TEST_F(NoteBlocksTest, TwoClicksOnF5WithoutMotionPasteTwice) {
    dir.Write("JAN593.NOT", "x\r\nend\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D", keys::CtrlY});
    s.Click(377, 15).ClickHere();
    s.Keys({keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "xxend\r\n");
    EXPECT_EQ(s.db.editorRecord.CursorLine, 1) << "no click went into the text";
}

// A key typed as the wheel turns is typed, on the cursor line the scroll left.
TEST_F(NoteBlocksTest, AKeyTypedAsTheWheelTurnsIsKept) {
    std::string note;
    for (int i = 1; i <= 40; ++i)
        note += "line " + std::to_string(i) + "\r\n";
    dir.Write("JAN593.NOT", note);
    Session s;
    s.pc.At(100000);
    s.Keys({"D"}).pc.Wait(500000);
    s.pc.MouseWheel(1).Key("x").Wait(200000);
    s.Keys({keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    std::string expected = note;
    expected.insert(expected.find("line 4\r"), "x");
    EXPECT_EQ(dir.Read("JAN593.NOT"), expected);
    EXPECT_EQ(s.db.editorRecord.FirstLine, 4);
}

// In single-note mode the screen stays shown when F1 ends the program: the marking and its
// outline are as they were, and nothing was copied.
TEST_F(NoteBlocksTest, AClickOnF1WhileMarkingSavesAndLeavesTheMarking) {
    dir.Write("SINGLE.TXT", "abcdefgh\r\nijklmnop\r\n");
    Session s;
    s.pc.At(100000);
    s.ShiftKeys({keys::Down, keys::Right, keys::Right});
    s.Click(80, 15);
    const Outcome outcome = s.Run({"single.txt"});
    EXPECT_TRUE(outcome.returned) << "the program ended with the press, not the release";
    EXPECT_EQ(dir.Read("SINGLE.TXT"), "abcdefgh\r\nijklmnop\r\n");
    EXPECT_TRUE(s.db.editorState.marking.active);
    EXPECT_EQ(s.db.editorRecord.Highlight, -1);
    EXPECT_EQ(s.db.editorRecord.BlockTop, 0);
    EXPECT_GT(OutlinePixels(s.pc.vga()), 0);
    EXPECT_EQ(s.pc.vga().Pixel(47, 7), colours::kDarkGrey) << "F1=Save is drawn pressed";
}

TEST_F(NoteBlocksTest, AMarginDragFrom77To60ThenF1SavesTheTextRewrapped) {
    std::string paragraph;
    for (int i = 0; i < 35; ++i)
        paragraph += (i ? " " : "") + std::string("word") + std::to_string(i);
    dir.Write("JAN593.NOT", paragraph + "\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D"});
    s.Drag(3, 78, 3, 61);
    s.Keys({keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    std::istringstream saved(dir.Read("JAN593.NOT"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(saved, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 4u);
    std::string words;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 60u) << lines[i];
        if (i + 1 < lines.size()) {
            EXPECT_GT(lines[i].size(), 52u) << "filled up to the new margin: " << lines[i];
        }
        words += (i ? " " : "") + lines[i];
    }
    EXPECT_EQ(words, paragraph) << "every word kept, in order";
    EXPECT_EQ(s.db.editorRecord.WrapColumn, 60);
}

// The down arrow held for a time: one line at once, one more after 0.3 s, then one every
// 0.05 s. The repeat clock is seconds since midnight, which a waiting machine sees change at
// each tick (about 55 ms), so a repeat comes at the first tick after its time.
TEST_F(NoteBlocksTest, TheHeldDownArrowScrollsAtOnceAfterPointThreeThenEveryPointZeroFive) {
    std::string note;
    for (int i = 1; i <= 100; ++i)
        note += "line " + std::to_string(i) + "\r\n";
    struct Case {
        int64_t holdMicros;
        int16_t fewest; // first line as the button comes up
        int16_t most;
    };
    const Case kCases[] = {
        {150000, 2, 2},   // at once only
        {280000, 2, 2},   // not yet 0.3 s
        {1000000, 6, 16}, // then one every 0.05 s at most
    };
    for (const Case& c : kCases) {
        dir.Write("JAN593.NOT", note);
        Session s;
        s.pc.At(100000);
        // The note screen resets the mouse driver (its press counts too) when it opens: the
        // button goes down on the arrow once the screen is up.
        s.Keys({"D"}).pc.Wait(1000000);
        // The view as the button is let go.
        int16_t released = 0;
        s.pc.MouseMove(CellX(80), CellY(28)).MouseButton(0, true).Wait(c.holdMicros).Do([&] {
            released = s.db.editorRecord.FirstLine;
        });
        s.pc.MouseButton(0, false).Wait(200000);
        s.Keys({keys::Esc, keys::Esc});
        const Outcome outcome = s.Run();
        EXPECT_EQ(outcome.exitStatus, 0) << c.holdMicros;
        EXPECT_TRUE(s.pc.scriptDone()) << c.holdMicros;
        EXPECT_GE(released, c.fewest) << "held " << c.holdMicros << " us";
        EXPECT_LE(released, c.most) << "held " << c.holdMicros << " us";
    }
}

} // namespace
} // namespace qb
