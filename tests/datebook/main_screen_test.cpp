// The calendar's main screen: the day-cell table and the grid of a month, the highlighted
// day, note indicators lit for existing note files, the fonts the grid uses, the clock texts
// and the date caption.
#include "datebook_fixture.h"
#include "font_text.h"
#include "headless_machine.h"
#include "main_screen.h"
#include "note_files.h"
#include "startup.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qb {
namespace {

using testing::ScratchDirectory;

// A calendar started on 5 January 1993 in a scratch directory, without its loop.
class MainScreenTest : public ::testing::Test {
protected:
    // The body runs once all members exist, so StartUp gets a finished Datebook. The date fixed
    // here is what the header and clock tests expect: Tuesday, 5 January 1993, 09:30:00.
    MainScreenTest() : pc(LocalTime{1993, 1, 5, 9, 30, 0, 0}), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        StartUp(db, "");
    }

    // The colour of a pixel relative to the top-left corner of day `day`'s cell.
    int CellPixel(int day, int dx, int dy) {
        // Days count from 1 and table entries from 0, so day 5 is entry 4. The day must belong to
        // the month drawn last: an entry past its end holds 0, 0 and would read the screen's
        // corner instead of a cell, and day 0 would wrap to a huge index.
        const size_t i = static_cast<size_t>(day - 1);
        return pc.vga().Pixel(db.cells.x[i] + dx, db.cells.y[i] + dy);
    }
    // Face colours of a day's three indicators, at pixels that no letter covers.
    std::array<int, 3> IndicatorFaces(int day) {
        // The order is D, M, Y. D spans the upper left of the cell, with M and Y side by side
        // below it, so the offsets (5, 10), (3, 20) and (18, 20) each fall in a different
        // indicator.
        return {CellPixel(day, 5, 10), CellPixel(day, 3, 20), CellPixel(day, 18, 20)};
    }

    // Members are built in this order and destroyed in reverse: the scratch directory exists
    // before the machine and outlives it, and the machine outlives the Datebook that was handed
    // it.
    ScratchDirectory dir{true};
    HeadlessMachine pc;
    Datebook db;
};

// Compares the whole table with a formula for the cell positions: columns are 54 pixels apart from
// x 45, rows 35 apart from y 140.
TEST_F(MainScreenTest, DayCellTables) {
    struct Case {
        int16_t month, year;
        int firstColumn; // 1 = Sunday
        int days;
        int rows;
    };
    static const Case kCases[] = {
        {2, 1998, 1, 28, 4}, // starts on a Sunday: four rows, rows 5 and 6 black
        {2, 1993, 2, 28, 5}, // day 28 alone in row 5
        {5, 1993, 7, 31, 6}, // day 31 in row 6
        {2, 1996, 5, 29, 5}, {4, 1993, 5, 30, 5}, {8, 1992, 7, 31, 6},
    };
    // The months run on one Datebook, so entries left from a longer month would show: February
    // 1996 with 29 days follows May 1993 with 31, and its entries 29 and 30 must be back at 0.
    for (const Case& c : kCases) {
        // Drawing the grid also fills db.cells, which the checks below read.
        DrawMonthGrid(db, c.month, 1, c.year);
        for (size_t i = 0; i < DayCells::kEntries; ++i) {
            if (static_cast<int>(i) < c.days) {
                // Place counts cells from the Sunday of row 1, starting at 0. For 28 February 1993
                // it is 2 - 1 + 27 = 28, so column 28 % 7 = 0 gives x 45 and row 28 / 7 = 4 gives
                // y 280.
                const int place = c.firstColumn - 1 + static_cast<int>(i);
                EXPECT_EQ(db.cells.x[i], 45 + 54 * (place % 7))
                    << c.month << "/" << c.year << " #" << i;
                EXPECT_EQ(db.cells.y[i], 140 + 35 * (place / 7))
                    << c.month << "/" << c.year << " #" << i;
                EXPECT_EQ(db.cells.day[i], i + 1) << c.month << "/" << c.year << " #" << i;
            } else {
                EXPECT_EQ(db.cells.x[i], 0) << c.month << "/" << c.year << " #" << i;
                EXPECT_EQ(db.cells.y[i], 0) << c.month << "/" << c.year << " #" << i;
                EXPECT_EQ(db.cells.day[i], 0) << c.month << "/" << c.year << " #" << i;
            }
        }
        // Below the last row the grid's background stays black.
        const int bottom = 140 + 35 * c.rows;
        // With four rows the black area starts at y 280, with five at 315. With six it would start
        // at 350, past the limit, so nothing is sampled. Looking at one pixel in three both ways
        // keeps the loop short, and ASSERT ends the test at the first wrong pixel instead of
        // reporting thousands.
        for (int y = bottom; y <= 348; y += 3) {
            for (int x = 45; x <= 422; x += 3) {
                ASSERT_EQ(pc.vga().Pixel(x, y), 0)
                    << c.month << "/" << c.year << " at " << x << "," << y;
            }
        }
    }
}

