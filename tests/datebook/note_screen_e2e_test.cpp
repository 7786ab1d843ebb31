// The note screen run whole on the headless machine, from the calendar's "D", "M" and "Y" and
// in single-note mode: the command bar and the name field, saving and the lit indicator, Esc
// with and without changes and its dialog, clear, delete and its dialog, the commands that
// keep the screen open, the dial text, the cursor carried to the next note, and a save that
// fails.
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "editor_test_screen.h"
#include "headless_machine.h"
#include "note_dialogs.h"
#include "note_screen.h"
#include "scratch_directory.h"
#include "startup.h"
#include "support.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using editor_test::CellsText;
using testing::ScratchDirectory;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

// The cell of 5 January 1993 (a Tuesday; the 1st is a Friday): row 2, column 3 of the grid.
constexpr int kCellX = 45 + 54 * 2;
constexpr int kCellY = 140 + 35 * 1;

using testing_support::Outcome;
using testing_support::RunToEnd;

// One run of the program on its own machine, in the current (scratch) directory.
struct Session {
    // The note screen alone: F7=Dial finds no dialer (dial_e2e_test.cpp runs the real one).
    Session() : pc(kJan5th1993), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        pc.idleLimitMicros = 2000000;
        db.dialerProgram = "quillbook-no-such-dialer";
    }

    // Erased notes go to a trash of the test's own.
    ScratchDirectory trashData;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trashData.path()};

    // Starts the script after the program is up; keys are spaced so that each is taken
    // by the screen it is meant for.
    Session& Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            pc.Key(key).Wait(200000);
        }
        return *this;
    }
    Session& Type(const std::string& text) {
        pc.Type(text).Wait(100000);
        return *this;
    }
    Session& Click(int x, int y) {
        pc.Click(x, y).Wait(200000);
        return *this;
    }

    Outcome Run(const std::vector<std::string>& args = {}) { return RunToEnd(db, args); }

    HeadlessMachine pc;
    Datebook db;
};

// A blank screen with the suite font loaded, for drawing what the program should show.
struct Reference {
    Reference() : pc(kJan5th1993), tk(pc, QUILLBOOK_TEST_DATA_DIR) { LoadFont(tk, 1); }
    HeadlessMachine pc;
    Toolkit tk;
};

