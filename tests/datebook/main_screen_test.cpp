// The calendar's main screen: the day-cell table and the grid of a month, the highlighted
// day, note indicators lit for existing note files, the fonts the grid uses, the clock texts
// and the date caption.
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "main_screen.h"
#include "note_files.h"
#include "startup.h"
#include "windows.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using testing_support::ScratchDirectory;

// A calendar started on 5 January 1993 in a scratch directory, without its loop.
class MainScreenTest : public ::testing::Test {
protected:
    MainScreenTest() : pc(LocalTime{1993, 1, 5, 9, 30, 0, 0}), db(pc, QUILLBOOK_TEST_DATA_DIR) {
        StartUp(db, "");
    }

    // The colour of a pixel relative to the top-left corner of day `day`'s cell.
    int CellPixel(int day, int dx, int dy) {
        const size_t i = static_cast<size_t>(day - 1);
        return pc.vga().Pixel(db.cells.x[i] + dx, db.cells.y[i] + dy);
    }
    // Face colours of a day's three indicators, at pixels that no letter covers.
    std::array<int, 3> IndicatorFaces(int day) {
        return {CellPixel(day, 5, 10), CellPixel(day, 3, 20), CellPixel(day, 18, 20)};
    }

    ScratchDirectory dir{true};
    HeadlessMachine pc;
    Datebook db;
};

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
    for (const Case& c : kCases) {
        DrawMonthGrid(db, c.month, 1, c.year);
        for (size_t i = 0; i < DayCells::kEntries; ++i) {
            if (static_cast<int>(i) < c.days) {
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
        for (int y = bottom; y <= 348; y += 3) {
            for (int x = 45; x <= 422; x += 3) {
                ASSERT_EQ(pc.vga().Pixel(x, y), 0)
                    << c.month << "/" << c.year << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(MainScreenTest, SpotCellsOfTheExampleMonths) {
    DrawMonthGrid(db, 2, 1, 1993);
    EXPECT_EQ(db.cells.x[0], 99); // row 1, column 2
    EXPECT_EQ(db.cells.y[0], 140);
    EXPECT_EQ(db.cells.x[27], 45); // row 5, column 1
    EXPECT_EQ(db.cells.y[27], 280);
    DrawMonthGrid(db, 5, 1, 1993);
    EXPECT_EQ(db.cells.x[30], 99); // row 6, column 2
    EXPECT_EQ(db.cells.y[30], 315);
    DrawMonthGrid(db, 2, 1, 1998);
    EXPECT_EQ(db.cells.x[27], 369);
    EXPECT_EQ(db.cells.y[27], 245);
    EXPECT_EQ(pc.vga().Pixel(45 + 20, 280 + 15), 0); // first cell of row 5: no day
}

TEST_F(MainScreenTest, EmptyCellsStayBlackAndDayCellsAreDrawn) {
    DrawMonthGrid(db, 2, 1, 1993);
    EXPECT_EQ(pc.vga().Pixel(45 + 20, 140 + 20), 0); // Sunday before the 1st
    EXPECT_EQ(CellPixel(1, 0, 0), 15);               // the cell's light edge
    EXPECT_EQ(CellPixel(1, 10, 33), 8);              // its dark bottom edge
}

TEST_F(MainScreenTest, TheSelectedDayIsHighlighted) {
    DrawMonthGrid(db, 1, 31, 1993);
    EXPECT_EQ(CellPixel(31, 33, 5), 4);  // red number panel
    EXPECT_EQ(CellPixel(31, 31, 3), 12); // with a light red edge
    EXPECT_EQ(CellPixel(30, 33, 5), 7);  // the others are grey
    EXPECT_EQ(CellPixel(30, 31, 3), 15);
}

TEST_F(MainScreenTest, IndicatorsLightForExistingNoteFiles) {
    dir.Write("JAN593.NOT", "daily\r\n");
    dir.Write("MMM5YY.NOT", "monthly\r\n");
    dir.Write("JAN5YY.NOT", "");      // an empty file is a note too
    dir.Write("mmm9yy.not", "x\r\n"); // names match without regard to case
    dir.Write("FEB6YY.NOT", "x\r\n"); // another month's yearly note
    dir.Write("JAN693.TXT", "x\r\n"); // not a note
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
    EXPECT_EQ(IndicatorFaces(5), (std::array<int, 3>{7, 5, 5}));
    DrawMonthGrid(db, 3, 1, 1993);
    EXPECT_EQ(IndicatorFaces(5), (std::array<int, 3>{7, 5, 7}));
}

TEST_F(MainScreenTest, TheGridLeavesFontOneLoadedAndTitlesInTheChosenFont) {
    LoadFont(db.tk, 1);
    const std::vector<uint8_t> fontOne = db.tk.font;
    LoadFont(db.tk, 2);
    const std::vector<uint8_t> fontTwo = db.tk.font;
    ASSERT_NE(fontOne, fontTwo);

    // The title drawn in font 2 differs from the same title drawn in font 1; either way the
    // grid leaves font 1 loaded.
    DrawMonthGrid(db, 1, 1, 1993);
    EXPECT_EQ(db.tk.font, fontOne);
    LoadFont(db.tk, 1);
    DrawMonthGrid(db, 1, 1, 1993);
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
    LoadFont(db.tk, 2);
    DrawMonthGrid(db, 1, 1, 1993);
    EXPECT_NE(titlePixels(), titleInFontOne);
}

TEST(MainScreen, ClockTexts) {
    struct Case {
        const char* time;
        const char* clock;
    };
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
    HeadlessMachine reference(LocalTime{});
    Toolkit tk(reference, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(tk, 1);
    PutText(tk, text, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(fg),
            static_cast<int16_t>(bg));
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
    EXPECT_FALSE(ShowsPutText(pc, "09:30:01 AM", 109, 25, 7, 1));
}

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
        DrawMainButton(db, c.button, true);
        EXPECT_EQ(pc.vga().Pixel(c.x, c.y), c.pressed) << static_cast<int>(c.button);
        DrawMainButton(db, c.button, false);
        EXPECT_EQ(pc.vga().Pixel(c.x, c.y), c.up) << static_cast<int>(c.button);
    }
}

} // namespace
} // namespace qb
