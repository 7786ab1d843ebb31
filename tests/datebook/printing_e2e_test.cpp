// Printing run whole on the headless machine with a virtual date: the print menu's four prints
// by key and by click, their confirmation and Esc, and the note screen's Print All and Print
// Buffer; what reaches LPT1 (LPT1.TXT in the working folder) is compared byte for byte with
// the printout written out. Also the windows as they are drawn, a printer that is not ready
// and then put right, and printing through a real spooler (a private cupsd).
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "main_screen.h"
#include "platform/printer/private_cups.h"
#include "print_menu.h"
#include "printing.h"
#include "scratch_directory.h"
#include "startup.h"
#include "support.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

// The virtual clock's start for a run, which the date prints also take as the selected day. The
// days are picked for their ranges: a week from the 28th runs past the end of January, and the
// 15th leaves days of the month both before and after it.
constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};
constexpr LocalTime kJan15th1993{1993, 1, 15, 10, 0, 0, 0};
constexpr LocalTime kJan28th1993{1993, 1, 28, 10, 0, 0, 0};
constexpr LocalTime kMar15th1993{1993, 3, 15, 10, 0, 0, 0};

// A space and a backspace, sent to the printer as its ready test. It stands in the file even when
// the job is then cancelled or finds no notes, so an expected text of just these two bytes means
// "tested, nothing printed", while no file at all means the printer was left alone.
const std::string kReadyTest = " \b";
const std::string kRule = std::string(75, '-') + "\r\n";
const std::string kTrailer = "quillbook OPAL v5.0.0   Calendar/Notepad Print Utility\r\n";
// What a range print puts between two pages, in the middle of a note if the count falls there: a
// separator closes the page, empty lines cross the perforation, and another separator opens the
// next page.
const std::string kGap = kRule + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kRule;

// A printed note block: three empty lines, the date line, the note's lines between two
// separators, the trailer.
std::string Block(const std::string& date, const std::string& lines) {
    // Counts as seven lines plus the note's own: three empty, the date, two separators and the
    // trailer. The page-gap case relies on this sum. The ready test is left out because it is sent
    // once per job, not once per block.
    return "\r\n\r\n\r\nNote Posted For: " + date + "\r\n" + kRule + lines + kRule + kTrailer;
}

// The header, lines and closing of a Print All of the note JAN593.NOT.
std::string PrintedAll(const std::string& lines, const std::string& posted = "Note Posted: "
                                                                             "JAN593.NOT") {
    // Differs from Block in three ways: the ready test is included, the header names the file
    // instead of a date, and one more CR LF follows the trailer. An empty `posted` still leaves
    // its line break, which is what single-note mode prints.
    return kReadyTest + "\r\n\r\n\r\n" + posted + "\r\n" + kRule + lines + kRule + kTrailer +
           "\r\n";
}

// `count` lines "L1" ... with CR LF.
std::string NumberedLines(int from, int to) {
    // Both ends are included, so 1 to 19 and 20 to 30 together give the thirty lines of a note cut
    // by a page gap. The text doubles as note content and as expected printout, since lines are
    // printed unchanged.
    std::string lines;
    for (int i = from; i <= to; ++i) {
        lines += "L" + std::to_string(i) + "\r\n";
    }
    return lines;
}

// One run of the calendar in a scratch working folder, with a trash of its own.
struct Session {
    explicit Session(LocalTime today, MachineSettings settings = HeadlessSettings())
        : pc(today, std::move(settings)), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        // Times are virtual microseconds: the script's first event is set at a tenth of a second,
        // and the waits added by the helpers below move later events on from there.
        pc.idleLimitMicros = 2000000;
        pc.At(100000);
    }
    // Keys spaced so that each is taken by the screen it is meant for.
    Session& Keys(const std::vector<std::string>& keys) {
        // The 200000 microseconds after every key let the program redraw and start waiting again.
        // Without the pause a key meant for the next window could be read, and dropped, by a print
        // that polls the keyboard.
        for (const std::string& key : keys) {
            pc.Key(key).Wait(200000);
        }
        return *this;
    }
    // Keys that arrive together, waiting in the buffer for whoever reads next.
    Session& Together(const std::vector<std::string>& keys) {
        // With no pause between them, the first key starts a print and the rest are already
        // buffered when it polls for Esc. That makes it certain which day or line each key meets.
        for (const std::string& key : keys) {
            pc.Key(key);
        }
        pc.Wait(200000);
        return *this;
    }
    Session& Type(const std::string& text) {
        pc.Type(text).Wait(200000);
        return *this;
    }
    Session& Click(int x, int y) {
        pc.Click(x, y).Wait(200000);
        return *this;
    }
    // The helpers above just queue input; the program itself starts here, so a script has to be
    // complete before this call.
    Outcome Run(const std::vector<std::string>& args = {}) { return RunToEnd(db, args); }

    // Members are built in this order and destroyed in reverse. The environment variable must
    // point at the scratch folder before the Datebook exists, and the Datebook is built on `pc`,
    // so it has to come after it and go before it.
    ScratchDirectory trashData;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trashData.path()};
    HeadlessMachine pc;
    Datebook db;
};