// The positions are written out as plain numbers, so a mistake in the formula of the table test
// cannot hide here as well.
TEST_F(MainScreenTest, SpotCellsOfTheExampleMonths) {
    DrawMonthGrid(db, 2, 1, 1993);
    EXPECT_EQ(db.cells.x[0], 99); // row 1, column 2
    EXPECT_EQ(db.cells.y[0], 140);
    EXPECT_EQ(db.cells.x[27], 45); // row 5, column 1
    EXPECT_EQ(db.cells.y[27], 280);
    DrawMonthGrid(db, 5, 1, 1993);
    // 1 May 1993 is a Saturday, so the 31st has place 6 + 30 = 36: column 36 % 7 = 1 and row 36 /
    // 7 = 5, both counted from 0.
    EXPECT_EQ(db.cells.x[30], 99); // row 6, column 2
    EXPECT_EQ(db.cells.y[30], 315);
    DrawMonthGrid(db, 2, 1, 1998);
    EXPECT_EQ(db.cells.x[27], 369);
    EXPECT_EQ(db.cells.y[27], 245);
    // May 1993, drawn just before, had its 23rd in this cell, so the check also shows that a
    // shorter month erases what the longer one left.
    EXPECT_EQ(pc.vga().Pixel(45 + 20, 280 + 15), 0); // first cell of row 5: no day
}

TEST_F(MainScreenTest, EmptyCellsStayBlackAndDayCellsAreDrawn) {
    DrawMonthGrid(db, 2, 1, 1993);
    // February 1993 starts on a Monday, which leaves the first cell of row 1 without a day.
    EXPECT_EQ(pc.vga().Pixel(45 + 20, 140 + 20), 0); // Sunday before the 1st
    EXPECT_EQ(CellPixel(1, 0, 0), 15);               // the cell's light edge
    EXPECT_EQ(CellPixel(1, 10, 33), 8);              // its dark bottom edge
}

TEST_F(MainScreenTest, TheSelectedDayIsHighlighted) {
    // The 31st falls on a Sunday and stands alone in row 6, so the highlight is tested in the
    // lowest row the grid can have.
    DrawMonthGrid(db, 1, 31, 1993);
    // The number panel's top left corner is at offset (31, 3) in the cell. Offset (33, 5) lies
    // just inside its edge, where the digits do not reach.
    EXPECT_EQ(CellPixel(31, 33, 5), 4);  // red number panel
    EXPECT_EQ(CellPixel(31, 31, 3), 12); // with a light red edge
    EXPECT_EQ(CellPixel(30, 33, 5), 7);  // the others are grey
    EXPECT_EQ(CellPixel(30, 31, 3), 15);
}