// The pixels of (x1, y1)-(x2, y2) that differ between two screens.
int DifferingPixels(const Vga& a, const Vga& b, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            count += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The name field as it should look with `text` at x.
void DrawNameFieldReference(Reference& ref, const std::string& text, int16_t x) {
    DrawBevel(ref.pc.vga(), 557, 6, 635, 28, 0, 15, 8, 7);
    DrawText(ref.tk, text, x, 13, 1, 15, 8, 0, 0);
}

// The command bar's buttons, left to right.
struct BarButton {
    int16_t x1, x2, light, face;
    const char* caption;
    int16_t textX;
};
const BarButton kBarButtons[] = {
    {8, 45, 12, 4, "Esc", 14},          {46, 112, 15, 7, "F1=Save", 51},
    {113, 188, 15, 7, "F2=Clear", 118}, {189, 271, 15, 7, "F3=Delete", 194},
    {272, 339, 11, 3, "F4=Copy", 277},  {340, 414, 11, 3, "F5=Paste", 345},
    {415, 489, 11, 3, "F6=Print", 420}, {490, 555, 13, 5, "F7=Dial", 495},
};
constexpr int kEscButton = 0;
constexpr int kSaveButton = 1;
constexpr int kNoButton = -1;

// The pixels of the command bar that differ from the bar as it should look with every button
// up but `pressed`. Neighbouring buttons share their edge columns (each one's black outline
// lies on the next one's edge, so which shows depends on which was drawn last); those
// columns are left out.
int BarDifferences(const Vga& screen, int pressed = kNoButton) {
    Reference ref;
    Vga& vga = ref.pc.vga();
    DrawBevel(vga, 1, 1, 640, 32, 0, 9, 8, 1);
    for (int i = 0; i < 8; ++i) {
        const BarButton& b = kBarButtons[i];
        const bool down = i == pressed;
        DrawWindow(vga, b.x1, 6, b.x2, 27, down ? 8 : b.light, down ? b.light : 8, b.face, b.face,
                   -1);
        DrawText(ref.tk, b.caption, b.textX, 13, 1, b.light, 8, 0, down ? 1 : 0);
    }
    int count =
        DifferingPixels(screen, vga, 1, 1, 555, 4) + DifferingPixels(screen, vga, 1, 29, 555, 31);
    for (const BarButton& b : kBarButtons) {
        count += DifferingPixels(screen, vga, b.x1 + 1, 5, b.x2 - 1, 28);
    }
    return count;
}

class NoteScreenTest : public ::testing::Test {
protected:
    ScratchDirectory dir{true};
};

TEST_F(NoteScreenTest, OpensTheSelectedDaysNoteWithItsNameInTheField) {
    struct Case {
        const char* key;
        const char* file;
        const char* field;
    };
    static const Case kCases[] = {
        {"D", "JAN593.NOT", "JAN593"},
        {"m", "MMM5YY.NOT", "MMM5YY"},
        {"Y", "JAN5YY.NOT", "JAN5YY"},
    };
    for (const Case& c : kCases) {
        dir.Write(c.file, std::string("text of ") + c.file + "\r\nline two\r\n");
        Session s;
        s.pc.At(100000);
        s.Keys({c.key});
        const Outcome outcome = s.Run();
        ASSERT_TRUE(outcome.scriptEnded) << c.key << ": the note screen waits for keys";
        const Vga& vga = s.pc.vga();

        Reference expected;
        DrawNameFieldReference(expected, c.field, 560);
        EXPECT_EQ(DifferingPixels(vga, expected.pc.vga(), 557, 6, 635, 27), 0) << c.key;
        Reference withExtension;
        DrawNameFieldReference(withExtension, c.file, 560);
        EXPECT_GT(DifferingPixels(vga, withExtension.pc.vga(), 557, 6, 635, 27), 0) << c.key;

        EXPECT_EQ(BarDifferences(vga), 0) << c.key;
        EXPECT_EQ(vga.Pixel(300, 470), 1) << c.key << ": the screen's blue ground";
        // The editor shows the loaded note in its window (the cursor bar covers the first cell).
        EXPECT_EQ(CellsText(vga, 4, 3, 17, 7, 0), std::string("ext of ") + c.file) << c.key;
        EXPECT_EQ(CellsText(vga, 5, 2, 8, 7, 0), "line two") << c.key;
    }
}

TEST_F(NoteScreenTest, SavingWritesTheLinesAndLightsTheDaysIndicator) {
    // The grid before: the day has no note.
    Session before;
    before.pc.At(100000);
    before.Keys({keys::Esc});
    ASSERT_EQ(before.Run().exitStatus, 0);

    Session s;
    s.pc.At(100000);
    s.Keys({"D"}).Type("Hello").Keys({keys::Enter}).Type("World").Keys({keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "Hello\xFF\r\nWorld\r\n");
    EXPECT_EQ(s.db.editorRecord.Changed, 0);

    // The main screen is back, and the day's "D" indicator is lit.
    const Vga& vga = s.pc.vga();
    EXPECT_EQ(vga.Pixel(0, 0), 1);
    EXPECT_GT(
        DifferingPixels(vga, before.pc.vga(), kCellX + 2, kCellY + 3, kCellX + 30, kCellY + 16), 0);
    EXPECT_EQ(
        DifferingPixels(vga, before.pc.vga(), kCellX + 2, kCellY + 17, kCellX + 30, kCellY + 31), 0)
        << "the M and Y indicators stay dark";
    EXPECT_EQ(before.pc.vga().Pixel(kCellX + 5, kCellY + 6), 7);
    EXPECT_EQ(vga.Pixel(kCellX + 5, kCellY + 6), 5);
}

// Whole runs on 5 January 1993: "D", then the keys of the case on the note screen, then, on
// the main screen, Esc. A key the program does not take in the screen it is meant for is
// either left over or missing, and the run shows it: the script is not used up, or it runs out.
struct CommandCase {
    const char* what;
    std::optional<std::string> before; // JAN593.NOT before the run, if any
    std::function<void(Session&)> script;
    std::optional<std::string> after; // JAN593.NOT after the run, nullopt: no file
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.what;
}

class NoteCommandTest : public NoteScreenTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(NoteCommandTest, EndsWithTheExpectedNote) {
    const CommandCase& c = GetParam();
    if (c.before) {
        dir.Write("JAN593.NOT", *c.before);
    }
    Session s;
    s.pc.At(100000);
    s.Keys({"D"});
    c.script(s);
    s.Keys({keys::Esc}); // on the main screen: ends the program
    const Outcome outcome = s.Run();
    EXPECT_FALSE(outcome.scriptEnded) << "the script ran out on a screen still waiting";
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone()) << "keys were left over: the program ended too early";
    EXPECT_EQ(s.pc.vga().Pixel(500, 307), 8) << "the main screen's Esc shows pressed";
    if (c.after) {
        EXPECT_EQ(dir.Read("JAN593.NOT"), *c.after);
        EXPECT_EQ(dir.Listing(), "JAN593.NOT");
    } else {
        EXPECT_EQ(dir.Listing(), "");
    }
    EXPECT_EQ(s.db.editorRecord.Changed, 0) << "closing leaves no change pending";
}

const std::string kOld = "old\r\n";
// F7=Dial finds no dialer here: its message stays 60 ticks, and the next keys wait for it.
constexpr int64_t kDialMessageMicros = 3500000;

INSTANTIATE_TEST_SUITE_P(
    Commands, NoteCommandTest,
    ::testing::Values(
        CommandCase{"Esc without changes closes at once", kOld,
                    [](Session& s) { s.Keys({keys::Esc}); }, kOld},
        CommandCase{"Esc with changes asks and Esc in the dialog does not save", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc, keys::Esc});
                    },
                    kOld},
        CommandCase{"Esc with changes asks and Yes saves", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc, "Y"});
                    },
                    "abcold\r\n"},
        CommandCase{"the dialog takes y as Yes", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc, "y"});
                    },
                    "abcold\r\n"},
        CommandCase{"the dialog drops other keys", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc, "n", "x", " ", keys::Esc});
                    },
                    kOld},
        CommandCase{"a click inside Yes saves", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc});
                        s.Click(350, 135);
                    },
                    "abcold\r\n"},
        CommandCase{"a click in the Esc area above its button does not save", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc});
                        s.Click(390, 115);
                    },
                    kOld},
        CommandCase{"clicks on the buttons' borders and outside do nothing", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::Esc});
                        s.Click(330, 135).Click(370, 135).Click(350, 120).Click(411, 135);
                        s.Click(390, 110).Click(390, 150).Click(200, 135);
                        s.Keys({keys::Esc});
                    },
                    kOld},
        CommandCase{"F1 saves and closes", kOld,
                    [](Session& s) { s.Type("abc").Keys({keys::F(1)}); }, "abcold\r\n"},
        CommandCase{"F1 on an empty note writes an empty file", std::nullopt,
                    [](Session& s) { s.Keys({keys::F(1)}); }, ""},
        CommandCase{"F2 then Esc closes without asking and keeps the file", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(2), keys::Esc});
                    },
                    kOld},
        CommandCase{"F2 after a change still asks on Esc", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::F(2), keys::Esc, keys::Esc});
                    },
                    kOld},
        CommandCase{"F2 then F1 empties the file", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(2), keys::F(1)});
                    },
                    ""},
        CommandCase{"F3 answered Yes deletes and closes", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(3), "Y"});
                    },
                    std::nullopt},
        CommandCase{"F3 answered Yes by click", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(3)});
                        s.Click(350, 135);
                    },
                    std::nullopt},
        CommandCase{"F3 answered Yes on a note without a file closes", std::nullopt,
                    [](Session& s) {
                        s.Keys({keys::F(3), "Y"});
                    },
                    std::nullopt},
        CommandCase{"F3 answered Esc keeps the screen", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(3), keys::Esc, keys::Esc});
                    },
                    kOld},
        CommandCase{"F3 answered Esc keeps the changes asked about on Esc", kOld,
                    [](Session& s) {
                        s.Type("abc").Keys({keys::F(3), keys::Esc, keys::Esc, "Y"});
                    },
                    "abcold\r\n"},
        CommandCase{"F4, F5, F6, F7 and F8 keep the screen open", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(4), keys::F(5), keys::F(6), keys::Esc, keys::F(7)});
                        s.pc.Wait(kDialMessageMicros);
                        s.Keys({keys::F(8)});
                        s.pc.Wait(kDialMessageMicros);
                        s.Keys({keys::Esc});
                    },
                    kOld},
        CommandCase{"typing goes on after the commands that keep the screen", kOld,
                    [](Session& s) {
                        s.Keys({keys::F(4), keys::F(5), keys::F(6), keys::Esc, keys::F(7)});
                        s.pc.Wait(kDialMessageMicros);
                        s.Keys({keys::F(8)});
                        s.pc.Wait(kDialMessageMicros);
                        s.Type("ab").Keys({keys::F(1)});
                    },
                    "abold\r\n"},
        // The keys typed ahead are in the keyboard buffer together with the command.
        CommandCase{"F4 discards the keys typed ahead of it", kOld,
                    [](Session& s) {
                        s.pc.Key(keys::F(4)).Key("x").Key("y").Wait(200000);
                        s.Keys({keys::F(1)});
                    },
                    kOld},
        CommandCase{"F7 discards the keys typed ahead of it", kOld,
                    [](Session& s) {
                        s.pc.Key(keys::F(7)).Key("x").Key("y").Wait(kDialMessageMicros);
                        s.Keys({keys::F(1)});
                    },
                    kOld}),
    [](const ::testing::TestParamInfo<CommandCase>& param) {
        return testing_support::CaseName(param.param.what);
    });