// Holds the folder the program works in and reads back what was printed there. The tables of cases
// share one fixture object, so each loop empties the folder itself between cases.
class PrintingRun : public ::testing::Test {
protected:
    std::optional<std::string> Printed() const {
        // A missing file and an empty one are kept apart: nullopt says that nothing was sent to
        // the printer, not even the ready test.
        if (!dir.Exists("LPT1.TXT")) {
            return std::nullopt;
        }
        return dir.Read("LPT1.TXT");
    }
    // Empties the working folder for the next case.
    void Clear() const {
        // A leftover LPT1.TXT would make a later case that expects no printout fail, and leftover
        // notes would turn up in a later range.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
    }
    ScratchDirectory dir{true};
};

struct MenuCase {
    const char* what;
    // Also the selected date, which must be unchanged after the print.
    LocalTime today;
    std::vector<std::pair<const char*, std::string>> notes;
    std::function<void(Session&)> script; // after start-up; Esc ends the program afterwards
    std::optional<std::string> printed;   // LPT1.TXT afterwards, none when never written
};

const std::string kDentist = "Dentist 10:00\r\nCall Bob\r\n";

TEST_F(PrintingRun, PrintMenuPrintsWhatEachOptionSays) {
    const MenuCase kCases[] = {
        {"A prints the selected date's note",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "not this one\r\n"}},
         [](Session& s) {
             // The single-date print asks for no confirmation, so no Enter follows, unlike the
             // three range prints.
             s.Keys({"P", "A"});
         },
         kReadyTest + Block("JAN 5, 93", kDentist)},
        {"a in lower case does the same",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             s.Keys({"p", "a"});
         },
         kReadyTest + Block("JAN 5, 93", kDentist)},
        {"A without a note prints nothing and does not test the printer",
         kJan5th1993,
         {{"JAN693.NOT", "x\r\n"}},
         [](Session& s) {
             // The note is looked up before the printer is tested, hence no file. The range prints
             // work the other way round and send the test first.
             s.Keys({"P", "A"});
         },
         std::nullopt},
        {"B prints the week from 28 January and nothing of February",
         kJan28th1993,
         {{"JAN2793.NOT", "before\r\n"},
          {"JAN2893.NOT", "first\r\n"},
          {"JAN3193.NOT", "last\r\n"},
          {"FEB193.NOT", "next month\r\n"},
          {"FEB393.NOT", "next month\r\n"}},
         [](Session& s) {
             // The week is counted as days 28 to 34 of January with no carry into the next month.
             // Days 32 to 34 have no notes, so FEB193 and FEB393 stay out although they lie within
             // seven days.
             s.Keys({"P", "B", keys::Enter});
         },
         kReadyTest + Block("JAN 28, 93", "first\r\n") + Block("JAN 31, 93", "last\r\n")},
        {"C prints the month from the 15th",
         kJan15th1993,
         {{"JAN1493.NOT", "before\r\n"},
          {"JAN1593.NOT", "fifteenth\r\n"},
          {"JAN2093.NOT", "twentieth\r\n"},
          {"JAN3193.NOT", "last\r\n"},
          {"FEB1593.NOT", "next month\r\n"},
          {"JAN1594.NOT", "next year\r\n"}},
         [](Session& s) {
             // From the selected day to the end of its month: the 14th is too early, and the same
             // day in another month or year does not match.
             s.Keys({"P", "C", keys::Enter});
         },
         kReadyTest + Block("JAN 15, 93", "fifteenth\r\n") + Block("JAN 20, 93", "twentieth\r\n") +
             Block("JAN 31, 93", "last\r\n")},
        {"D prints the year from 1 March, before the selected 15th too",
         kMar15th1993,
         {{"FEB2893.NOT", "before\r\n"},
          {"MAR193.NOT", "first\r\n"},
          {"MAR1493.NOT", "fourteenth\r\n"},
          {"MAR1593.NOT", "fifteenth\r\n"},
          {"DEC3193.NOT", "last\r\n"},
          {"JAN194.NOT", "next year\r\n"},
          {"MMM5YY.NOT", "monthly\r\n"}},
         [](Session& s) {
             // The start is the first of the selected month, not the selected day, and the end is
             // 31 December. The monthly note MMM5YY is left out although its day falls inside the
             // range.
             s.Keys({"P", "D", keys::Enter});
         },
         kReadyTest + Block("MAR 1, 93", "first\r\n") + Block("MAR 14, 93", "fourteenth\r\n") +
             Block("MAR 15, 93", "fifteenth\r\n") + Block("DEC 31, 93", "last\r\n")},
        {"the line counter runs through the whole range",
         kJan15th1993,
         {{"JAN1593.NOT", NumberedLines(1, 30)}, {"JAN1693.NOT", NumberedLines(1, 30)}},
         [](Session& s) {
             // The second block adds five lines before its text, three empty, the date and a
             // separator, so 37 + 5 + 19 = 61. Were the counter reset for each note, neither block
             // would reach a gap.
             s.Keys({"P", "C", keys::Enter});
         },
         // 37 counted lines in the first block: the 61st is the 19th line of the second note.
         kReadyTest + Block("JAN 15, 93", NumberedLines(1, 30)) + "\r\n\r\n\r\n" +
             "Note Posted For: JAN 16, 93\r\n" + kRule + NumberedLines(1, 19) + kGap +
             NumberedLines(20, 30) + kRule + kTrailer},
        {"a range without notes prints nothing but the ready test",
         kJan5th1993,
         {{"FEB593.NOT", "x\r\n"}},
         [](Session& s) {
             s.Keys({"P", "B", keys::Enter});
         },
         kReadyTest},
        {"Esc in the confirmation",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             // The ready test is in the file although the job was refused: it is sent before the
             // confirmation opens.
             s.Keys({"P", "C", keys::Esc});
         },
         kReadyTest},
        {"only Enter and Esc act in the confirmation",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             s.Keys({"P", "C", "A", "y", " ", keys::Down, keys::Enter});
         },
         kReadyTest + Block("JAN 5, 93", kDentist)},
        {"Esc before the first day ends the job",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             // Enter confirms, and the Esc already buffered is read before day 5 is printed, so
             // not even the date line appears.
             s.Keys({"P", "C"}).Together({keys::Enter, keys::Esc});
         },
         kReadyTest},
        {"Esc before the first month of the year ends the job",
         kMar15th1993,
         {{"MAR193.NOT", "x\r\n"}},
         [](Session& s) {
             s.Keys({"P", "D"}).Together({keys::Enter, keys::Esc});
         },
         kReadyTest},
        {"Esc between the lines of a note ends the job there",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "next\r\n"}},
         // The day's key takes "x", the first line's "y", the second line's Esc.
         [](Session& s) {
             // Esc stops the job on the spot: the printout ends after the first line, with no
             // closing separator or trailer, and 6 January is not reached.
             s.Keys({"P", "B"}).Together({keys::Enter, "x", "y", keys::Esc});
         },
         kReadyTest + "\r\n\r\n\r\nNote Posted For: JAN 5, 93\r\n" + kRule + "Dentist 10:00\r\n"},
        {"other keys during the print are swallowed",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "next\r\n"}},
         [](Session& s) {
             s.Keys({"P", "B"}).Together({keys::Enter, "x", "y", "z", keys::Up});
         },
         kReadyTest + Block("JAN 5, 93", kDentist) + Block("JAN 6, 93", "next\r\n")},
        {"Esc in the menu prints nothing",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             s.Keys({"P", keys::Esc});
         },
         std::nullopt},
        {"the menu and the confirmation by mouse",
         kMar15th1993,
         {{"MAR193.NOT", "first\r\n"}},
         [](Session& s) {
             // The points lie inside the boxes drawn in the window tests below: Print Notes spans
             // 443 to 580 by 238 to 271, row D spans y 260 to 289, and Enter spans 80 to 240 by
             // 241 to 270.
             s.Click(500, 255); // Print Notes
             s.Click(300, 275); // D
             s.Click(160, 255); // Enter
         },
         kReadyTest + Block("MAR 1, 93", "first\r\n")},
        {"Esc in the confirmation by mouse",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) { s.Click(500, 255).Click(300, 215).Click(300, 255); },
         kReadyTest},
        {"a click with both buttons chooses nothing",
         kJan5th1993,
         {{"JAN593.NOT", kDentist}},
         [](Session& s) {
             s.Keys({"P"});
             // The pointer is on row A (y 170 to 199), where a plain left click would print. Both
             // buttons go down with no wait between them, and the Esc afterwards shows that the
             // menu is still open.
             s.pc.MouseMove(300, 185).MouseButton(0, true).MouseButton(1, true).Wait(100000);
             s.pc.MouseButton(0, false).MouseButton(1, false).Wait(200000);
             s.Keys({keys::Esc});
         },
         std::nullopt},
    };
    for (const MenuCase& c : kCases) {
        for (const auto& [name, text] : c.notes) {
            dir.Write(name, text);
        }
        Session s(c.today);
        // This queues the case's input; nothing is read until Run.
        c.script(s);
        // Past a message's 60 ticks, and past a year print, which reads a key for each of its
        // 372 days: keys typed before the main loop is back are dropped there.
        s.pc.Wait(4000000);
        s.Keys({keys::Esc});
        const Outcome outcome = s.Run();
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        EXPECT_EQ(Printed(), c.printed) << c.what;
        // A range print steps through days and months of its own and must leave the calendar's
        // selection where it was.
        EXPECT_EQ(s.db.selected, (Date{c.today.month, c.today.day, c.today.year})) << c.what;
        Clear();
    }
}