// Day 5 has a note of each kind, day 9 just a monthly one. Day 6 has files that must not count for
// January, and day 4 has none.
TEST_F(MainScreenTest, IndicatorsLightForExistingNoteFiles) {
    dir.Write("JAN593.NOT", "daily\r\n");
    dir.Write("MMM5YY.NOT", "monthly\r\n");
    dir.Write("JAN5YY.NOT", "");      // an empty file is a note too
    dir.Write("mmm9yy.not", "x\r\n"); // names match without regard to case
    dir.Write("FEB6YY.NOT", "x\r\n"); // another month's yearly note
    dir.Write("JAN693.TXT", "x\r\n"); // not a note
    // The files were put in the folder after StartUp and not through pc.files(), so its view of
    // the folder is invalidated before the grid looks for notes.
    pc.files().Invalidate();
    DrawMonthGrid(db, 1, 1, 1993);
    struct Case {
        int day;
        std::array<int, 3> faces; // D, M, Y: 5 lit, 7 dark
    };
    static const Case kCases[] = {
        {5, {5, 5, 5}},
        {9, {7, 5, 7}},
        {6, {7, 7, 7}},
        {4, {7, 7, 7}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IndicatorFaces(c.day), c.faces) << "day " << c.day;
    }
    // The monthly note of the 5th lights in every month, the daily one only in January 1993.
    DrawMonthGrid(db, 1, 1, 1994);
    // JAN593 names the year 93, so D goes dark in 1994, while the yearly and monthly notes carry
    // no year and stay lit.
    EXPECT_EQ(IndicatorFaces(5), (std::array<int, 3>{7, 5, 5}));
    // In March the yearly note no longer applies either, since its name is tied to January. Only M
    // is left.
    DrawMonthGrid(db, 3, 1, 1993);
    EXPECT_EQ(IndicatorFaces(5), (std::array<int, 3>{7, 5, 7}));
}

TEST_F(MainScreenTest, TheGridLeavesFontOneLoadedAndTitlesInTheChosenFont) {
    LoadFont(db.tk, 1);
    // A copy is needed because the next LoadFont replaces the contents of db.tk.font.
    const std::vector<uint8_t> fontOne = db.tk.font;
    LoadFont(db.tk, 2);
    const std::vector<uint8_t> fontTwo = db.tk.font;
    // If both fonts had the same bytes, the comparisons below would prove nothing, so the test
    // stops here.
    ASSERT_NE(fontOne, fontTwo);

    // The title drawn in font 2 differs from the same title drawn in font 1; either way the
    // grid leaves font 1 loaded.
    DrawMonthGrid(db, 1, 1, 1993);
    // Font 2 was loaded when the grid was drawn, so finding font 1 here means the grid itself
    // switched.
    EXPECT_EQ(db.tk.font, fontOne);
    LoadFont(db.tk, 1);
    DrawMonthGrid(db, 1, 1, 1993);
    // Copies the title area, 378 pixels wide like the seven columns and ending at y 114, just
    // above the weekday heading. Neither the heading nor the day cells can then cause a
    // difference.
    auto titlePixels = [&] {
        std::vector<uint8_t> pixels;
        for (int y = 80; y <= 114; ++y) {
            for (int x = 45; x <= 422; ++x) {
                pixels.push_back(pc.vga().Pixel(x, y));
            }
        }
        return pixels;
    };
    const std::vector<uint8_t> titleInFontOne = titlePixels();
    // The previous grid left font 1 loaded. Without this line both titles would be drawn in the
    // same font and the last check would fail.
    LoadFont(db.tk, 2);
    DrawMonthGrid(db, 1, 1, 1993);
    EXPECT_NE(titlePixels(), titleInFontOne);
}

TEST(MainScreen, ClockTexts) {
    struct Case {
        const char* time;
        const char* clock;
    };
    // The hour after midnight stays 00 and does not become 12. Noon keeps 12 and turns to PM, and
    // from 13 on 12 is subtracted, so 13:30:00 becomes 01:30:00 PM. Minutes and seconds pass
    // through unchanged.
    static const Case kCases[] = {
        {"00:15:00", "00:15:00 AM"}, {"00:00:00", "00:00:00 AM"}, {"09:05:07", "09:05:07 AM"},
        {"11:59:59", "11:59:59 AM"}, {"12:00:00", "12:00:00 PM"}, {"12:59:59", "12:59:59 PM"},
        {"13:30:00", "01:30:00 PM"}, {"23:59:59", "11:59:59 PM"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ClockText(c.time), c.clock) << c.time;
    }
}