// A dialog waiting for its answer, drawn as it should look.
TEST_F(NoteScreenTest, TheDialogsShowTheirMessages) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* message;
        int16_t x, spacing;
    };
    const Case kCases[] = {
        {"Esc with changes", {"D", "a", keys::Esc}, "Save Changes ?", 165, 10},
        {"F3", {"D", keys::F(3)}, "Delete This Note ?", 155, 9},
    };
    for (const Case& c : kCases) {
        Session s;
        s.pc.At(100000);
        s.Keys(c.keys);
        ASSERT_TRUE(s.Run().scriptEnded) << c.what;

        Reference ref;
        Vga& vga = ref.pc.vga();
        DrawWindow(vga, 140, 100, 431, 170, 12, 8, 4, 14, 0);
        DrawText(ref.tk, c.message, c.x, 125, 2, 12, c.spacing, 0, 0);
        DrawWindow(vga, 320, 110, 421, 160, 7, 8, 0, 9, -1);
        DrawWindow(vga, 330, 120, 370, 150, 15, 8, 7, 15, -1);
        DrawText(ref.tk, "Yes", 338, 131, 1, 15, 8, 1, 0);
        DrawWindow(vga, 371, 120, 411, 150, 12, 8, 4, 12, -1);
        DrawText(ref.tk, "Esc", 379, 131, 1, 12, 8, 0, 0);
        EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 139, 99, 437, 176), 0) << c.what;
    }
}