struct NoteCase {
    const char* what;
    // nullopt means that the file does not exist, so the note screen opens on a note without
    // lines.
    std::optional<std::string> note; // JAN593.NOT before the run
    std::function<void(Session&)> script;
    std::optional<std::string> printed;
};

TEST_F(PrintingRun, NoteScreenPrintsTheNoteOrTheBufferHeader) {
    const NoteCase kCases[] = {
        {"F6 A prints the note as edited, unsaved", "old\r\nsecond\r\n",
         [](Session& s) {
             // F1, which saves, is not pressed, so the file still says "old" and the printed "new
             // old" can come just from the lines being edited.
             s.Keys({"D"}).Type("new ").Keys({keys::F(6), "A", keys::Esc, keys::Esc});
         },
         PrintedAll("new old\r\nsecond\r\n")},
        {"f6 a in lower case", "old\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6), "a", keys::Esc});
         },
         PrintedAll("old\r\n")},
        {"a note of zero lines", std::nullopt,
         [](Session& s) {
             s.Keys({"D", keys::F(6), "A", keys::Esc});
         },
         PrintedAll("")},
        {"Esc before the first line: the closing lines follow", "1\r\n2\r\n3\r\n",
         [](Session& s) {
             // Esc ends the listing but not the printout: separator, trailer and last line break
             // still follow. A range print stopped by Esc leaves them out.
             s.Keys({"D", keys::F(6)}).Together({"A", keys::Esc}).Keys({keys::Esc});
         },
         PrintedAll("")},
        {"another key is dropped, Esc stops the listing", "1\r\n2\r\n3\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6)}).Together({"A", "x", keys::Esc}).Keys({keys::Esc});
         },
         PrintedAll("1\r\n")},
        {"never a page gap", NumberedLines(1, 100),
         [](Session& s) {
             s.Keys({"D", keys::F(6), "A", keys::Esc});
         },
         PrintedAll(NumberedLines(1, 100))},
        {"Print Buffer with nothing copied prints the header and a separator", "old\r\n",
         [](Session& s) {
             // The header part of the job ends with its separator; text and trailer come from the
             // editor when it has a copied block to print.
             s.Keys({"D", keys::F(6), "B", keys::Esc});
         },
         kReadyTest + "\r\n\r\n\r\nNote Posted: JAN593.NOT\r\n" + kRule},
        {"Esc on the choice prints nothing", "old\r\n",
         [](Session& s) {
             // The first Esc closes the choice, the second leaves the note.
             s.Keys({"D", keys::F(6), keys::Esc, keys::Esc});
         },
         std::nullopt},
        {"the choice by mouse", "old\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6)}).Click(450, 85).Keys({keys::Esc});
         },
         PrintedAll("old\r\n")},
        {"Esc on the choice by mouse", "old\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6)}).Click(450, 145).Keys({keys::Esc});
         },
         std::nullopt},
    };
    for (const NoteCase& c : kCases) {
        if (c.note) {
            dir.Write("JAN593.NOT", *c.note);
        }
        Session s(kJan5th1993);
        c.script(s);
        s.Keys({keys::Esc});
        const Outcome outcome = s.Run();
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        EXPECT_EQ(Printed(), c.printed) << c.what;
        EXPECT_FALSE(s.db.bufferPrintOpen) << c.what;
        Clear();
    }
}

