// The calendar program run whole on the headless machine, with a virtual date and scripted
// keys and mouse: start-up and its two modes, the commands of the main loop by key and by
// click, a held button's pace, the date limits, and Esc.
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "main_loop.h"
#include "main_screen.h"
#include "startup.h"
#include "support.h"

#include <gtest/gtest.h>

#include <optional>

namespace qb {
namespace {

using testing::ScratchDirectory;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

// How a run ended.
using testing_support::Outcome;
using testing_support::RunToEnd;

// One program run in a scratch working directory.
class DatebookRun : public ::testing::Test {
protected:
    explicit DatebookRun(LocalTime start = kJan5th1993)
        : pc(start), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        pc.idleLimitMicros = 2000000;
    }

    Outcome Run(const std::vector<std::string>& args = {}) { return RunToEnd(db, args); }

    // Starts the script after the program is up.
    HeadlessMachine& Script() { return pc.At(100000); }

    ScratchDirectory dir{true};
    HeadlessMachine pc;
    Datebook db;
};

TEST_F(DatebookRun, StartsOnTodayAndEscEndsTheProgram) {
    Script().Key(keys::Esc);
    const Outcome outcome = Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(outcome.returned);
    EXPECT_EQ(db.singleNote, 0);
    EXPECT_EQ(db.selected, (Date{1, 5, 1993}));
    EXPECT_EQ(db.tk.colourMode, "1");
    EXPECT_EQ(db.fontNumber, 1);
    EXPECT_EQ(pc.vga().Pixel(2, 2), 1);     // the main screen is up
    EXPECT_EQ(pc.vga().Pixel(500, 307), 8); // and Esc shows pressed
}

TEST_F(DatebookRun, EscByClick) {
    Script().Click(500, 330);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(pc.vga().Pixel(500, 307), 8);
}

TEST_F(DatebookRun, ACommandTailOfBlanksStartsTheCalendar) {
    Script().Key(keys::Esc);
    const Outcome outcome = Run({"   "});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(db.singleNote, 0);
    EXPECT_EQ(db.commandLine, "");
    EXPECT_EQ(db.selected, (Date{1, 5, 1993}));
    EXPECT_EQ(pc.vga().Pixel(2, 2), 1);
}

TEST_F(DatebookRun, AFileNameTakesSingleNoteMode) {
    Script().Key(keys::Esc); // closes the note screen, which ends the program
    const Outcome outcome = Run({"   jan593.not"});
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(db.singleNote, 1);
    EXPECT_EQ(pc.commandTail, "    jan593.not");
    EXPECT_EQ(db.commandLine, "   jan593.not"); // the name as given
    EXPECT_EQ(db.selected, (Date{0, 0, 0}));
    EXPECT_EQ(db.keyText, "D");
    // Whatever the command, the note is the command line's file.
    for (const char* key : {"D", "M", "Y"}) {
        EXPECT_EQ(NoteFileForCommand(db, key), "   jan593.not") << key;
    }
    // The main screen was never drawn: it fills from (0, 0), the note screen from (1, 1).
    EXPECT_EQ(pc.vga().Pixel(0, 0), 0);
    EXPECT_EQ(pc.vga().Pixel(500, 330), 0);
}

TEST(DatebookStartUp, CommandLineTexts) {
    struct Case {
        std::vector<std::string> args;
        const char* tail;
        const char* text;
    };
    const Case kCases[] = {
        {{}, "", ""},
        {{"   "}, "    ", ""},
        // The name as given: leading and trailing blanks, case and backslashes stay.
        {{"   jan593.not"}, "    jan593.not", "   jan593.not"},
        {{"notes/a.txt", "b "}, " notes/a.txt b ", "notes/a.txt b "},
        {{"notes\\a.TXT"}, " notes\\a.TXT", "notes\\a.TXT"},
        {{"\x82t\xE9.txt"}, " \x82t\xE9.txt", "\x82t\xE9.txt"},
    };
    for (const Case& c : kCases) {
        const std::string tail = CommandTailOf(c.args);
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(CommandLineText(tail), c.text) << '"' << c.tail << '"';
    }
}

TEST_F(DatebookRun, SettingsFiles) {
    dir.Write("COLORMOD.DAT", "\"0\",extra\r\n");
    dir.Write("FONTTYPE.DAT", "  2\r\n");
    Script().Key(keys::Esc);
    Run();
    EXPECT_EQ(db.tk.colourMode, "0");
    EXPECT_EQ(db.fontNumber, 2);
}

TEST_F(DatebookRun, AnEmptySettingsFileEndsTheProgram) {
    dir.Write("FONTTYPE.DAT", "");
    EXPECT_THROW(Run(), FatalError);
}

TEST_F(DatebookRun, NoteCommandsOpenTheSelectedDaysNotes) {
    StartUp(db, "");
    struct Case {
        const char* key;
        const char* name;
    };
    static const Case kCases[] = {{"D", "JAN593.NOT"}, {"M", "MMM5YY.NOT"}, {"Y", "JAN5YY.NOT"}};
    for (const Case& c : kCases) {
        EXPECT_EQ(NoteFileForCommand(db, c.key), c.name) << c.key;
    }
}

// The wait of one pass, on a drawn main screen: what command a script gives.
class WaitTest : public DatebookRun {
protected:
    WaitTest() {
        StartUp(db, "");
        DrawMainScreen(db);
        DrawMonthGrid(db, db.selected.month, db.selected.day, db.selected.year);
        MouseShow(db.tk);
    }
    std::string Wait() {
        db.keyText.clear();
        WaitForCommand(db);
        return db.keyText;
    }
};

TEST_F(WaitTest, KeysAreUpperCasedInEveryByte) {
    struct Case {
        std::string key;
        std::string command;
    };
    const Case kCases[] = {
        {"d", "D"},
        {"m", "M"},
        {"y", "Y"},
        {"p", "P"},
        {"e", "E"},
        {"+", "+"},
        {keys::AltF(1), keys::Up},    // Alt+F1 reads as Up
        {keys::AltF(4), keys::Left},  // Alt+F4 as Left
        {keys::AltF(6), keys::Right}, // Alt+F6 as Right
        {keys::AltF(9), keys::Down},  // Alt+F9 as Down
        {keys::F(1), keys::F(1)},     // F1 stays itself
    };
    for (const Case& c : kCases) {
        pc.Wait(10000).Key(c.key);
        EXPECT_EQ(Wait(), c.command) << ::testing::PrintToString(c.key);
    }
}

TEST_F(WaitTest, ClicksCountOnlyStrictlyInsideWithTheLeftButtonAlone) {
    // Day 20 of January 1993: row 3, column 4.
    const int cx = 45 + 54 * 3;
    const int cy = 140 + 35 * 3;
    struct Case {
        const char* what;
        int x, y;
        int buttons; // bit 0 left, bit 1 right
        std::string command;
        int16_t selectedDay;
    };
    const Case kCases[] = {
        {"inside Next Month", 500, 180, 1, keys::Right, 5},
        {"inside Prev Year", 444, 101, 1, "-", 5},
        {"inside Esc", 579, 347, 1, keys::Esc, 5},
        {"inside Print", 500, 250, 1, "P", 5},
        {"inside Erase", 500, 290, 1, "E", 5},
        {"the day number", cx + 40, cy + 15, 1, " ", 20},
        {"the D indicator", cx + 10, cy + 10, 1, "D", 20},
        {"the M indicator", cx + 8, cy + 25, 1, "M", 20},
        {"the Y indicator", cx + 24, cy + 25, 1, "Y", 20},
        {"the cell's own edge", cx, cy + 15, 1, "", 5},
        {"a button's border", 500, 169, 1, "", 5},
        {"a button's left edge", 443, 180, 1, "", 5},
        {"between grid and buttons", 430, 180, 1, "", 5},
        {"a blank cell", 45 + 20, 140 + 15, 1, "", 5}, // Sunday before the 1st
        {"the right button", 500, 180, 2, "", 5},
        {"both buttons", 500, 180, 3, "", 5},
    };
    for (const Case& c : kCases) {
        db.selected.day = 5;
        pc.Wait(10000).MouseMove(c.x, c.y);
        if (c.buttons & 1) {
            pc.MouseButton(0, true);
        }
        if (c.buttons & 2) {
            pc.MouseButton(1, true);
        }
        pc.Wait(50000).MouseButton(0, false).MouseButton(1, false).Wait(10000).Key("#");
        const std::string command = Wait();
        EXPECT_EQ(command, c.command.empty() ? "#" : c.command) << c.what;
        EXPECT_EQ(db.selected.day, c.selectedDay) << c.what;
        if (command != "#") {
            Wait(); // the "#" placed after the click
        }
    }
}

// Whole runs: a script of commands, then Esc; the date the program ends on.
struct NavigationCase {
    const char* what;
    Date start;
    std::vector<std::string> keys;
    Date end;
};

class NavigationTest : public DatebookRun, public ::testing::WithParamInterface<NavigationCase> {
protected:
    NavigationTest()
        : DatebookRun(LocalTime{GetParam().start.year, GetParam().start.month, GetParam().start.day,
                                10, 0, 0, 0}) {}
};

TEST_P(NavigationTest, EndsOnTheExpectedDate) {
    const NavigationCase& c = GetParam();
    HeadlessMachine& script = Script();
    for (const std::string& key : c.keys) {
        script.Key(key).Wait(100000);
    }
    script.Key(keys::Esc);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.exitStatus, 0) << c.what;
    EXPECT_EQ(db.selected, c.end) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NavigationTest,
    ::testing::Values(
        NavigationCase{"Prev Year", {1, 5, 1993}, {"-"}, {1, 5, 1992}},
        NavigationCase{"Next Year", {1, 5, 1993}, {"+"}, {1, 5, 1994}},
        NavigationCase{"Prev Month", {1, 5, 1993}, {keys::Left}, {12, 5, 1992}},
        NavigationCase{"Next Month", {1, 5, 1993}, {keys::Right}, {2, 5, 1993}},
        NavigationCase{"Prev Day", {1, 5, 1993}, {keys::Up}, {1, 4, 1993}},
        NavigationCase{"Next Day", {1, 5, 1993}, {keys::Down}, {1, 6, 1993}},
        NavigationCase{"Alt+F1 as Up", {1, 5, 1993}, {keys::AltF(1)}, {1, 4, 1993}},
        NavigationCase{"Alt+F4 as Left", {1, 5, 1993}, {keys::AltF(4)}, {12, 5, 1992}},
        NavigationCase{"Alt+F6 as Right", {1, 5, 1993}, {keys::AltF(6)}, {2, 5, 1993}},
        NavigationCase{"Alt+F9 as Down", {1, 5, 1993}, {keys::AltF(9)}, {1, 6, 1993}},
        NavigationCase{"31 January, Next Month", {1, 31, 1993}, {keys::Right}, {2, 28, 1993}},
        NavigationCase{"31 January 1996, Next Month", {1, 31, 1996}, {keys::Right}, {2, 29, 1996}},
        // "d" opens the day's note, which Esc closes again.
        NavigationCase{"keys without meaning and a note opened",
                       {1, 5, 1993},
                       {"x", "q", " ", "P", "e", "d", keys::Esc},
                       {1, 5, 1993}},
        NavigationCase{"a week of days",
                       {12, 28, 1993},
                       {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down},
                       {1, 2, 1994}}),
    [](const ::testing::TestParamInfo<NavigationCase>& param) {
        return testing_support::CaseName(param.param.what);
    });

