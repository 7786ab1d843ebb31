// The erase screen: its geometry and page moves as tables, the list texts, and the screen run
// whole on the headless machine: the drawing, paging with 12, 13 and 14 notes, tagging by key
// and mouse, held buttons, the confirmation both ways, Tab, read-only notes, and the erased
// files in the trash with their records, on another volume in that volume's trash or, where
// it has none, passed over.
#include "bios/key_texts.h"
#include "cell_text.h"
#include "datebook_fixture.h"
#include "editor_test_screen.h"
#include "erase_screen.h"
#include "headless_machine.h"
#include "scratch_directory.h"
#include "second_volume.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using editor_test::CellsText;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

// Each test compares the erase screen with values worked out by hand, first its plain functions
// and then the program as a whole. A whole run goes through Session, which queues keys and clicks
// on a simulated machine; nothing happens until Run, after which the test looks at the files or
// the pixels left behind. EraseRun supplies the folder of notes, and notes are named by their
// 1-based place in the list. Mouse scripts need the bar's y from EraseGeometryFor, because the bar
// sits lower the longer the list is. A run that is to be looked at on screen stops with the
// program still waiting, while one that is to be judged by its exit status must get a key or click
// that ends it.
constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

// The expected bar position is 112 plus 16 pixels for each visible line, and at most 13 lines are
// visible: 3 notes give 112 + 48 = 160, and 13, 14 and 500 notes alike give 112 + 208 = 320.
TEST(EraseScreen, GeometryFollowsTheNumberOfNotes) {
    struct Case {
        int16_t n;
        int16_t visible;
        int16_t barY;
    };
    static const Case kCases[] = {
        {1, 1, 128}, {3, 3, 160}, {12, 12, 304}, {13, 13, 320}, {14, 13, 320}, {500, 13, 320},
    };
    for (const Case& c : kCases) {
        const EraseGeometry g = EraseGeometryFor(c.n);
        EXPECT_EQ(g.visible, c.visible) << c.n;
        EXPECT_EQ(g.barY, c.barY) << c.n;
    }
}

// A page is the entry shown on its first line and the selected line, both counted from 1, so the
// selected entry is top + line - 1. The moves have to keep that entry within 1 to n and, in a list
// longer than 13, keep the page full.
TEST(EraseScreen, PageMoves) {
    enum class Move { Down, Up, PageDown, PageUp };
    struct Case {
        const char* what;
        int16_t n;
        ErasePage before;
        Move move;
        ErasePage after;
    };
    static const Case kCases[] = {
        {"down in the page", 5, {1, 2}, Move::Down, {1, 3}},
        {"down at the last of a short list", 3, {1, 3}, Move::Down, {1, 3}},
        {"down at the page's last line scrolls", 20, {1, 13}, Move::Down, {2, 13}},
        {"down at entry n", 20, {8, 13}, Move::Down, {8, 13}},
        {"up in the page", 5, {1, 3}, Move::Up, {1, 2}},
        {"up at the page's first line scrolls", 20, {5, 1}, Move::Up, {4, 1}},
        {"up at entry 1", 20, {1, 1}, Move::Up, {1, 1}},
        {"PgDn with 13 notes selects line 13", 13, {1, 1}, Move::PageDown, {1, 13}},
        {"PgDn with 14 notes", 14, {1, 1}, Move::PageDown, {2, 13}},
        {"PgDn with 14 notes from line 3", 14, {1, 3}, Move::PageDown, {2, 13}},
        {"PgDn by a whole page", 30, {1, 4}, Move::PageDown, {14, 4}},
        {"PgDn to the last page", 30, {14, 4}, Move::PageDown, {18, 13}},
        {"PgDn on the last page", 30, {18, 13}, Move::PageDown, {18, 13}},
        {"PgUp by a whole page", 30, {18, 5}, Move::PageUp, {5, 5}},
        {"PgUp to the first page", 30, {5, 5}, Move::PageUp, {1, 1}},
        {"PgUp on the first page", 30, {1, 7}, Move::PageUp, {1, 1}},
    };
    for (const Case& c : kCases) {
        // The moves change the page in place, so each works on a copy and leaves the table as it
        // was.
        ErasePage page = c.before;
        switch (c.move) {
        case Move::Down:
            EraseDown(page, c.n);
            break;
        case Move::Up:
            EraseUp(page, c.n);
            break;
        case Move::PageDown:
            ErasePageDown(page, c.n);
            break;
        case Move::PageUp:
            ErasePageUp(page, c.n);
            break;
        }
        EXPECT_EQ(page, c.after) << c.what << ": top " << page.top << ", line " << page.selected;
    }
}