// In single-note mode the note is the command line's file, the name field shows the first 8
// characters of the command line, and closing the screen ends the program with the note
// screen still shown.
TEST_F(NoteScreenTest, SingleNoteModeEndsTheProgramWhenTheScreenCloses) {
    struct Case {
        const char* what;
        std::optional<std::string> before; // SINGLE.TXT before the run
        std::function<void(Session&)> script;
        std::optional<std::string> after;
        int pressed; // the command-bar button left pressed by the closing command
    };
    const Case kCases[] = {
        {"F1", std::nullopt, [](Session& s) { s.Type("abc").Keys({keys::F(1)}); }, "abc\r\n",
         kSaveButton},
        {"Esc without changes", kOld, [](Session& s) { s.Keys({keys::Esc}); }, kOld, kEscButton},
        {"Esc with changes, Yes", kOld,
         [](Session& s) {
             s.Type("abc").Keys({keys::Esc, "Y"});
         },
         "abcold\r\n", kEscButton},
        {"Esc with changes, Esc", kOld,
         [](Session& s) {
             s.Type("abc").Keys({keys::Esc, keys::Esc});
         },
         kOld, kEscButton},
        {"F3 with Yes", kOld,
         [](Session& s) {
             s.Keys({keys::F(3), "Y"});
         },
         std::nullopt, kNoButton},
        {"F2, F3 with Esc, then F1", kOld,
         [](Session& s) {
             s.Keys({keys::F(2), keys::F(3), keys::Esc, keys::F(1)});
         },
         "", kSaveButton},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove(dir / "SINGLE.TXT");
        if (c.before) {
            dir.Write("SINGLE.TXT", *c.before);
        }
        Session s;
        s.pc.At(100000);
        c.script(s);
        const Outcome outcome = s.Run({"SINGLE.TXT"});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        EXPECT_TRUE(s.pc.scriptDone()) << c.what << ": keys were left over";
        if (c.after) {
            EXPECT_EQ(dir.Read("SINGLE.TXT"), *c.after) << c.what;
            EXPECT_EQ(dir.Listing(), "SINGLE.TXT") << c.what;
        } else {
            EXPECT_EQ(dir.Listing(), "") << c.what;
        }
        EXPECT_EQ(s.pc.vga().Pixel(0, 0), 0) << c.what << ": the main screen was never drawn";
        EXPECT_EQ(BarDifferences(s.pc.vga(), c.pressed), 0)
            << c.what << ": the note screen stays shown";
    }
}

