// Tests of the scrolling input field on the headless machine: the keys (a table of scripted
// keys with the text, key, column and view they end with), the character sets, the mouse
// (a click in the field, outside it and on another row, an edge column held down), the cursor
// mark in its place and colour, the exit colours, the double quote that cannot be typed, and
// the clock hook.
#include "bios/key_texts.h"
#include "colours.h"
#include "font_text.h"
#include "headless_machine.h"
#include "scroll_input.h"
#include "support.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

// The clock test expects the texts to start at 10:00:00, so they depend on this value.
constexpr LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};

// A field of 5 columns onto 8 characters at row 2, columns 3-7 (pixels x 16-55, y 16-31).
constexpr int16_t kRow = 2;
// Columns and rows count from 1, so column 3 starts at pixel 8 * (3 - 1) = 16.
constexpr int16_t kLeft = 3;
// The view is narrower than the text so that it has to scroll. With 5 columns onto 8 characters,
// its first position runs from 1 to 4.
constexpr int16_t kWidth = 5;
constexpr int16_t kMax = 8;

// A machine with font and mouse ready, plus the script that will drive it. Keys and clicks are
// queued first; Run then starts the field, which meets them as the machine's time passes. The
// tests take a new one for each case.
struct Desk {
    // The toolkit is built on the machine, so pc has to be declared before tk.
    Desk() : pc(kStart), tk(pc, QUILLBOOK_TEST_DATA_DIR) {
        LoadFont(tk, 1);
        MouseReset(tk);
        pc.idleLimitMicros = 1000000;
        // Script times are in microseconds. The first event comes 10 ms after the start.
        pc.At(10000);
    }
    ScrollField Field(const std::string& text, int16_t charSet = char_set::kAny) const {
        ScrollField f;
        f.text = text;
        // On entry this is the first text position in view. On return the field holds something
        // else here: the cursor's column within the field, counted from 1.
        f.scroll = 1;
        f.width = kWidth;
        f.maxLength = kMax;
        f.charSet = charSet;
        f.row = kRow;
        f.cursorColumn = kLeft;
        f.colour = colours::kYellow;
        f.background = colours::kBlack;
        // The exit colours differ from the yellow on black used while editing, so the tests can
        // tell whether the field was repainted on leaving.
        f.exitColour = colours::kBlack;
        f.exitBackground = colours::kLightGrey;
        return f;
    }
    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
            // A pause of 60 ms after each key keeps them apart in time, and lets further calls add
            // to the script where this one stopped.
            pc.Key(k).Wait(60000);
        }
    }
    // Runs the field; false when the script ran out first.
    bool Run(ScrollField& f, const ClockRoutine& clock = {}) {
        // The field is changed in place through the reference. When the script runs out the
        // exception leaves ScrollInput in the middle of its wait, so the screen still shows the
        // editing state, which the cursor and colour tests then read.
        try {
            ScrollInput(tk, f, clock);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    HeadlessMachine pc;
    Toolkit tk;
};

// The field's pixels as they should look showing `shown` in these colours.
int FieldDifferences(Desk& desk, const std::string& shown, int16_t colour, int16_t background) {
    // The expected picture is drawn on a second machine with the same font, so the screen under
    // test is read and not touched.
    HeadlessMachine ref(kStart);
    Toolkit tk(ref, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(tk, 1);
    const int x = 8 * (kLeft - 1);
    const int y = 16 * (kRow - 1);
    ref.vga().FillBox(x, y, x + 8 * kWidth, y + 15, static_cast<uint8_t>(background));
    FontText(ref.vga(), shown, static_cast<int16_t>(x), static_cast<int16_t>(y), 8, 0, colour,
             tk.font);
    int count = 0;
    // Both bounds are included, giving 16 rows and 41 columns, x 16-56. Column 56 lies one past
    // the fifth cell and is compared as well.
    for (int py = y; py <= y + 15; ++py) {
        for (int px = x; px <= x + 8 * kWidth; ++px) {
            count += desk.pc.vga().Pixel(px, py) != ref.vga().Pixel(px, py) ? 1 : 0;
        }
    }
    return count;
}

// The quotes make trailing blanks visible in failure messages, where "abc" and "abc     " would
// otherwise look alike.
std::string Shown(const std::string& text) {
    return "\"" + text + "\"";
}

// A plain character gives its code taken as unsigned, so 0xE9 is 233 and not -23. An extended key
// gives its scan code with a minus sign, Up being -72, which keeps it apart from the characters.
// The field reports the accepting key in the same numbers.
TEST(ScrollInput, KeyNumbers) {
    EXPECT_EQ(KeyNumber(""), 0);
    EXPECT_EQ(KeyNumber("a"), 97);
    EXPECT_EQ(KeyNumber("\xE9"), 233);
    EXPECT_EQ(KeyNumber(keys::Up), -72);
    EXPECT_EQ(KeyNumber(keys::CtrlRight), -116);
    EXPECT_EQ(KeyNumber(keys::Enter), 13);
}

TEST(ScrollInput, KeysAndWhatTheFieldEndsWith) {
    const std::string altR = ExtendedKey(scan::R);
    const std::string altC = ExtendedKey(scan::C);
    struct Case {
        const char* what;
        std::string text;
        int16_t charSet;
        std::vector<std::string> keys;
        std::string result;
        int16_t key;
        // The cursor's column within the field when the field ends (1 = the first): handed back
        // in the cursor column every time, and in scroll too on acceptance.
        int16_t column;
        std::string view;
    };
    using namespace keys;
    const Case kCases[] = {
        {"Enter pads to the buffer's length", "abc", 0, {Enter}, "abc     ", 13, 1, "abc  "},
        {"Esc at once", "abc", 0, {Esc}, "abc", 27, 1, "abc  "},
        {"Esc after edits leaves the text", "abc", 0, {"x", "y", Esc}, "abc", 27, 3, "abc  "},
        {"Esc after the view scrolled shows the text as it came in where the view is",
         "abcdefg",
         0,
         {End, "x", Esc},
         "abcdefg",
         27,
         5,
         "defg "},
        {"typing past the right column scrolls one at a time",
         "",
         0,
         {"a", "b", "c", "d", "e", "f", Enter},
         "abcdef  ",
         13,
         5,
         "cdef "},
        {"the last position keeps taking the last key",
         "",
         0,
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", Enter},
         "abcdefgj",
         13,
         5,
         "defgj"},
        {"insert into a full buffer drops its last character",
         "abcdefgh",
         0,
         {Ins, "X", Enter},
         "Xabcdefg",
         13,
         2,
         "Xabcd"},
        {"Backspace at position 1 does nothing",
         "abc",
         0,
         {Backspace, Enter},
         "abc     ",
         13,
         1,
         "abc  "},
        {"Backspace overwriting blanks the character before",
         "abc",
         0,
         {Right, Right, Backspace, Enter},
         "a c     ",
         13,
         2,
         "a c  "},
        {"Backspace inserting pulls the rest left",
         "abc",
         0,
         {Ins, Right, Right, Backspace, Enter},
         "ac      ",
         13,
         2,
         "ac   "},
        {"Del on the last position blanks it",
         "abcdefgh",
         0,
         {End, Del, Enter},
         "abcdefg ",
         13,
         5,
         "defg "},
        {"Del pulls the rest left", "abcdefgh", 0, {Right, Del, Enter}, "acdefgh ", 13, 2, "acdef"},
        {"End after a short text lands just after it",
         "abc",
         0,
         {End, "d", Enter},
         "abcd    ",
         13,
         5,
         "abcd "},
        {"End of a long text shows its end",
         "abcdefg",
         0,
         {End, Enter},
         "abcdefg ",
         13,
         5,
         "cdefg"},
        {"End of a text filling the field goes past it",
         "abcde",
         0,
         {End, "f", Enter},
         "abcdef  ",
         13,
         5,
         "cdef "},
        {"End of an empty text stays at the start",
         "",
         0,
         {End, "z", Enter},
         "z       ",
         13,
         2,
         "z    "},
        {"Home goes back to position 1",
         "abcdefgh",
         0,
         {End, Home, "Z", Enter},
         "Zbcdefgh",
         13,
         2,
         "Zbcde"},
        {"Ctrl+Right moves a field width less one",
         "abcdefgh",
         0,
         {CtrlRight, "X", Enter},
         "abcdXfgh",
         13,
         5,
         "bcdXf"},
        {"Ctrl+Right past the edge scrolls by that much",
         "abcdefgh",
         0,
         {CtrlRight, CtrlRight, "X", Enter},
         "abcdefgX",
         13,
         5,
         "defgX"},
        {"Ctrl+Left moves back a field width less one",
         "abcdefgh",
         0,
         {End, CtrlLeft, "X", Enter},
         "abcXefgh",
         13,
         2,
         "Xefgh"},
        {"Ctrl+Left past the edge scrolls back a width and one",
         "abcdefgh",
         0,
         {End, CtrlLeft, CtrlLeft, "X", Enter},
         "Xbcdefgh",
         13,
         2,
         "Xbcde"},
        {"Left at the left edge scrolls back one",
         "abcdefgh",
         0,
         {End, Left, Left, Left, Left, Left, "X", Enter},
         "abXdefgh",
         13,
         2,
         "Xdefg"},
        {"Alt+R undoes every edit", "abc", 0, {"X", "Y", altR, Enter}, "abc     ", 13, 3, "abc  "},
        {"Alt+C clears", "abc", 0, {altC, Enter}, "        ", 13, 1, "     "},
        {"Tab accepts", "ab", 0, {Tab}, "ab      ", 9, 1, "ab   "},
        {"Up accepts", "ab", 0, {Right, Up}, "ab      ", -72, 2, "ab   "},
        {"Down accepts", "ab", 0, {Down}, "ab      ", -80, 1, "ab   "},
        {"PgUp accepts", "ab", 0, {PgUp}, "ab      ", -73, 1, "ab   "},
        {"PgDn accepts", "ab", 0, {PgDn}, "ab      ", -81, 1, "ab   "},
        {"other keys do nothing",
         "ab",
         0,
         {F(1), Ins, Ins, CtrlN, Enter},
         "ab      ",
         13,
         1,
         "ab   "},
        {"the double quote cannot be typed",
         "",
         0,
         {"a", "\"", "b", Enter},
         "ab      ",
         13,
         3,
         "ab   "},
        {"a text longer than the buffer is cut",
         "abcdefghijk",
         0,
         {Enter},
         "abcdefgh",
         13,
         1,
         "abcde"},
        {"set 1 refuses letters and the cursor stays",
         "",
         char_set::kDigits,
         {"a", "1", "b", "-", " ", "9", ".", Enter},
         "1- 9    ",
         13,
         5,
         "1- 9 "},
        {"set 2 takes e, d and E, D without case",
         "",
         char_set::kNumbers,
         {"1", "e", "E", "d", "x", "^", "/", "+", Enter},
         "1eEd^/+ ",
         13,
         5,
         "d^/+ "},
        {"set 3 takes nothing",
         "ab",
         char_set::kNone,
         {"x", "1", Enter},
         "ab      ",
         13,
         1,
         "ab   "},
        {"set 4 upper-cases",
         "",
         char_set::kUpperCase,
         {"a", "b", "\xE9", Enter},
         "AB\xE9     ",
         13,
         4,
         "AB\xE9  "},
        {"any other set takes any character as typed",
         "",
         7,
         {"a", "[", "\xE9", Enter},
         "a[\xE9     ",
         13,
         4,
         "a[\xE9  "},
    };
    for (const Case& c : kCases) {
        Desk desk;
        ScrollField f = desk.Field(c.text, c.charSet);
        desk.Keys(c.keys);
        ASSERT_TRUE(desk.Run(f)) << c.what;
        EXPECT_EQ(Shown(f.text), Shown(c.result)) << c.what;
        EXPECT_EQ(f.key, c.key) << c.what;
        EXPECT_EQ(f.cursorColumn, kLeft + c.column - 1) << c.what;
        if (c.key != 27) {
            EXPECT_EQ(f.scroll, c.column) << c.what;
        }
        EXPECT_EQ(f.colour, colours::kBlack) << c.what << ": exit colours";
        EXPECT_EQ(f.background, colours::kLightGrey) << c.what;
        EXPECT_EQ(FieldDifferences(desk, c.view, colours::kBlack, colours::kLightGrey), 0)
            << c.what << ": the field shows " << Shown(c.view) << " in its exit colours";
        EXPECT_FALSE(desk.pc.mouse().Visible()) << c.what << ": the pointer is hidden";
    }
}

TEST(ScrollInput, TheCursorMarkShowsWhereTheCursorIsInItsModesColour) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        // A screen column, unlike the field column of the key table: two characters typed from
        // column 3 put the cursor at 5, pixels 32-39.
        int column; // screen column of the cursor
        uint8_t colour;
    };
    const Case kCases[] = {
        {"at the start, overwriting", {}, kLeft, colours::kWhite},
        {"after two characters", {"a", "b"}, kLeft + 2, colours::kWhite},
        {"inserting", {keys::Ins, "a"}, kLeft + 1, colours::kBrightRed},
        {"back to overwriting", {keys::Ins, keys::Ins}, kLeft, colours::kWhite},
        {"at the right edge", {keys::End}, kLeft + kWidth - 1, colours::kWhite},
    };
    for (const Case& c : kCases) {
        Desk desk;
        ScrollField f = desk.Field("abcdefgh");
        desk.Keys(c.keys);
        // None of these keys ends the field, so it is left waiting with its mark on the screen. An
        // accepted field would have been repainted without it.
        ASSERT_FALSE(desk.Run(f)) << c.what << ": still waiting when the script ends";
        const Vga& vga = desk.pc.vga();
        // The mark is one line high, on the last scan line of row 2: 16 * 2 - 1 = 31.
        const int y = 16 * kRow - 1;
        for (int col = kLeft; col < kLeft + kWidth; ++col) {
            for (int k = 0; k < 8; ++k) {
                // The mark fills all eight pixels of its own column, and the other four columns
                // must show plain background on this line. That catches a mark left behind at an
                // earlier place when the cursor moved.
                const uint8_t expected = col == c.column ? c.colour : colours::kBlack;
                EXPECT_EQ(vga.Pixel(8 * (col - 1) + k, y), expected)
                    << c.what << ": column " << col << ", pixel " << k;
            }
        }
    }
}