// The date limits: from a start date far from the host's (the virtual date is DOS's, the
// selected date starts there), steps that bring the calendar to its limits.
TEST_F(DatebookRun, PrevMonthInJanuary1900AndNextMonthInDecember2100ChangeNothing) {
    Script().Key(keys::Esc);
    Run();
    ASSERT_EQ(db.selected, (Date{1, 5, 1993}));

    struct Case {
        Date start;
        std::string key;
        Date end;
    };
    const Case kCases[] = {
        {{1, 15, 1900}, keys::Left, {1, 15, 1900}},
        {{12, 15, 2100}, keys::Right, {12, 15, 2100}},
        {{1, 15, 1900}, "-", {1, 15, 1899}}, // Prev Year and Prev Day go below 1900
        {{1, 1, 1900}, keys::Up, {12, 31, 1899}},
    };
    for (const Case& c : kCases) {
        db.selected = c.start;
        pc.Wait(100000).Key(c.key).Wait(100000).Key(keys::Esc);
        try {
            MainLoop(db);
        } catch (const ProgramExit&) {
        }
        EXPECT_EQ(db.selected, c.end)
            << ::testing::PrintToString(c.start) << " " << ::testing::PrintToString(c.key);
    }
}

TEST_F(DatebookRun, PrevAndNextMonthByClickAtTheLimits) {
    StartUp(db, "");
    DrawMainScreen(db);
    db.selected = Date{1, 15, 1900};
    pc.At(100000).Click(500, 157).Wait(100000).Key(keys::Esc);
    EXPECT_THROW(MainLoop(db), ProgramExit);
    EXPECT_EQ(db.selected, (Date{1, 15, 1900}));
    db.selected = Date{12, 15, 2100};
    pc.Wait(100000).Click(500, 180).Wait(100000).Key(keys::Esc);
    EXPECT_THROW(MainLoop(db), ProgramExit);
    EXPECT_EQ(db.selected, (Date{12, 15, 2100}));
}