TEST_F(NoteScreenTest, SingleNoteModeShowsTheFirstEightCharactersOfTheCommandLine) {
    std::filesystem::create_directory(dir / "NOTES");
    dir.Write("NOTES/LONGNAME.TXT", "in a folder\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({keys::Esc});
    const Outcome outcome = s.Run({"notes/longname.txt"});
    ASSERT_TRUE(outcome.returned);
    Reference expected;
    DrawNameFieldReference(expected, "notes/lo", 563); // the name as given
    EXPECT_EQ(DifferingPixels(s.pc.vga(), expected.pc.vga(), 557, 6, 635, 27), 0);
    EXPECT_EQ(CellsText(s.pc.vga(), 4, 2, 11, 7, 0), "in a folder");
    EXPECT_EQ(BarDifferences(s.pc.vga(), kEscButton), 0);
}

// A paste: 5,000 keys arriving at once, far more than the 15-key BIOS buffer holds, reach the
// editor whole and in order.
TEST_F(NoteScreenTest, FiveThousandKeysAtOnceArriveInOrder) {
    const std::string kSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string keys;
    std::string expected;
    for (int line = 0; line < 125; ++line) {
        std::string text = std::to_string(1000 + line).substr(1);
        while (text.size() < (line == 124 ? 40u : 39u)) {
            text += kSymbols[(text.size() * 7 + static_cast<size_t>(line)) % kSymbols.size()];
        }
        keys += text;
        expected += text;
        if (line < 124) {
            keys += keys::Enter;
            expected += "\xFF";
        }
        expected += "\r\n";
    }
    ASSERT_EQ(keys.size(), 5000u);

    Session s;
    s.pc.At(100000).Key("D").Wait(300000);
    for (const char c : keys) {
        s.pc.Key(std::string(1, c));
    }
    s.pc.Key(keys::F(1)); // saves and closes the note
    s.pc.Wait(30000000).Key(keys::Esc);
    const Outcome outcome = s.Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(s.pc.queuedKeys(), 0u);
    EXPECT_EQ(dir.Read("JAN593.NOT"), expected);
}

TEST_F(NoteScreenTest, TheCursorCarriesOverToTheNextNote) {
    Session s;
    s.pc.At(100000);
    s.Keys({"D"}).Type("ab").Keys({keys::Enter}).Type("cd").Keys({keys::F(1)});
    s.Keys({"M"}).Type("X").Keys({keys::F(1), keys::Esc});
    const Outcome outcome = s.Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "ab\xFF\r\ncd\r\n");
    // The monthly note is typed into where the daily note's cursor was left: line 2, column 3.
    EXPECT_EQ(dir.Read("MMM5YY.NOT"), "\r\n  X\r\n");
    EXPECT_EQ(s.db.editorRecord.CursorLine, 2);
    EXPECT_EQ(s.db.editorRecord.CursorColumn, 4);
}