TEST_F(PrintingRun, SingleNoteModePrintsAnEmptyHeaderLine) {
    dir.Write("SINGLE.TXT", "a\r\n");
    // The argument is in lower case and the file on disk in upper case, so the run also depends on
    // DOS-style name matching.
    Session s(kJan5th1993);
    s.Keys({keys::F(6), "A", keys::Esc});
    const Outcome outcome = s.Run({"single.txt"});
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(Printed(), PrintedAll("a\r\n", ""));
}

TEST_F(PrintingRun, PrintBufferLeavesF10ForTheEditorAndEndsTheJobWhenItComesBack) {
    dir.Write("JAN593.NOT", "old\r\n");
    Session s(kJan5th1993);
    // No Esc follows, so the run stops when the script is used up, with the note screen still open
    // and its state there to inspect.
    s.Keys({"D", keys::F(6), "B"});
    EXPECT_TRUE(s.Run().scriptEnded);
    // The editor took F10 and handed it back: the job is over, the header in the file.
    EXPECT_FALSE(s.db.bufferPrintOpen);
    EXPECT_EQ(Printed(), kReadyTest + "\r\n\r\n\r\nNote Posted: JAN593.NOT\r\n" + kRule);
    // An F10 left in the buffer would be taken as a keystroke by the next reader.
    EXPECT_FALSE(s.pc.keyboard().Peek());
}