TEST(EraseScreen, ListTexts) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The year is the last two characters before the dot and the day is what stands between month
    // and year, so JAN593 is day 5 of 93 and DEC2593 is day 25. A one-digit day gains a zero, and
    // the text ends in one space whether or not the name was padded.
    static const Case kCases[] = {
        {"JAN593.NOT  ", "JAN-05-93 "}, {"DEC2593.NOT ", "DEC-25-93 "},
        {"MMM25YY.NOT ", "MMM-25-YY "}, {"MMM5YY.NOT  ", "MMM-05-YY "},
        {"JAN5YY.NOT  ", "JAN-05-YY "}, {"JAN593.NOT", "JAN-05-93 "}, // unpadded
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EraseListText(c.name), c.text) << '"' << c.name << '"';
    }
}

// One run of the calendar in the scratch working folder, with a trash of its own.
struct Session {
    explicit Session(MachineSettings settings = HeadlessSettings())
        : pc(kJan5th1993, std::move(settings)), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        pc.idleLimitMicros = 2000000;
        pc.At(100000);
    }
    Session& Keys(const std::vector<std::string>& keys) {
        // The pause after each key puts it 0.2 s before the next, so the program gets time to act
        // on one before another arrives. Returning the session lets keys and clicks be chained in
        // order.
        for (const std::string& key : keys) {
            pc.Key(key).Wait(200000);
        }
        return *this;
    }
    Session& Click(int x, int y) {
        pc.Click(x, y).Wait(200000);
        return *this;
    }
    Outcome Run() { return RunToEnd(db, {}); }
    // The trash lies in the folder that XDG_DATA_HOME names, with the files under files and their
    // records under info.
    std::string Trash() const { return trashData.path() + "/Trash"; }

    // The order of these members matters, since they are built from top to bottom: the folder must
    // exist before the variable can point to it, and the variable must be set before the machine
    // and the calendar are built. They are destroyed in reverse, so the folder outlives its users.
    ScratchDirectory trashData;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trashData.path()};
    HeadlessMachine pc;
    Datebook db;
};

// The daily notes of 10, 11, ... January 1993: the folder lists them in that order.
std::vector<std::string> NotesFrom10th(int count) {
    std::vector<std::string> names;
    // Starting at 10 gives each name a two-digit day, so order by name is also order by day.
    // JAN593 would sort after JAN1093.
    for (int day = 10; day < 10 + count; ++day) {
        names.push_back("JAN" + std::to_string(day) + "93.NOT");
    }
    return names;
}

// What the list shows on text row `row`: the tag, and the date on black or, selected, on red.
struct ListRow {
    std::string tag;
    std::string date;
    bool selected = false;
};

// A line's colours tell whether it is selected, so the row is read once for each background. A
// cell that does not match the given colours reads as '#', and the reading without one is taken.
// If neither fits, as on a row without a note, the date stays empty and selected stays false.
ListRow RowOf(const Vga& vga, int row) {
    ListRow r;
    for (const int background : {0, 4}) {
        const std::string date = CellsText(vga, row, 21, 9, 7, background);
        if (date.find('#') == std::string::npos) {
            r.date = date;
            // The tag has its own column and its own colour, 14 against the date's 7, so it needs
            // a separate reading on the background just found.
            r.tag = CellsText(vga, row, 17, 1, 14, background);
            r.selected = background == 4;
        }
    }
    return r;
}

class EraseRun : public ::testing::Test {
protected:
    void WriteNotes(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // The text holds the note's own name, so a file found in the trash under another name
            // can still be traced to its note.
            dir.Write(name, name + " text\r\n");
        }
    }
    // Sessions are never handed this folder: they find the notes because it is the working folder.
    ScratchDirectory dir{true};
};

// The middle of a bar button for a bar at barY: x of Up, Down, PgUp, PgDn, Tag, Esc, Delete.
constexpr int kUpX = 131, kDownX = 149, kPgUpX = 179, kPgDnX = 220, kTagX = 253, kEscX = 282,
              kDeleteX = 328;
int ButtonY(int barY) {
    // The buttons run from 10 to 35 pixels below the top of the bar, so 22 is about their middle.
    // With four notes the bar is at 176, the buttons cover 186 to 211 and the click lands on 198.
    return barY + 22;
}