// F7 places F8, which comes back to the screen
// as the dial command, and F8 dials at once. With no dialer to be found the screen says so and
// goes on. Typing goes on afterwards.
TEST_F(NoteScreenTest, PrintAndDialKeysWithoutADialer) {
    struct Case {
        const char* what;
        std::string copied; // CopyText before the run
        std::string key;
        std::string copiedAfter;
    };
    const Case kCases[] = {
        {"F7 with nothing copied", "", keys::F(7), "?"},
        {"F8 with nothing copied", "", keys::F(8), "?"},
        {"F7 with a number copied", "555-1234", keys::F(7), "555-1234"},
        {"F8 with a number copied", "555-1234", keys::F(8), "555-1234"},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove(dir / "JAN593.NOT");
        Session s;
        s.db.editorState.CopyText = c.copied;
        s.pc.At(100000);
        s.Keys({"D", c.key});
        // The message stays for 60 ticks.
        s.pc.Wait(3500000);
        s.Type("x").Keys({keys::F(1)});
        const Outcome outcome = RunToEnd(s.db, {});
        ASSERT_TRUE(outcome.scriptEnded) << c.what;
        EXPECT_EQ(s.db.editorState.CopyText, c.copiedAfter) << c.what;
        EXPECT_EQ(dir.Read("JAN593.NOT"), "x\r\n") << c.what << ": typed and saved after the key";
    }
}