// A block copied with F4, then Print Buffer: the header and the editor's printing of the
// block are one printout, and the job is over once the editor hands F10 back.
TEST_F(PrintingRun, PrintBufferPrintsTheCopiedBlockAfterItsHeader) {
    dir.Write("JAN593.NOT", "abcdefgh\r\n");
    Session s(kJan5th1993);
    s.Keys({"D"});
    for (int i = 0; i < 3; ++i) {
        // Each shifted Right extends the selection by one character, three in all, which gives the
        // "abc" expected below. Shift is released after every step so that F4 and F6 arrive
        // without it.
        s.pc.Shift(shift::kLeftShift).Key(keys::Right).Wait(200000);
        s.pc.Shift(0);
    }
    s.Keys({keys::F(4), keys::F(6), "B", keys::Esc, keys::Esc});
    const Outcome outcome = s.Run();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(s.db.bufferPrintOpen);
    // The editor's own trailer is not kTrailer: it has four spaces after the version instead of
    // three, and an extra CR LF at the end.
    EXPECT_EQ(Printed(), kReadyTest + "\r\n\r\n\r\nNote Posted: JAN593.NOT\r\n" + kRule +
                             "abc\r\n" + kRule +
                             "quillbook OPAL v5.0.0    Calendar/Notepad Print Utility\r\n\r\n");
}

// A blank screen with the suite font loaded, for drawing what the program should show.
struct Reference {
    Reference() : pc(kJan5th1993), tk(pc, QUILLBOOK_TEST_DATA_DIR) { LoadFont(tk, 1); }
    HeadlessMachine pc;
    Toolkit tk;
};

// Both corners are included. Callers pass a frame at least one pixel larger than the window, so
// that drawing outside its edges is counted too.
int DifferingPixels(const Vga& a, const Vga& b, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            count += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(PrintingRun, TheMenuAsItWaits) {
    Session s(kJan5th1993);
    s.Keys({"P"});
    ASSERT_TRUE(s.Run().scriptEnded);

    Reference ref;
    Vga& vga = ref.pc.vga();
    DrawWindow(vga, 443, 238, 580, 271, 8, 10, 2, 0, -1);
    DrawText(ref.tk, "Print    Notes", 456, 251, 1, 10, 8, 1, 1);
    DrawWindow(vga, 200, 150, 400, 339, 12, 8, 4, 14, 0);
    DrawWindow(vga, 210, 160, 390, 329, 7, 8, 0, 1, -1);
    const char* kTexts[] = {">- Print Date", ">- Print Week", ">- Print Month", ">- Print Year"};
    for (int i = 0; i < 4; ++i) {
        // Rows start at 170, 200, 230 and 260 and end 29 pixels further down, so they touch
        // without overlapping and the Esc box follows at 290.
        const int16_t y = static_cast<int16_t>(170 + 30 * i);
        DrawWindow(vga, 220, y, 380, static_cast<int16_t>(y + 29), 15, 8, 7, 15, -1);
        DrawText(ref.tk, std::string(1, static_cast<char>('A' + i)), 230,
                 static_cast<int16_t>(y + 11), 1, 12, 8, 0, 0);
        DrawText(ref.tk, kTexts[i], 239, static_cast<int16_t>(y + 11), 1, 15, 8, 0, 0);
    }
    DrawWindow(vga, 220, 290, 380, 319, 12, 8, 4, 12, -1);
    DrawText(ref.tk, "Esc", 230, 301, 1, 12, 8, 0, 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 199, 149, 401, 340), 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 442, 237, 581, 272), 0);
    // The clock ran while the menu waited.
    EXPECT_GT(s.db.lastShownTime, "10:00:01");
}

TEST_F(PrintingRun, TheWeekConfirmationAsItWaits) {
    Session s(kJan28th1993);
    s.Keys({"P", "B"});
    ASSERT_TRUE(s.Run().scriptEnded);

    Reference ref;
    Vga& vga = ref.pc.vga();
    DrawWindow(vga, 60, 190, 408, 290, 11, 8, 3, 0, 0);
    DrawText(ref.tk, "Print From: JAN 28, 93  To:", 80, 205, 2, 11, 8, 0, 0);
    // 28 + 6 = 34: the last day is shown as counted, without turning it into 3 February.
    DrawText(ref.tk, "JAN 34, 93", 303, 205, 2, 11, 8, 0, 0);
    DrawWindow(vga, 70, 231, 398, 280, 7, 8, 0, 1, -1);
    DrawWindow(vga, 80, 241, 240, 270, 15, 8, 7, 15, -1);
    DrawText(ref.tk, "Enter", 137, 252, 1, 15, 10, 0, 0);
    DrawWindow(vga, 241, 241, 388, 270, 12, 8, 4, 12, -1);
    DrawText(ref.tk, "Esc", 305, 252, 1, 12, 10, 0, 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 59, 189, 409, 291), 0);
}