// The confirmation's buttons and the area that counts as Tab.
constexpr int kYesX = 424, kNoX = 465, kConfirmY = 228;
constexpr int kTabAreaX = 580, kTabAreaY = 30;

struct EraseCase {
    const char* what;
    int notes;                                      // the daily notes of 10, 11, ... January
    // Mouse cases use barY to find the buttons. The confirmation does not move with the list, so
    // its buttons have a fixed y.
    std::function<void(Session&, int barY)> script; // after E
    std::vector<int> erased;  // which notes (1-based, in list order) are gone afterwards
    bool endsProgram = false; // Tab: the program ends on the erase screen
};

TEST_F(EraseRun, TagAndErase) {
    const EraseCase kCases[] = {
        {"Enter tags the first, D and Y erase it",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, "D", "Y"});
         },
         {1}},
        {"d and y in lower case",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, "d", "y"});
         },
         {1}},
        {"tagging at the last line stays there",
         3,
         [](Session& s, int) {
             s.Keys({keys::Down, keys::Down, keys::Enter, keys::Up, keys::Enter, "D", "Y"});
         },
         {2, 3}},
        {"a second Enter on a line untags it",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, keys::Up, keys::Enter, "D", "Y"});
         },
         {}},
        {"N erases nothing",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, "D", "N"});
         },
         {}},
        {"Y with nothing tagged erases nothing",
         3,
         [](Session& s, int) {
             s.Keys({"D", "Y"});
         },
         {}},
        {"Esc leaves and erases nothing",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, keys::Esc});
         },
         {}},
        {"other keys do nothing",
         3,
         [](Session& s, int) {
             s.Keys({"x", keys::Left, "Y", keys::Enter, "D", "Y"});
         },
         {1}},
        {"12 notes: PgDn does nothing",
         12,
         [](Session& s, int) {
             s.Keys({keys::PgDn, keys::Enter, "D", "Y"});
         },
         {1}},
        {"13 notes: PgDn selects line 13",
         13,
         [](Session& s, int) {
             s.Keys({keys::PgDn, keys::Enter, "D", "Y"});
         },
         {13}},
        {"14 notes: PgDn selects the 14th",
         14,
         [](Session& s, int) {
             s.Keys({keys::PgDn, keys::Enter, "D", "Y"});
         },
         {14}},
        {"14 notes: PgDn then PgUp",
         14,
         [](Session& s, int) {
             s.Keys({keys::PgDn, keys::PgUp, keys::Enter, "D", "Y"});
         },
         {1}},
        {"30 notes: Down past the page scrolls",
         30,
         [](Session& s, int) {
             for (int i = 0; i < 14; ++i) {
                 s.Keys({keys::Down});
             }
             s.Keys({keys::Enter, "D", "Y"});
         },
         {15}},
        {"a click on a line tags it",
         3,
         [](Session& s, int barY) {
             s.Click(160, 120); // text row 8: the second line
             s.Click(kDeleteX, ButtonY(barY)).Click(kYesX, kConfirmY);
         },
         {2}},
        {"the Tag, Down and Up buttons",
         3,
         [](Session& s, int barY) {
             s.Click(kDownX, ButtonY(barY)).Click(kTagX, ButtonY(barY));
             s.Click(kUpX, ButtonY(barY)).Click(kUpX, ButtonY(barY)).Click(kTagX, ButtonY(barY));
             s.Click(kDeleteX, ButtonY(barY)).Click(kYesX, kConfirmY);
         },
         {1, 2}},
        {"No by mouse",
         3,
         [](Session& s, int barY) {
             s.Keys({keys::Enter}).Click(kDeleteX, ButtonY(barY)).Click(kNoX, kConfirmY);
         },
         {}},
        {"Esc by mouse",
         3,
         [](Session& s, int barY) { s.Keys({keys::Enter}).Click(kEscX, ButtonY(barY)); },
         {}},
        {"PgDn by mouse only above 12 notes",
         12,
         [](Session& s, int barY) {
             s.Click(kPgDnX, ButtonY(barY)).Keys({keys::Enter, "D", "Y"});
         },
         {1}},
        {"PgDn and PgUp by mouse with 14 notes",
         14,
         [](Session& s, int barY) {
             s.Click(kPgDnX, ButtonY(barY)).Keys({keys::Enter});
             s.Click(kPgUpX, ButtonY(barY)).Keys({keys::Enter, "D", "Y"});
         },
         {1, 14}},
        {"Tab ends the program",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, keys::Tab});
         },
         {},
         true},
        {"Tab in the confirmation ends the program",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, "D", keys::Tab});
         },
         {},
         true},
        {"a click right of the header counts as Tab",
         3,
         [](Session& s, int) { s.Keys({keys::Enter}).Click(kTabAreaX, kTabAreaY); },
         {},
         true},
        {"and in the confirmation",
         3,
         [](Session& s, int) {
             s.Keys({keys::Enter, "D"}).Click(kTabAreaX, kTabAreaY);
         },
         {},
         true},
    };
    for (const EraseCase& c : kCases) {
        const std::vector<std::string> names = NotesFrom10th(c.notes);
        WriteNotes(names);
        Session s;
        s.Keys({"E"});
        c.script(s, EraseGeometryFor(static_cast<int16_t>(c.notes)).barY);
        if (!c.endsProgram) {
            s.Keys({keys::Esc});
        }
        const Outcome outcome = s.Run();
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        if (!c.endsProgram) {
            EXPECT_TRUE(s.pc.scriptDone()) << c.what << ": keys were left over";
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const bool erased = std::find(c.erased.begin(), c.erased.end(),
                                          static_cast<int>(i + 1)) != c.erased.end();
            EXPECT_EQ(dir.Exists(names[i]), !erased) << c.what << ": " << names[i];
            EXPECT_EQ(std::filesystem::exists(s.Trash() + "/files/" + names[i]), erased)
                << c.what << ": " << names[i];
        }
        for (const std::string& name : names) {
            std::filesystem::remove(dir / name);
        }
    }
}