TEST_F(DatebookRun, KeysThatPileUpDuringAPassAreDiscarded) {
    Script().Key(keys::Right).Key(keys::Right).Key(keys::Right).Wait(100000).Key(keys::Esc);
    Run();
    EXPECT_EQ(db.selected, (Date{2, 5, 1993}));
}

TEST_F(DatebookRun, ClickingADaySelectsItAndItsIndicatorOpensItsNote) {
    // Day 20 of January 1993: row 3, column 4.
    const int cx = 45 + 54 * 3;
    const int cy = 140 + 35 * 3;
    Script().Click(cx + 40, cy + 15).Wait(300000);
    pc.Key(keys::Esc);
    Run();
    EXPECT_EQ(db.selected, (Date{1, 20, 1993}));
    EXPECT_EQ(pc.vga().Pixel(cx + 33, cy + 5), 4); // the grid highlights the day
}

// Waiting on the main screen: the clock's change once a second is all that wakes the program.
TEST_F(DatebookRun, AnIdleMinuteWakesAboutOnceASecond) {
    pc.At(60000000).Key("\x1B");
    const Outcome outcome = Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    const WaitCounters& waits = pc.waitCounters();
    EXPECT_LE(waits.rests, 90u);
    EXPECT_GE(waits.rests, 60u) << "the clock must still be shown every second";
    EXPECT_EQ(db.lastShownTime, "10:01:00");
    // Only a few reads per wake-up: the program does not spin between its rests.
    EXPECT_LE(waits.servicePoints, 12 * waits.rests);
}