TEST_F(PrintingRun, TheNotePrintChoiceAsItWaits) {
    Session s(kJan5th1993);
    s.Keys({"D", keys::F(6)});
    ASSERT_TRUE(s.Run().scriptEnded);

    Reference ref;
    Vga& vga = ref.pc.vga();
    // The F6 key box in the note screen's top row, checked by the second comparison.
    DrawWindow(vga, 415, 6, 489, 27, 8, 11, 3, 3, -1);
    DrawText(ref.tk, "F6=Print", 420, 13, 1, 11, 8, 0, 1);
    DrawWindow(vga, 340, 50, 526, 180, 12, 8, 4, 14, 0);
    DrawWindow(vga, 350, 60, 516, 170, 7, 8, 0, 1, -1);
    DrawWindow(vga, 360, 70, 506, 99, 15, 8, 7, 15, -1);
    DrawText(ref.tk, "A", 369, 81, 1, 12, 8, 0, 0);
    DrawText(ref.tk, ">- Print All", 377, 81, 1, 15, 8, 0, 0);
    DrawWindow(vga, 360, 100, 506, 129, 15, 8, 7, 15, -1);
    DrawText(ref.tk, "B", 369, 111, 1, 12, 8, 0, 0);
    DrawText(ref.tk, ">- Print Buffer", 377, 111, 1, 15, 8, 0, 0);
    DrawWindow(vga, 360, 130, 506, 160, 12, 8, 4, 12, -1);
    DrawText(ref.tk, "Esc", 369, 141, 1, 12, 8, 0, 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 339, 49, 527, 181), 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), vga, 414, 5, 490, 28), 0);
}