TEST(ScrollInput, WhileEditingTheFieldShowsInItsColours) {
    Desk desk;
    ScrollField f = desk.Field("abc");
    desk.Keys({"x"});
    ASSERT_FALSE(desk.Run(f));
    // The mark lies on the field's bottom scan line; compare the rows above it.
    HeadlessMachine ref(kStart);
    Toolkit tk(ref, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(tk, 1);
    ref.vga().FillBox(16, 16, 56, 31, colours::kBlack);
    // The typed x replaces the a, as the field starts out overwriting, so "abc" becomes "xbc" and
    // not "xabc".
    FontText(ref.vga(), "xbc  ", 16, 16, 8, 0, colours::kYellow, tk.font);
    for (int y = 16; y < 31; ++y) {
        for (int x = 16; x <= 56; ++x) {
            ASSERT_EQ(desk.pc.vga().Pixel(x, y), ref.vga().Pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(ScrollInput, Clicks) {
    struct Case {
        const char* what;
        // Pixels turn into cells by dividing by 8 or 16 and adding 1. x 35 is column 5, the
        // field's third, so X replaces the c. x 8 is column 2 and x 57 is column 8, the neighbours
        // of the field on either side; y 40 is row 3.
        int x, y;
        std::vector<std::string> keysAfter;
        std::string result;
        int16_t key;
    };
    // Field pixels: x 16-55 (columns 3-7), y 16-31 (row 2).
    const Case kCases[] = {
        {"a click in the field moves the cursor",
         8 * 4 + 3,
         20,
         {"X", keys::Enter},
         "abXdefgh",
         13},
        {"a click on the row left of the field", 8, 20, {}, "abcdefgh", kClickOutside},
        {"a click on the row right of the field", 8 * 7 + 1, 20, {}, "abcdefgh", kClickOutside},
        {"a click on another row", 30, 40, {}, "abcdefgh", kClickOutside},
    };
    for (const Case& c : kCases) {
        Desk desk;
        ScrollField f = desk.Field("abcdefgh");
        // The wait lets the click be dealt with before the next key, so X is typed at the place
        // clicked.
        desk.pc.Click(c.x, c.y, 50000).Wait(100000);
        desk.Keys(c.keysAfter);
        // The clicks outside have no keys after them: the click itself must end the field, or the
        // script would run out and Run return false.
        ASSERT_TRUE(desk.Run(f)) << c.what;
        EXPECT_EQ(Shown(f.text), Shown(c.result)) << c.what;
        EXPECT_EQ(f.key, c.key) << c.what;
    }
}

TEST(ScrollInput, AHeldEdgeColumnScrollsAtAHumanPace) {
    struct Case {
        const char* what;
        int x;                  // where the button is held for a second
        int16_t startScroll;    // the view's first position before
        // The press first puts the cursor in the column clicked, then the repeats move it. On the
        // right that is index 4, so 15 to 17 steps end at 19 to 21. On the left the view starts at
        // position 25, index 24, and ends at 7 to 9. The middle press lands on the third column of
        // a view from 10, index 11, and stays.
        size_t lowest, highest; // where "X" typed afterwards may land (0-based)
    };
    // A press repeats once it has been held more than two ticks, then one column per tick: in a
    // second of about 18 ticks that is 15 to 17 columns, never one per pass of the field.
    const Case kCases[] = {
        {"right edge", 8 * 6 + 4, 1, 4 + 15, 4 + 17},
        {"left edge", 8 * 2 + 4, 25, 24 - 17, 24 - 15},
        {"the middle does not scroll", 8 * 4 + 4, 10, 11, 11},
    };
    for (const Case& c : kCases) {
        Desk desk;
        // Dots throughout make the typed X the one letter to search for. Forty positions leave
        // room for 17 steps either way, so the ends of the text do not stop the scrolling early.
        ScrollField f = desk.Field(std::string(40, '.'));
        f.maxLength = 40;
        f.scroll = c.startScroll;
        desk.pc.MouseMove(c.x, 20).MouseButton(0, true).Wait(1000000).MouseButton(0, false);
        // The pause after the release lets the scrolling stop before X is typed.
        desk.pc.Wait(100000);
        desk.Keys({"X", keys::Enter});
        ASSERT_TRUE(desk.Run(f)) << c.what;
        const size_t at = f.text.find('X');
        // A failed search gives the largest size_t, which would pass the lower bound below, so it
        // is ruled out first.
        ASSERT_NE(at, std::string::npos) << c.what;
        EXPECT_GE(at, c.lowest) << c.what;
        EXPECT_LE(at, c.highest) << c.what;
    }
}

TEST(ScrollInput, TheClockHookRunsWhenTheSecondChanges) {
    Desk desk;
    ScrollField f = desk.Field("");
    // Enter comes at 2.5 seconds, midway between two changes of the clock, so a small delay cannot
    // alter the number of calls: one at the start and one each at 1 and 2 seconds.
    desk.pc.At(2500000);
    desk.Keys({keys::Enter});
    std::vector<std::string> seen;
    // The hook receives the string by reference and writes the current time into it, keeping a
    // copy of each value for the check.
    ASSERT_TRUE(desk.Run(f, [&](std::string& text) {
        text = desk.pc.TimeText();
        seen.push_back(text);
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"10:00:00", "10:00:01", "10:00:02"}));
    // The time seen last stays for the next call: no call until the second changes.
    ScrollField g = desk.Field("");
    // This Enter follows the first by 60 ms, still within 10:00:02. The same desk is used on
    // purpose, as a new one would begin with a call of its own.
    desk.Keys({keys::Enter});
    ASSERT_TRUE(desk.Run(g, [&](std::string&) { seen.push_back("again"); }));
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace qb