// A hidden window rests: the clock wakes it once a minute at most (the date may change), and
// shown again it shows the time of that moment in its next frame.
TEST_F(DatebookRun, AHiddenWindowWakesOnlyForTheDate) {
    constexpr int64_t kHideAt = 2500000;
    constexpr int64_t kShowAt = 150500000; // 10:02:30.5
    uint64_t restsWhenHidden = 0;
    uint64_t restsWhenShown = 0;
    std::string shownAfter;
    pc.onFrame = [&](const Vga&) {
        if (pc.nowMicros() >= kShowAt && shownAfter.empty())
            shownAfter = db.lastShownTime;
    };
    pc.At(kHideAt).Hide().Do([&] { restsWhenHidden = pc.waitCounters().rests; });
    pc.At(kShowAt - 1).Do([&] { restsWhenShown = pc.waitCounters().rests; });
    pc.At(kShowAt).Show().Wait(3000000).Key("\x1B");
    const Outcome outcome = Run();
    ASSERT_EQ(outcome.exitStatus, 0);
    // 148 s hidden: the minutes 10:01 and 10:02 begin, and scripted events end two rests.
    EXPECT_LE(restsWhenShown - restsWhenHidden, 5u);
    EXPECT_GE(restsWhenShown - restsWhenHidden, 2u) << "the date's change must still wake it";
    EXPECT_EQ(shownAfter, "10:02:30");
    // Shown, the clock ticks every second again.
    EXPECT_EQ(db.lastShownTime, "10:02:33");
}

// A touchpad tap: press and release arrive together, between two reads of the mouse.
TEST_F(DatebookRun, ATapBetweenTwoReadsSelectsADay) {
    // Day 20 of January 1993: row 3, column 4; its day number.
    const int cx = 45 + 54 * 3;
    const int cy = 140 + 35 * 3;
    Script().MouseMove(cx + 40, cy + 15).MouseButton(0, true).MouseButton(0, false);
    pc.Wait(300000).Key("\x1B");
    Run();
    EXPECT_EQ(db.selected, (Date{1, 20, 1993}));
    EXPECT_EQ(pc.vga().Pixel(cx + 33, cy + 5), 4); // the grid highlights the day
}