// The note cannot be written (here its name is taken by a folder): the failure shows, and the
// screen stays with the text and its change mark, so that the user can try again or leave.
TEST_F(NoteScreenTest, AFailedSaveKeepsTheScreenAndTheText) {
    std::filesystem::create_directory(dir / "JAN593.NOT");
    struct Case {
        const char* what;
        std::vector<std::string> keys; // after "D" and typing "hello"
    };
    const Case kCases[] = {
        {"F1", {keys::F(1)}},
        {"F1 twice", {keys::F(1), keys::F(1)}},
        {"Esc, Yes", {keys::Esc, "Y"}},
    };
    for (const Case& c : kCases) {
        Session s;
        s.pc.At(100000);
        s.Keys({"D"}).Type("hello").Keys(c.keys);
        const Outcome outcome = s.Run();
        ASSERT_TRUE(outcome.scriptEnded) << c.what << ": the note screen is still open";
        const Vga& vga = s.pc.vga();
        EXPECT_EQ(CellsText(vga, 4, 2, 5, 7, 0), "hello") << c.what;
        EXPECT_EQ(s.db.editorRecord.Changed, -1) << c.what;
        EXPECT_EQ(BarDifferences(vga), 0) << c.what << ": the buttons are up again";
        EXPECT_TRUE(std::filesystem::is_directory(dir / "JAN593.NOT")) << c.what;
        EXPECT_EQ(dir.Listing(), "JAN593.NOT") << c.what << ": nothing left behind";
    }

    // After the failure the user can still leave without saving.
    Session s;
    s.pc.At(100000);
    s.Keys({"D"}).Type("hello").Keys({keys::F(1)});
    s.pc.Wait(4000000); // the failure shows for 60 ticks
    s.Keys({keys::Esc, keys::Esc, keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(s.pc.scriptDone()) << "Esc asked about the unsaved changes";
    EXPECT_EQ(s.db.editorRecord.Changed, 0);
}

// A save or a delete that fails says why on a second line of its message window, read back
// from the screen while the window waits: the message line is drawn as before, and the
// reason, in the 8x8 set, stays inside the window's frame and below the message's cells.
TEST_F(NoteScreenTest, AFailedSaveOrDeleteShowsItsReasonOnASecondLine) {
    struct Case {
        const char* what;
        std::function<void(const Session&)> setUp;
        std::vector<std::string> args;
        std::vector<std::string> keys; // typed after the program is up
        std::string message;
        std::string reason; // as the second line shows it
        bool colourLook = true;
    };
    const std::string longFolder = "a-folder-far-too-long-for-the-message-window";
    const Case kCases[] = {
        {.what = "a save where a folder holds the name",
         .setUp = [&](const Session&) { std::filesystem::create_directory(dir / "JAN593.NOT"); },
         .args = {},
         .keys = {"D", "x", keys::F(1)},
         .message = "Cannot Save JAN593.NOT !!",
         .reason = "it is a folder"},
        {.what = "a delete of a read-only note",
         .setUp =
             [&](const Session&) {
                 dir.Write("JAN593.NOT", "keep\r\n");
                 chmod((dir / "JAN593.NOT").c_str(), 0444);
             },
         .args = {},
         .keys = {"D", keys::F(3), "Y"},
         .message = "Cannot Delete JAN593.NOT !!",
         .reason = "the file is read-only"},
        {.what = "a delete that the trash refuses",
         .setUp =
             [&](const Session& s) {
                 dir.Write("JAN593.NOT", "keep\r\n");
                 testing::WriteBytes(s.trashData / "Trash", "a file where the trash should be");
             },
         .args = {},
         .keys = {"D", keys::F(3), "Y"},
         .message = "Cannot Delete JAN593.NOT !!",
         .reason = "the trash refused it: Not a directory"},
        {.what = "a save into a missing folder, the long reason cut to fit",
         .setUp = [](const Session&) {},
         .args = {longFolder + "/note.txt"},
         .keys = {"x", keys::F(1)},
         .message = "Cannot Save ...sage-window/note.txt !!",
         .reason = "the folder a-folder-far-too-long-for-the-mess..."},
        {.what = "the plain look",
         .setUp =
             [&](const Session&) {
                 dir.Write("COLORMOD.DAT", "0\r\n");
                 dir.Write("JAN593.NOT", "keep\r\n");
                 chmod((dir / "JAN593.NOT").c_str(), 0444);
             },
         .args = {},
         .keys = {"D", keys::F(3), "Y"},
         .message = "Cannot Delete JAN593.NOT !!",
         .reason = "the file is read-only",
         .colourLook = false},
    };
    for (const Case& c : kCases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            std::filesystem::remove_all(entry.path());
        }
        Session s;
        c.setUp(s);
        s.pc.At(100000);
        s.Keys(c.keys);
        Vga shown;
        s.pc.Do([&] { shown = s.pc.vga(); }).Wait(100000);
        ASSERT_TRUE(s.Run(c.args).scriptEnded) << c.what << ": the screen stays";

        // The reason's ink: white over a black shadow, or black in the plain look.
        EXPECT_EQ(testing_support::RomTextAt(shown, 141, 142, 48, c.colourLook ? 15 : 0), c.reason)
            << c.what;
        Reference ref;
        ref.tk.colourMode = c.colourLook ? "1" : "0";
        DrawWindow(ref.pc.vga(), 100, 80, 540, 160, 12, 8, 4, 14, 0);
        DrawText(ref.tk, c.message, 141, 113, 2, 12, 10, 0, 0);
        // Pixels unlike the window with its message alone (its outline, face and shadow;
        // the dialog of a delete shows below it), off the reason's band and on it.
        int outside = 0;
        int inside = 0;
        for (int y = 79; y <= 166; ++y) {
            for (int x = 99; x <= 546; ++x) {
                const bool window =
                    (x <= 541 && y <= 161) || (x >= 541 && y >= 86) || (x >= 106 && y >= 161);
                if (window && shown.Pixel(x, y) != ref.pc.vga().Pixel(x, y)) {
                    const bool band = x >= 107 && x <= 532 && y >= 139 && y <= 152;
                    (band ? inside : outside) += 1;
                }
            }
        }
        EXPECT_EQ(outside, 0) << c.what << ": the message as before, the reason within the frame";
        EXPECT_GT(inside, 0) << c.what;
    }
}

TEST(NoteSaveFailure, LongReasonsAreCutToFitTheLine) {
    struct Case {
        std::string reason;
        std::string shown;
    };
    const std::string fits48 = "the file system said no to this note's new text.";
    const Case kCases[] = {
        {"", ""},
        {"No space left on device", "No space left on device"},
        {fits48, fits48},
        {fits48 + "!", "the file system said no to this note's new..."},
        {"it can only be written in place, and this file system cannot promise that writing it "
         "in place never runs out of space",
         "it can only be written in place, and this..."},
        {std::string(60, 'x'), std::string(45, 'x') + "..."},
        {"the folder /HOME/USER/A-VERY-LONG-FOLDER-NAME-INDEED is missing",
         "the folder /HOME/USER/A-VERY-LONG-FOLDER-NAME..."},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ReasonLineText(c.reason), c.shown) << c.reason;
        EXPECT_LE(ReasonLineText(c.reason).size(), 48u) << c.reason;
    }
}