// A printer that cannot print: the date print shows the not-ready window for 60 ticks and
// prints nothing; a missing note shows its own window and does not test the printer.
TEST_F(PrintingRun, NotReadyAndNoNotesWindows) {
    struct Case {
        const char* what;
        bool noteExists;
        const char* text;
    };
    static const Case kCases[] = {
        {"printer not ready", true, "Printer is not ready. Please correct !!"},
        {"no note on the date", false, " No Notes Were Found For This Date !!"},
    };
    for (const Case& c : kCases) {
        if (c.noteExists) {
            dir.Write("JAN593.NOT", kDentist);
        }
        MachineSettings settings = HeadlessSettings();
        settings.lpt1 = "file:" + dir / "no-such-folder/LPT1.TXT";
        HeadlessMachine pc(kJan5th1993, settings);
        Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
        LoadFont(db.tk, 1);
        const int64_t before = pc.nowMicros();
        PrintDate(db, "JAN593.NOT");
        // 60 ticks are about 3.3 seconds.
        EXPECT_GE(pc.nowMicros() - before, 59 * 54925) << c.what;
        EXPECT_LE(pc.nowMicros() - before, 61 * 54925) << c.what;

        Reference ref;
        DrawWindow(ref.pc.vga(), 65, 170, 400, 230, 12, 8, 4, 14, 0);
        DrawText(ref.tk, c.text, 79, 192, 2, 12, 8, 0, 0);
        EXPECT_EQ(DifferingPixels(pc.vga(), ref.pc.vga(), 64, 169, 406, 236), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder")) << c.what;
        std::filesystem::remove(dir / "JAN593.NOT");
    }
}

// `lpt1 = auto` with no spooler to answer (the suite's CUPS_SERVER names no socket): the first
// print of the run goes to LPT1.TXT and says so in a red message window for 40 ticks, over the
// main screen or the note screen; the next print goes on quietly.
TEST_F(PrintingRun, AutoSaysOnceThatItPrintedToTheFile) {
    struct Case {
        const char* what;
        StatusPlace place;
        Rect window;
        int16_t textX;
    };
    static const Case kCases[] = {
        {"over the calendar", StatusPlace::MainScreen, {65, 170, 400, 230}, 136},
        {"over the note", StatusPlace::NoteScreen, {185, 170, 520, 230}, 256},
    };
    for (const Case& c : kCases) {
        dir.Write("JAN593.NOT", kDentist);
        MachineSettings settings = HeadlessSettings();
        settings.lpt1 = "auto";
        HeadlessMachine pc(kJan5th1993, settings);
        Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
        LoadFont(db.tk, 1);
        const auto print = [&] {
            PrintJob job(pc, "Note Posted For: JAN 5, 93");
            ASSERT_TRUE(job.Ready()) << c.what;
            job.Line("Dentist 10:00");
            EndPrintCommand(db.tk, c.place, job);
        };
        int64_t before = pc.nowMicros();
        print();
        // 40 ticks are about 2.2 seconds.
        EXPECT_GE(pc.nowMicros() - before, 39 * 54925) << c.what;
        EXPECT_LE(pc.nowMicros() - before, 41 * 54925) << c.what;
        Reference ref;
        DrawWindow(ref.pc.vga(), c.window.x1, c.window.y1, c.window.x2, c.window.y2, 12, 8, 4, 14,
                   0);
        DrawText(ref.tk, "Printed To File LPT1.TXT", c.textX, 192, 2, 12, 8, 0, 0);
        EXPECT_EQ(DifferingPixels(pc.vga(), ref.pc.vga(), c.window.x1 - 1, c.window.y1 - 1,
                                  c.window.x2 + 6, c.window.y2 + 6),
                  0)
            << c.what;

        before = pc.nowMicros();
        print();
        EXPECT_LT(pc.nowMicros() - before, 2 * 54925) << c.what << ": said once";
        EXPECT_EQ(dir.Read("LPT1.TXT"),
                  kReadyTest + "Dentist 10:00\r\n" + kReadyTest + "Dentist 10:00\r\n")
            << c.what;
        Clear();
    }
}

// A printer that was not ready and has since been put right (the folder of the file made):
// the next print prints in full, however long the not-ready window stood. So does the editor's
// printing of its copied block (F10), which has no ready test of its own.
TEST_F(PrintingRun, PrinterPutRightPrintsTheNextTime) {
    struct Case {
        const char* what;
        std::string note; // JAN593.NOT
        std::function<void(Session&)> firstTry;
        std::function<void(Session&)> nextTry; // once the folder is there; Esc ends afterwards
        std::string printed;
    };
    const auto markThree = [](Session& s) {
        for (int i = 0; i < 3; ++i) {
            s.pc.Shift(shift::kLeftShift).Key(keys::Right).Wait(200000);
            s.pc.Shift(0);
        }
    };
    const Case kCases[] = {
        {"the date print", kDentist,
         [](Session& s) {
             s.Keys({"P", "A"});
         },
         [](Session& s) {
             s.Keys({"P", "A"});
         },
         kReadyTest + Block("JAN 5, 93", kDentist)},
        {"Print All", "old\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6), "A"});
         },
         [](Session& s) {
             s.Keys({keys::F(6), "A", keys::Esc});
         },
         PrintedAll("old\r\n")},
        {"the editor's block print after a Print All that was not ready", "abcdefgh\r\n",
         [](Session& s) {
             s.Keys({"D", keys::F(6), "A"});
         },
         [&markThree](Session& s) {
             markThree(s);
             s.Keys({keys::F(4), keys::F(10), keys::Esc});
         },
         "abc\r\n" + kRule + "quillbook OPAL v5.0.0    Calendar/Notepad Print Utility\r\n\r\n"},
    };
    for (const Case& c : kCases) {
        dir.Write("JAN593.NOT", c.note);
        const std::string folder = dir / "out";
        MachineSettings settings = HeadlessSettings();
        settings.lpt1 = "file:" + folder + "/LPT1.TXT";
        Session s(kJan5th1993, settings);
        c.firstTry(s);
        // Past the not-ready window's 60 ticks; then the folder is made.
        s.pc.Wait(4000000).Do([&folder] { std::filesystem::create_directory(folder); });
        c.nextTry(s);
        s.pc.Wait(4000000);
        s.Keys({keys::Esc});
        EXPECT_EQ(s.Run().exitStatus, 0) << c.what;
        const std::optional<std::string> printed =
            dir.Exists("out/LPT1.TXT") ? std::optional(dir.Read("out/LPT1.TXT")) : std::nullopt;
        EXPECT_EQ(printed, c.printed) << c.what;
        Clear();
    }
}

TEST_F(PrintingRun, NotReadyPrinterOnTheNoteScreenKeepsTheScreen) {
    dir.Write("JAN593.NOT", "old\r\n");
    MachineSettings settings = HeadlessSettings();
    settings.lpt1 = "printer:none";
    Session s(kJan5th1993, settings);
    // The long wait outlasts the 60-tick message, so that the next keys reach the note screen and
    // not the message.
    s.Keys({"D", keys::F(6), "A"}).pc.Wait(4000000);
    s.Keys({keys::F(6), "B"}).pc.Wait(4000000);
    // The "x" lands at the start of the note, which shows that the editor and its cursor survived
    // both failed prints; F1 then saves it for the check below.
    s.Type("x").Keys({keys::F(1), keys::Esc});
    EXPECT_EQ(s.Run().exitStatus, 0);
    EXPECT_EQ(dir.Read("JAN593.NOT"), "xold\r\n");
    // A buffer print that found no ready printer must not leave a job open.
    EXPECT_FALSE(s.db.bufferPrintOpen);
}

// The calendar printing through a real spooler: the private cupsd of the printer tests, LPT1
// set to its queue, which prints each job's text to a file; the working folder a scratch one.
class PrintingToSpooler : public testing::PrivateCups {
protected:
    MachineSettings SpoolerSettings() const {
        MachineSettings settings = HeadlessSettings();
        settings.lpt1 = std::string("lp:") + kQueue;
        return settings;
    }
    // Shift+Right three times: the first three characters of the line are marked.
    static void MarkThree(Session& s) {
        for (int i = 0; i < 3; ++i) {
            s.pc.Shift(shift::kLeftShift).Key(keys::Right).Wait(200000);
            s.pc.Shift(0);
        }
    }
    ScratchDirectory work{true};
};