// The screen after E is compared with that of a second run which never pressed it. Both runs press
// x, so they differ in the E alone.
TEST_F(EraseRun, NoNotesReturnsAtOnce) {
    Session s;
    s.Keys({"E", "x"});
    ASSERT_TRUE(s.Run().scriptEnded); // the main loop waits on: E changed nothing
    Session plain;
    plain.Keys({"x"});
    ASSERT_TRUE(plain.Run().scriptEnded);
    // Differing pixels are counted and checked once, so a broken screen gives one failure and not
    // thousands.
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The clock may have moved on, and the Erase button, drawn up again after the
            // main screen, covers the outline that the Esc button below it drew.
            const bool clock = x >= 100 && x < 200 && y >= 20 && y < 45;
            const bool eraseButton = x >= 442 && x <= 581 && y >= 271 && y <= 307;
            differing +=
                !clock && !eraseButton && s.pc.vga().Pixel(x, y) != plain.pc.vga().Pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(EraseRun, TheListAsDrawn) {
    WriteNotes({"JAN593.NOT", "MMM5YY.NOT", "DEC2593.NOT", "FEB29YY.NOT"});
    Session s;
    s.Keys({"E", keys::Down, keys::Enter});
    ASSERT_TRUE(s.Run().scriptEnded);
    const Vga& vga = s.pc.vga();
    // The folder lists them by name; the third line is selected after tagging the second.
    const ListRow kRows[] = {
        {" ", "DEC-25-93", false},
        {"*", "FEB-29-YY", false},
        {" ", "JAN-05-93", true},
        {" ", "MMM-05-YY", false},
    };
    for (int i = 0; i < 4; ++i) {
        const ListRow row = RowOf(vga, 7 + i);
        EXPECT_EQ(row.tag, kRows[i].tag) << "line " << i + 1;
        EXPECT_EQ(row.date, kRows[i].date) << "line " << i + 1;
        EXPECT_EQ(row.selected, kRows[i].selected) << "line " << i + 1;
        // The separator takes the three columns between tag and date in colour 12, and the red of
        // a selected line must run behind it too.
        EXPECT_EQ(CellsText(vga, 7 + i, 18, 3, 12, kRows[i].selected ? 4 : 0), " | ");
    }
    // Row 11 covers y 160 to 175 and is crossed by the window's lower edge at 174, so it reads as
    // text on neither background.
    EXPECT_EQ(RowOf(vga, 11).date, ""); // nothing below the fourth

    // The window, the bar and the buttons, with their coordinates and colours written out:
    // four notes put the bar at y 176.
    Session ref;
    // This session is never run: it only lends its screen for drawing the expected picture. The
    // font has to be loaded here before DrawText can use it.
    LoadFont(ref.db.tk, 1);
    Vga& r = ref.pc.vga();
    DrawWindow(r, 113, 62, 255, 174, 7, 8, 0, 4, 0);
    DrawWindow(r, 113, 176, 368, 221, 7, 8, 0, 1, 0);
    CellTextXY(r, "Tag For Delete", 128, 75, 9, 0);
    struct Button {
        // The light colour is used twice, for the button's lit edge and for its caption.
        int16_t x1, x2, light, dark, face, frame;
        const char* caption;
        int16_t textX, textY, spacing, underline;
    };
    static const Button kButtons[] = {
        {123, 140, 15, 8, 7, 7, "\x18", 127, 195, 8, 0},
        {141, 158, 15, 8, 7, 7, "\x19", 145, 195, 8, 0},
        {159, 199, 15, 8, 7, 7, "PgUp", 163, 194, 8, 0},
        {200, 240, 15, 8, 7, 7, "PgDn", 204, 194, 8, 0},
        {241, 266, 10, 8, 2, 2, "_/", 246, 194, 8, 0},
        {267, 297, 12, 8, 4, 4, "Esc", 271, 194, 7, 0},
        {298, 358, 13, 8, 5, 5, "Delete", 304, 195, 8, 1},
    };
    for (const Button& b : kButtons) {
        DrawWindow(r, b.x1, 186, b.x2, 211, b.light, b.dark, b.face, b.frame, -1);
        DrawText(ref.db.tk, b.caption, b.textX, b.textY, 1, b.light, b.spacing, b.underline, 0);
    }
    // The list window with its outline, the bar with its outline and shadow; the lines apart.
    int differing = 0;
    // The bounds take in the one-pixel outline around the window and the bar, and the shadow 6
    // pixels down and to the right of the bar: its corner at 368, 221 gives the limits 374 and
    // 227.
    for (int y = 61; y <= 227; ++y) {
        for (int x = 112; x <= 374; ++x) {
            const bool window = x <= 256 && y <= 175;
            // Down to y 222 the bar and its outline are compared. Below that there is just the
            // shadow, which starts at x 119, 6 pixels in from the bar's left edge at 113.
            const bool bar = y >= 175 && (y <= 222 ? x <= 369 : x >= 119);
            // These are the four text lines of 16 pixels from row 7 on. The expected picture has
            // no notes in it, and RowOf has already checked them.
            const bool list = x >= 128 && x < 248 && y >= 96 && y < 160;
            differing += (window || bar) && !list && vga.Pixel(x, y) != r.Pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(EraseRun, HeldButtonStepsTwiceSlowlyThenAtAHandsPace) {
    struct Case {
        int64_t holdMicros;
        int16_t selected; // the line selected after the release
    };
    // A press steps once after 5 ticks (about 0.27 s), whenever it is let go: a click steps
    // once. Still down then, it steps again after 5 more (0.55 s), and then every 0.1 s.
    static const Case kCases[] = {
        {100000, 2},  // a click
        {400000, 3},  // down when the first step came: a second one
        {600000, 3},  // let go before the first quick step
        {1000000, 7}, // two slow steps, then four at the held pace
    };
    WriteNotes(NotesFrom10th(20));
    for (const Case& c : kCases) {
        Session s;
        s.Keys({"E"});
        const int barY = EraseGeometryFor(20).barY;
        s.pc.Click(kDownX, ButtonY(barY), c.holdMicros).Wait(300000);
        ASSERT_TRUE(s.Run().scriptEnded) << c.holdMicros;
        // Zero remains if no line is drawn as selected, and no case expects that.
        int selected = 0;
        for (int row = 7; row < 20; ++row) {
            if (RowOf(s.pc.vga(), row).selected) {
                selected = row - 6;
            }
        }
        EXPECT_EQ(selected, c.selected) << "held " << c.holdMicros << " us";
    }
}

TEST_F(EraseRun, ErasedNotesGoToTheTrashWithTheirRecords) {
    WriteNotes({"JAN1093.NOT", "JAN1193.NOT"});
    Session s;
    // A note of that name was trashed before.
    std::filesystem::create_directories(s.Trash() + "/files");
    std::filesystem::create_directories(s.Trash() + "/info");
    dir.Write("old", "");
    std::filesystem::rename(dir / "old", s.Trash() + "/files/JAN1093.NOT");
    s.Keys({"E", keys::Enter, keys::Enter, "D", "Y", keys::Esc});
    EXPECT_EQ(s.Run().exitStatus, 0);
    EXPECT_EQ(dir.Listing(), "");
    EXPECT_EQ(testing::ReadBytes(s.Trash() + "/files/JAN1093.2.NOT"), "JAN1093.NOT text\r\n");
    EXPECT_EQ(testing::ReadBytes(s.Trash() + "/files/JAN1193.NOT"), "JAN1193.NOT text\r\n");
    const std::string canonical = std::filesystem::canonical(dir.path()).string();
    for (const auto& [record, original] :
         {std::pair{"JAN1093.2.NOT", "JAN1093.NOT"}, std::pair{"JAN1193.NOT", "JAN1193.NOT"}}) {
        const std::string info =
            testing::ReadBytes(s.Trash() + "/info/" + std::string(record) + ".trashinfo");
        EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + canonical + "/" + original + "\n", 0), 0u)
            << info;
        EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    }
}

TEST_F(EraseRun, ReadOnlyNotesArePassedOverAndEraseDeleteDeletes) {
    WriteNotes({"JAN1093.NOT", "JAN1193.NOT", "JAN1293.NOT"});
    ASSERT_EQ(chmod((dir / "JAN1193.NOT").c_str(), 0444), 0);
    MachineSettings settings = HeadlessSettings();
    settings.erase = EraseMode::Delete;
    Session s(settings);
    s.Keys({"E", keys::Enter, keys::Enter, keys::Enter, "D", "Y", keys::Esc});
    EXPECT_EQ(s.Run().exitStatus, 0);
    EXPECT_EQ(dir.Listing(), "JAN1193.NOT");
    EXPECT_FALSE(std::filesystem::exists(s.Trash()));
}

// Notes on another volume than the home trash (a tmpfs of the test's own): the tagged ones go
// to that volume's trash; where it has none they are passed over as read-only ones are, unless
// erase = delete.
TEST(EraseScreenVolume, TaggedNotesGoToTheirVolumesTrashOrStay) {
    struct Case {
        const char* what;
        bool trashBlocked; // a file stands where the volume's trash would be
        EraseMode erase;
        const char* left; // the notes folder afterwards
        bool trashed;     // the tagged notes are in the volume's trash
    };
    static const Case kCases[] = {
        {"into the volume's trash", false, EraseMode::Trash, "JAN1293.NOT", true},
        {"no trash on the volume: passed over", true, EraseMode::Trash,
         "JAN1093.NOT JAN1193.NOT JAN1293.NOT", false},
        {"no trash on the volume, erase = delete", true, EraseMode::Delete, "JAN1293.NOT", false},
    };
    const std::string uid = std::to_string(getuid());
    for (const Case& c : kCases) {
        const auto unavailable = testing::OnSecondVolume([&](const std::string& mounted) {
            const std::string top = std::filesystem::canonical(mounted).string();
            const std::string trash = top + "/.Trash-" + uid;
            if (c.trashBlocked) {
                testing::WriteBytes(trash, "not a folder");
            }
            std::filesystem::create_directories(top + "/notes");
            testing::CurrentDirectoryGuard inNotes(top + "/notes");
            for (const char* name : {"JAN1093.NOT", "JAN1193.NOT", "JAN1293.NOT"}) {
                testing::WriteBytes(top + "/notes/" + name, std::string(name) + " text\r\n");
            }
            MachineSettings settings = HeadlessSettings();
            settings.erase = c.erase;
            Session s(settings);
            s.Keys({"E", keys::Enter, keys::Enter, "D", "Y", keys::Esc});
            EXPECT_EQ(s.Run().exitStatus, 0) << c.what;
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(top + "/notes")) {
                left.push_back(entry.path().filename().string());
            }
            std::sort(left.begin(), left.end());
            std::string listing;
            for (const std::string& name : left) {
                listing += (listing.empty() ? "" : " ") + name;
            }
            EXPECT_EQ(listing, c.left) << c.what;
            for (const char* name : {"JAN1093.NOT", "JAN1193.NOT"}) {
                EXPECT_EQ(testing::ReadBytes(trash + "/files/" + name),
                          c.trashed ? std::string(name) + " text\r\n" : "")
                    << c.what << ": " << name;
                const std::string record =
                    testing::ReadBytes(trash + "/info/" + std::string(name) + ".trashinfo");
                EXPECT_EQ(record.rfind("[Trash Info]\nPath=notes/" + std::string(name) + "\n", 0),
                          c.trashed ? 0u : std::string::npos)
                    << c.what << ": " << record;
            }
            EXPECT_FALSE(std::filesystem::exists(s.Trash())) << c.what;
        });
        if (unavailable) {
            GTEST_SKIP() << "no second file system: " << *unavailable;
        }
    }
}

} // namespace
} // namespace qb