TEST(NoteSaveFailure, TheMessageNamesTheNoteAndStaysSixtyTicks) {
    struct Case {
        std::string name;
        std::string text;
    };
    const Case kCases[] = {
        {"JAN593.NOT", "Cannot Save JAN593.NOT !!"},
        {"ABCDEFGHIJKLMNOPQRSTUVW", "Cannot Save ABCDEFGHIJKLMNOPQRSTUVW !!"}, // just fits
        {"NOTES/PROJECTS/1993/DECEMBER.TXT", "Cannot Save ...TS/1993/DECEMBER.TXT !!"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SaveFailureText(c.name), c.text) << c.name;
        EXPECT_LE(SaveFailureText(c.name).size(), 38u) << c.name;
    }

    ScratchDirectory dir(true);
    HeadlessMachine pc(kJan5th1993);
    Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(db.tk, 1);
    const uint32_t ticksBefore = pc.TickCount();
    ShowSaveFailure(db, "JAN593.NOT");
    const uint32_t ticks = pc.TickCount() - ticksBefore;
    EXPECT_GE(ticks, 59u);
    EXPECT_LE(ticks, 61u);

    Reference ref;
    DrawWindow(ref.pc.vga(), 100, 80, 540, 160, 12, 8, 4, 14, 0);
    DrawText(ref.tk, "Cannot Save JAN593.NOT !!", 141, 113, 2, 12, 10, 0, 0);
    EXPECT_EQ(DifferingPixels(pc.vga(), ref.pc.vga(), 99, 79, 547, 167), 0);
    EXPECT_EQ(pc.vga().Pixel(106, 120), 14); // the frame line
}

} // namespace
} // namespace qb