const std::string kSpooledRule = std::string(75, '-') + "\n";
const std::string kSpooledTrailer = "quillbook OPAL v5.0.0   Calendar/Notepad Print Utility\n";

// Every print command is one job of its printout alone, titled after what was printed: the
// ready test asked the queue and put nothing into it.
TEST_F(PrintingToSpooler, EachPrintIsOneJobOfItsPrintoutAlone) {
    struct Case {
        const char* what;
        std::function<void(Session&)> script; // Esc ends the program afterwards
        std::string title;
        std::string text;
    };
    const Case kCases[] = {
        {"the date print",
         [](Session& s) {
             s.Keys({"P", "A"});
         },
         "Note Posted For: JAN 5, 93",
         "\n\n\nNote Posted For: JAN 5, 93\n" + kSpooledRule + "Dentist 10:00\nCall Bob\n" +
             kSpooledRule + kSpooledTrailer},
        {"the month print",
         [](Session& s) {
             s.Keys({"P", "C", keys::Enter});
         },
         "Print From: JAN 5, 93  To: End Of Month",
         "\n\n\nNote Posted For: JAN 5, 93\n" + kSpooledRule + "Dentist 10:00\nCall Bob\n" +
             kSpooledRule + kSpooledTrailer},
        {"Print All",
         [](Session& s) {
             s.Keys({"D", keys::F(6), "A", keys::Esc});
         },
         "Note Posted: JAN593.NOT",
         "\n\n\nNote Posted: JAN593.NOT\n" + kSpooledRule + "Dentist 10:00\nCall Bob\n" +
             kSpooledRule + kSpooledTrailer + "\n"},
    };
    work.Write("JAN593.NOT", kDentist);
    size_t jobsBefore = 0;
    for (const Case& c : kCases) {
        Session s(kJan5th1993, SpoolerSettings());
        c.script(s);
        s.pc.Wait(4000000);
        s.Keys({keys::Esc});
        EXPECT_EQ(s.Run().exitStatus, 0) << c.what;
        const std::vector<JobSeen> jobs = FinishedJobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << c.what;
        EXPECT_EQ(jobs.back().title, c.title) << c.what;
        EXPECT_EQ(jobs.back().state, IPP_JSTATE_COMPLETED) << c.what;
        EXPECT_EQ(ReadBytes(Output()), c.text) << c.what;
        std::filesystem::remove(Output());
        jobsBefore = jobs.size();
    }
}

// A stopped queue: the not-ready window, no job; once the queue is enabled again, the next
// print prints, however long the window stood.
TEST_F(PrintingToSpooler, StoppedQueueEnabledPrintsTheNextTime) {
    work.Write("JAN593.NOT", kDentist);
    ASSERT_EQ(Admin(std::string("cupsdisable ") + kQueue), 0);
    Session s(kJan5th1993, SpoolerSettings());
    s.Keys({"P", "A"}).pc.Wait(4000000).Do([this] {
        EXPECT_EQ(Admin(std::string("cupsenable ") + kQueue), 0);
    });
    s.Keys({"P", "A"}).pc.Wait(4000000);
    s.Keys({keys::Esc});
    EXPECT_EQ(s.Run().exitStatus, 0);
    const std::vector<JobSeen> jobs = FinishedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Note Posted For: JAN 5, 93");
    EXPECT_EQ(ReadBytes(Output()), "\n\n\nNote Posted For: JAN 5, 93\n" + kSpooledRule +
                                       "Dentist 10:00\nCall Bob\n" + kSpooledRule +
                                       kSpooledTrailer);
}

// A month print cancelled in its confirmation after it waited: the editor's printing of its
// block that follows is a job of its own, untitled, not one named after the cancelled print.
TEST_F(PrintingToSpooler, CancelledRangePrintLeavesNoTitleBehind) {
    work.Write("JAN593.NOT", "abcdefgh\r\n");
    Session s(kJan5th1993, SpoolerSettings());
    s.Keys({"P", "C"}).pc.Wait(3000000);
    s.Keys({keys::Esc, "D"});
    MarkThree(s);
    s.Keys({keys::F(4), keys::F(10)}).pc.Wait(3000000);
    s.Keys({keys::Esc, keys::Esc});
    EXPECT_EQ(s.Run().exitStatus, 0);
    const std::vector<JobSeen> jobs = FinishedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, kDefaultJobTitle);
    EXPECT_EQ(ReadBytes(Output()),
              "abc\n" + kSpooledRule +
                  "quillbook OPAL v5.0.0    Calendar/Notepad Print Utility\n\n");
}

} // namespace
} // namespace qb