// The pressed look of a button is presented in a frame of its own before the command goes on.
TEST_F(DatebookRun, APressedButtonIsShownInAFrame) {
    struct Case {
        const char* what;
        std::string key;
        int x, y; // a pixel of the button's top edge: 8 while pressed
    };
    const Case kCases[] = {
        {"Next Year", "+", 500, 123},
        {"Prev Month", keys::Left, 500, 146},
        {"Esc", "\x1B", 500, 307},
    };
    for (const Case& c : kCases) {
        HeadlessMachine machine(kJan5th1993);
        machine.idleLimitMicros = 2000000;
        Datebook program(machine, QUILLBOOK_TEST_DATA_DIR);
        int pressedFrames = 0;
        machine.onFrame = [&](const Vga& vga) { pressedFrames += vga.Pixel(c.x, c.y) == 8; };
        machine.At(100000).Key(c.key).Wait(300000).Key("\x1B");
        RunToEnd(program, {});
        EXPECT_GE(pressedFrames, 1) << c.what;
        EXPECT_EQ(machine.vga().Pixel(c.x, c.y) == 8, c.key == "\x1B") << c.what << " at the end";
    }
}

// A button held down over nothing waits for its release as cheaply as an idle screen.
TEST_F(DatebookRun, AButtonHeldDownCostsNoMoreThanWaiting) {
    pc.At(1000000).MouseMove(430, 180).MouseButton(0, true);
    pc.Wait(20000000).MouseButton(0, false).Wait(1000000).Key("\x1B");
    Run();
    const WaitCounters& waits = pc.waitCounters();
    EXPECT_LE(waits.rests, 35u) << "22 seconds, held for 20";
    EXPECT_LE(waits.servicePoints, 12 * waits.rests);
}

// A held left button on Next Month steps like a held key: once at the press, again after
// half a second, then ten times a second, until it is let go.
TEST_F(DatebookRun, AHeldClickStepsAtAHumanPace) {
    struct Case {
        int64_t holdMicros;
        int steps;
    };
    static const Case kCases[] = {
        {100000, 1}, {450000, 1}, {550000, 2}, {650000, 3}, {1050000, 7}, {2050000, 17},
    };
    StartUp(db, "");
    DrawMainScreen(db);
    for (const Case& c : kCases) {
        db.selected = Date{1, 5, 1993};
        pc.Wait(200000).Click(500, 180, c.holdMicros).Wait(200000).Key(keys::Esc);
        EXPECT_THROW(MainLoop(db), ProgramExit);
        const int steps = (db.selected.year - 1993) * 12 + db.selected.month - 1;
        EXPECT_EQ(steps, c.steps) << "held " << c.holdMicros << " us";
    }
}

// Another screen (here the erase screen's command, E) may be left with the button still
// down; on the main screen such a button counts again only after it is let go.
TEST_F(DatebookRun, AButtonHeldThroughAnotherScreenNeedsAFreshPress) {
    struct Case {
        const char* what;
        const char* keyWhileHeld;
        int steps;
        bool menu; // the key opened the print menu, which Esc then closes
    };
    static const Case kCases[] = {
        {"held alone", "#", 7, false},   // a key without meaning leaves the repeat going
        {"E while held", "E", 1, false}, // no notes: the erase screen returns at once
        {"P while held", "P", 1, true},
    };
    StartUp(db, "");
    DrawMainScreen(db);
    for (const Case& c : kCases) {
        db.selected = Date{1, 5, 1993};
        pc.Wait(200000).MouseMove(500, 180).MouseButton(0, true);
        pc.Wait(200000).Key(c.keyWhileHeld).Wait(850000).MouseButton(0, false);
        if (c.menu) {
            pc.Wait(200000).Key(keys::Esc);
        }
        pc.Wait(200000).Key(keys::Esc);
        EXPECT_THROW(MainLoop(db), ProgramExit);
        const int steps = (db.selected.year - 1993) * 12 + db.selected.month - 1;
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

} // namespace
} // namespace qb