// Text drawn with PutText on a fresh screen, for comparing with what a routine drew.
bool ShowsPutText(Machine& pc, const std::string& text, int x, int y, int fg, int bg) {
    // The text goes to a second machine so that the screen under test is not touched. Its time
    // does not matter, as no clock is drawn there.
    HeadlessMachine reference(LocalTime{});
    Toolkit tk(reference, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(tk, 1);
    PutText(tk, text, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(fg),
            static_cast<int16_t>(bg));
    // Compares the text's whole box, 16 rows high and 8 pixels a character, background included.
    // The 26 characters of the date caption at x 280 cover x 280 to 487. An empty text has no box
    // and gives true.
    for (int py = y; py < y + 16; ++py) {
        for (int px = x; px < x + 8 * static_cast<int>(text.size()); ++px) {
            if (pc.vga().Pixel(px, py) != reference.vga().Pixel(px, py)) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(MainScreenTest, TheClockAndTheDateCaptionShowInTheHeader) {
    LoadFont(db.tk, 1);
    DrawMainScreen(db);
    EXPECT_TRUE(ShowsPutText(pc, "Tuesday, January 5th, 1993", 280, 24, 7, 1));
    std::string text;
    ShowClock(db, text);
    EXPECT_EQ(text, "09:30:00 AM");
    EXPECT_TRUE(ShowsPutText(pc, "09:30:00 AM", 109, 25, 7, 1));
    // A text differing just in its last digit must not match, which shows that the pixel
    // comparison can tell two times apart.
    EXPECT_FALSE(ShowsPutText(pc, "09:30:01 AM", 109, 25, 7, 1));
}

// The clock drawn over itself as time goes on shows what drawing it anew shows, across the
// change of a second, a minute, an hour and noon, and of the font it is drawn in.
TEST(MainScreenClock, DrawnOverItselfItShowsWhatDrawingItAnewShows) {
    struct Case {
        LocalTime start;
        int16_t fontAfter; // the font loaded before the second drawing; 0: font 1 stays
        const char* after; // the clock one second later
    };
    static const Case kCases[] = {
        {{1993, 1, 5, 9, 30, 0, 0}, 0, "09:30:01 AM"},
        {{1993, 1, 5, 9, 30, 59, 0}, 0, "09:31:00 AM"},
        {{1993, 1, 5, 9, 59, 59, 0}, 0, "10:00:00 AM"},
        {{1993, 1, 5, 11, 59, 59, 0}, 0, "12:00:00 PM"},
        {{1993, 1, 5, 12, 59, 59, 0}, 0, "01:00:00 PM"},
        {{1993, 1, 5, 9, 30, 0, 0}, 2, "09:30:01 AM"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir{true};
        HeadlessMachine pc(c.start);
        Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
        StartUp(db, "");
        LoadFont(db.tk, 1);
        std::string text;
        ShowClock(db, text);
        pc.Sleep(1000000);
        if (c.fontAfter != 0) {
            LoadFont(db.tk, c.fontAfter);
        }
        ShowClock(db, text);
        EXPECT_EQ(text, c.after);
        std::array<Vga::Plane, 4> drawnOver;
        for (int p = 0; p < 4; ++p) {
            drawnOver[static_cast<size_t>(p)] = pc.vga().plane(p);
        }
        // The same time drawn whole, as on a clock's place drawn anew.
        db.clockCells.clear();
        ShowClock(db, text);
        for (int p = 0; p < 4; ++p) {
            EXPECT_TRUE(pc.vga().plane(p) == drawnOver[static_cast<size_t>(p)])
                << c.after << " font " << c.fontAfter << ", plane " << p;
        }
    }
}

TEST_F(MainScreenTest, TheClockDrawnOnAMainScreenDrawnAnewIsWhole) {
    LoadFont(db.tk, 1);
    std::string text;
    ShowClock(db, text);
    DrawMainScreen(db);
    // The same second: nothing of the time changed, but its place was drawn empty.
    ShowClock(db, text);
    EXPECT_TRUE(ShowsPutText(pc, "09:30:00 AM", 109, 25, 7, 1));
}

// One pixel for each part, so a failure names the part that is wrong. The complete frame is
// compared in a later test.
TEST_F(MainScreenTest, MainScreenFrame) {
    DrawMainScreen(db);
    struct Case {
        const char* what;
        int x, y, colour;
    };
    static const Case kCases[] = {
        {"background", 2, 2, 1},
        {"outer window's light edge", 100, 10, 11},
        {"main panel's face", 30, 200, 4},
        {"Esc button's face", 560, 340, 4},
        {"Print button's face", 570, 265, 2},
        {"Erase button's face", 570, 300, 5},
        {"Prev Year button's face", 570, 118, 7},
        {"title strip's face", 45, 410, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(pc.vga().Pixel(c.x, c.y), c.colour) << c.what;
    }
}

TEST_F(MainScreenTest, ButtonsPressedAndUp) {
    DrawMainScreen(db);
    struct Case {
        MainButton button;
        int x, y; // a pixel of its top edge
        int up, pressed;
    };
    static const Case kCases[] = {
        {MainButton::PrevYear, 500, 100, 15, 8}, {MainButton::NextDay, 500, 215, 15, 8},
        {MainButton::Print, 500, 238, 10, 8},    {MainButton::Erase, 500, 272, 13, 8},
        {MainButton::Esc, 500, 307, 12, 8},
    };
    for (const Case& c : kCases) {
        // Pressed comes first, then up on the same spot, so the second drawing has to cover the
        // first completely at this edge.
        DrawMainButton(db, c.button, true);
        EXPECT_EQ(pc.vga().Pixel(c.x, c.y), c.pressed) << static_cast<int>(c.button);
        DrawMainButton(db, c.button, false);
        EXPECT_EQ(pc.vga().Pixel(c.x, c.y), c.up) << static_cast<int>(c.button);
    }
}

// The first pixels where the screen differs from the reference, "" when it does not.
std::string Differences(const Vga& screen, const Vga& reference) {
    std::string out;
    int total = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            // The count goes up at each differing pixel, because it stands after the && and is
            // evaluated only when the colours differ. The first four, from the top left row by
            // row, are described and the rest merely counted, which keeps the message readable.
            if (screen.Pixel(x, y) != reference.Pixel(x, y) && total++ < 4) {
                out += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       std::to_string(screen.Pixel(x, y)) + " not " +
                       std::to_string(reference.Pixel(x, y));
            }
        }
    }
    return total == 0 ? "" : out + " ... " + std::to_string(total) + " pixels differ";
}

// A screen with font 1 loaded, for drawing what a routine should have drawn.
struct ReferenceScreen {
    // Font 1 is loaded here because PutText and DrawText draw with the toolkit's font, and the
    // texts under test are in font 1. The machine is declared before the toolkit that is built on
    // it.
    ReferenceScreen() : pc(LocalTime{1993, 1, 5, 9, 30, 0, 0}), tk(pc, QUILLBOOK_TEST_DATA_DIR) {
        LoadFont(tk, 1);
    }
    HeadlessMachine pc;
    Toolkit tk;
};

TEST_F(MainScreenTest, TheFrameIsDrawnInItsColours) {
    DrawMainScreen(db);
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    Toolkit& tk = ref.tk;
    // The order matters from here on: each window is painted over what lies beneath it, and its
    // texts follow. No day grid and no time of day appear, since DrawMainScreen leaves those to
    // DrawMonthGrid and ShowClock.
    vga.FillBox(0, 0, 640, 480, 1);
    DrawWindow(vga, 9, 10, 625, 460, 11, 8, 9, 9, 0);
    DrawWindow(vga, 51, 21, 560, 44, 8, 11, 1, 1, -1);
    DrawWindow(vga, 40, 390, 590, 430, 7, 8, 0, 12, 1);
    PutText(tk, "quillbook", 80, 402, 15, 0);
    PutText(tk, "OPAL", 160, 402, 14, 0);
    RomText(vga, "(tm)", 200, 402, 8, 0, 6);
    PutText(tk, "v5.0.0", 240, 402, 7, 0);
    PutText(tk, "Calendar/Notepad Module", 330, 402, 11, 0);
    PutText(tk, "Date: ", 235, 24, 15, 1);
    PutText(tk, "Tuesday, January 5th, 1993", 280, 24, 7, 1);
    PutText(tk, "Time: ", 66, 24, 15, 1);
    DrawWindow(vga, 25, 60, 600, 368, 12, 8, 4, 14, 1);
    DrawWindow(vga, 35, 70, 432, 358, 7, 8, 0, 9, -1);
    DrawWindow(vga, 433, 70, 590, 358, 7, 8, 0, 9, -1);
    DrawBevel(vga, 45, 115, 422, 139, 0, 9, 8, 1);
    // The weekday letters are drawn twice, in black one pixel right and down, then in colour 9 on
    // top. The other way round the shadow would cover the letters. Their spacing of 54 is that of
    // the day columns.
    FontTextWide(vga, "SMTWTFS", 64, 121, 54, 0, 0, tk.font);
    FontTextWide(vga, "SMTWTFS", 63, 120, 54, 0, 9, tk.font);
    DrawBevel(vga, 443, 80, 580, 99, 0, 9, 8, 1);
    DrawText(tk, "Select Option", 457, 86, 1, 9, 8, 0, 0);
    // The option buttons are the next test's: their column is blanked on both screens.
    vga.FillBox(440, 99, 582, 349, 0);
    // Both screens must be blanked with the same box, or the box itself would count as a
    // difference.
    pc.vga().FillBox(440, 99, 582, 349, 0);
    EXPECT_EQ(Differences(pc.vga(), vga), "");
}

TEST_F(MainScreenTest, OptionButtonsUpAndPressedInTheirColours) {
    struct Case {
        MainButton button;
        bool pressed;
        // A pressed button swaps the light and dark edge colours, which makes it look sunken: 15,
        // 8 becomes 8, 15. Print and Erase also change their frame to 0.
        int16_t x1, y1, x2, y2, light, dark, face, frame; // DrawWindow, no shadow
        const char* text;
        // Pressing does not change the text in one uniform way: the year buttons, Next Day and Esc
        // turn inverse, the month buttons and Prev Day get an underline, and Print and Erase,
        // underlined already, add inverse. Hence a row of its own for both states.
        int16_t x, y, style, colour, spacing, underline, inverse; // DrawText
    };
    static const Case kCases[] = {
        {MainButton::PrevYear, false, 443, 100, 580, 122, 15, 8, 7, 7, "-    Prev Year", 456, 108,
         1, 15, 8, 0, 0},
        {MainButton::PrevYear, true, 443, 100, 580, 122, 8, 15, 7, 7, "-    Prev Year", 456, 108, 1,
         15, 8, 0, 1},
        {MainButton::NextYear, false, 443, 123, 580, 145, 15, 8, 7, 7, "+    Next Year", 456, 131,
         1, 15, 8, 0, 0},
        {MainButton::NextYear, true, 443, 123, 580, 145, 8, 15, 7, 7, "+    Next Year", 456, 131, 1,
         15, 8, 0, 1},
        {MainButton::PrevMonth, false, 443, 146, 580, 168, 15, 8, 7, 7, "\x1B   Prev Month", 456,
         154, 1, 15, 8, 0, 0},
        {MainButton::PrevMonth, true, 443, 146, 580, 168, 8, 15, 7, 7, "\x1B   Prev Month", 456,
         154, 1, 15, 8, 1, 0},
        {MainButton::NextMonth, false, 443, 169, 580, 191, 15, 8, 7, 7, "\x1A   Next Month", 456,
         177, 1, 15, 8, 0, 0},
        {MainButton::NextMonth, true, 443, 169, 580, 191, 8, 15, 7, 7, "\x1A   Next Month", 456,
         177, 1, 15, 8, 1, 0},
        {MainButton::PrevDay, false, 443, 192, 580, 214, 15, 8, 7, 7, "\x18     Prev Day", 456, 199,
         1, 15, 8, 0, 0},
        {MainButton::PrevDay, true, 443, 192, 580, 214, 8, 15, 7, 7, "\x18     Prev Day", 456, 199,
         1, 15, 8, 1, 0},
        {MainButton::NextDay, false, 443, 215, 580, 237, 15, 8, 7, 7, "\x19     Next Day ", 456,
         222, 1, 15, 8, 0, 0},
        {MainButton::NextDay, true, 443, 215, 580, 237, 8, 15, 7, 7, "\x19     Next Day ", 456, 222,
         1, 15, 8, 0, 1},
        {MainButton::Print, false, 443, 238, 580, 271, 10, 8, 2, 10, "Print    Notes", 456, 251, 1,
         10, 8, 1, 0},
        {MainButton::Print, true, 443, 238, 580, 271, 8, 10, 2, 0, "Print    Notes", 456, 251, 1,
         10, 8, 1, 1},
        {MainButton::Erase, false, 443, 272, 580, 306, 13, 8, 5, 13, "Erase    Notes", 456, 285, 1,
         13, 8, 1, 0},
        {MainButton::Erase, true, 443, 272, 580, 306, 8, 13, 5, 0, "Erase    Notes", 456, 285, 1,
         13, 8, 1, 1},
        {MainButton::Esc, false, 443, 307, 580, 348, 12, 8, 4, 12, "Esc", 456, 320, 2, 12, 10, 0,
         0},
        {MainButton::Esc, true, 443, 307, 580, 348, 8, 12, 4, 12, "Esc", 456, 320, 2, 12, 10, 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + (c.pressed ? ", pressed" : ", up"));
        // Colour 6 occurs in none of the rows, so a pixel the button leaves unpainted, or paints
        // outside its rectangle, shows up against the reference.
        pc.vga().Clear(6);
        DrawMainButton(db, c.button, c.pressed);
        ReferenceScreen ref;
        ref.pc.vga().Clear(6);
        DrawWindow(ref.pc.vga(), c.x1, c.y1, c.x2, c.y2, c.light, c.dark, c.face, c.frame, -1);
        DrawText(ref.tk, c.text, c.x, c.y, c.style, c.colour, c.spacing, c.underline, c.inverse);
        EXPECT_EQ(Differences(pc.vga(), ref.pc.vga()), "");
    }
}

TEST_F(MainScreenTest, ADayCellPressedShowsSunkenPanels) {
    // Day 5 (entry 4) of January 1993, the selected day, a Tuesday, lies at (153, 175).
    struct Case {
        const char* what;
        std::function<void(Datebook&)> press;
        // The rectangles are screen positions for this one cell: the day number's left edge 184 is
        // 153 + 31, its top 178 is 175 + 3.
        int16_t x1, y1, x2, y2; // DrawBevel, colours 8, 15, 7
        const char* text;
        int16_t x, y, style, spacing; // DrawText in colour 15, inverse
    };
    const Case cases[] = {
        {"the day number", [](Datebook& d) { DrawDayNumberPressed(d, 4); }, 184, 178, 203, 206,
         " 5", 181, 183, 2, 6},
        {"the D indicator", [](Datebook& d) { DrawIndicatorPressed(d, 4, Indicator::Daily); }, 155,
         178, 183, 192, "D", 165, 181, 1, 7},
        {"the M indicator", [](Datebook& d) { DrawIndicatorPressed(d, 4, Indicator::Monthly); },
         155, 192, 169, 206, "M", 158, 195, 1, 7},
        {"the Y indicator", [](Datebook& d) { DrawIndicatorPressed(d, 4, Indicator::Yearly); }, 170,
         192, 183, 206, "Y", 173, 195, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drawn anew for each case, which puts back the panel the previous case pressed.
        DrawMonthGrid(db, 1, 5, 1993);
        // The numbers in the table hold only for this position. January 1993 starts on a Friday,
        // so the 5th has place 5 + 4 = 9: x is 45 + 54 * 2 = 153 and y is 140 + 35 = 175.
        ASSERT_EQ(db.cells.x[4], 153);
        ASSERT_EQ(db.cells.y[4], 175);
        ReferenceScreen ref;
        // The screen is copied before the press, so the comparison covers exactly what the press
        // changes and a stray pixel elsewhere is found too.
        ref.pc.vga() = pc.vga();
        c.press(db);
        DrawBevel(ref.pc.vga(), c.x1, c.y1, c.x2, c.y2, 0, 8, 15, 7);
        DrawText(ref.tk, c.text, c.x, c.y, c.style, 15, c.spacing, 0, 1);
        EXPECT_EQ(Differences(pc.vga(), ref.pc.vga()), "");
    }
}

} // namespace
} // namespace qb
