// Tests of the suite's look: DrawText's passes and underlines in both colour modes, the
// corners and edges of DrawWindow and DrawBevel, PutText's background, and where LoadFont
// finds its file.
#include "font_text.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "scratch_directory.h"
#include "toolkit.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

// Draws onto a headless machine's screen or loads small font files written on the spot, then
// compares the result with tables of expected values. The drawing tests share a fixture that
// starts from a cleared backdrop and a block font held in memory. Caption and text cases list
// rectangles in paint order, which are repainted on a second screen and compared pixel by pixel,
// while window and bevel cases probe single pixels on both sides of a border. The font tests give
// each test its own pair of folders, one as the current directory and one as the data folder, and
// tell loaded files apart by their first byte.
const LocalTime kStart{1993, 1, 5, 9, 0, 0, 0};
constexpr uint8_t kBackdrop = 3;

// A font whose "A" is a solid 8x16 block and whose other glyphs are blank, so that each pass
// of a caption is a rectangle and a pass painted over another leaves exactly a one-pixel rim.
std::vector<uint8_t> BlockFont() {
    // 256 glyphs of 16 bytes make 4096 bytes, and two spare bytes follow, the same size the
    // LoadFont tests expect of a loaded font. The glyph of code c starts at c * 16, so "A" (65)
    // fills bytes 1040 to 1055.
    std::vector<uint8_t> font(4098, 0);
    for (int r = 0; r < 16; ++r)
        font['A' * 16 + r] = 0xFF;
    return font;
}

// Both corners belong to the rectangle, so an 8 pixel wide cell at x runs from x to x + 7.
struct Rect {
    int x1, y1, x2, y2;
    int colour;
};

// Fixture for the drawing tests. A test draws through pc or tk and then hands Mismatches the
// rectangles it expects. Tests that run several cases on the one screen must clear it to kBackdrop
// before each case.
class ScreenTest : public ::testing::Test {
protected:
    // The font goes straight into the toolkit, so the drawing tests need no font file.
    ScreenTest() : pc(kStart), tk(pc, "") {
        tk.font = BlockFont();
        pc.vga().Clear(kBackdrop);
    }

    // The whole screen against the backdrop with the rectangles painted over it in order.
    std::string Mismatches(const std::vector<Rect>& rects) {
        // The expected picture is painted on a screen of its own. Order matters, because a later
        // rectangle covers an earlier one just as a face pass covers its shadow.
        Vga expected;
        expected.Clear(kBackdrop);
        for (const Rect& r : rects)
            expected.FillBox(r.x1, r.y1, r.x2, r.y2, static_cast<uint8_t>(r.colour & 0x0F));
        std::ostringstream out;
        // Counts the differing pixels, although only the first five are written out. With 7 wrong
        // pixels the text names five and ends in "7 pixels differ".
        int total = 0;
        for (int y = 0; y < Vga::kHeight; ++y) {
            for (int x = 0; x < Vga::kWidth; ++x) {
                // The count goes up only when the pixels differ, because && skips its right side
                // otherwise.
                if (pc.vga().Pixel(x, y) != expected.Pixel(x, y) && total++ < 5)
                    out << " (" << x << "," << y << ") is " << int(pc.vga().Pixel(x, y)) << " not "
                        << int(expected.Pixel(x, y));
            }
        }
        // Nothing is added when the screens match, so an empty string means success and callers
        // compare with "".
        if (total > 0)
            out << " ... " << total << " pixels differ";
        return out.str();
    }

    HeadlessMachine pc;
    Toolkit tk;
};

// Pass rectangles for text "AA" at spacing 10 from the reference point (100, 200).
constexpr int kX = 100;
constexpr int kY = 200;
// Wider than the 8 pixel glyph, so two untouched columns separate the letters and a wrong advance
// shows up as mismatched pixels.
constexpr int kSpacing = 10;

// The two cells of "AA" drawn at (x, y) with the normal (8x16) or tall (8x32) font.
std::vector<Rect> Pass(int x, int y, bool tall, int colour) {
    // The tall font doubles the 16 rows. Pass(101, 197, false, 0) gives columns 101 to 108 and 111
    // to 118 on rows 197 to 212.
    const int h = tall ? 32 : 16;
    return {{x, y, x + 7, y + h - 1, colour},
            {x + kSpacing, y, x + kSpacing + 7, y + h - 1, colour}};
}

// Strings the parts together in paint order, so callers list the shadow first, then the face, then
// the underline bars. A braced list of Rect also serves as a part.
std::vector<Rect> Join(std::initializer_list<std::vector<Rect>> parts) {
    std::vector<Rect> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One call of DrawText and the rectangles it must leave. The numbers are plain int here and are
// cast to int16_t at the call.
struct CaptionCase {
    const char* name;
    std::string mode; // the colour mode text
    int style, colour, underline, inverse;
    std::vector<Rect> expected;
};

// Uses solid letters so that the whole shape of each pass is checked. For style 1 underlined in
// colour 14, the black pass starts at (101, 197) and the face at (100, 196). The black bar then
// covers columns 101 to 107 on rows 209 and 210, and the face bar columns 100 to 106 on row 209,
// so black remains visible on row 210 and at column 107.
TEST_F(ScreenTest, DrawTextPassesFollowStyleModeAndInverse) {
    const int x = kX;
    const int y = kY;
    // Styles 3 and 4 in the colour look paint the given colour first, up and to the left, and
    // cover most of it with that colour minus 8: 11 gives 3 and 13 gives 5. An inverse of -1 must
    // act like 1, so the cases cover a nonzero value other than 1. In the plain look the underline
    // is black unless inverse, even under red letters.
    const std::vector<CaptionCase> cases = {
        // Colour look: face colour over a black shadow one pixel right and down, or the other
        // way round when inverse.
        {"style 1 colour", "1", 1, 14, 0, 0,
         Join({Pass(x + 1, y - 3, false, 0), Pass(x, y - 4, false, 14)})},
        {"style 1 colour inverse", "1", 1, 14, 0, 1,
         Join({Pass(x + 1, y - 3, false, 14), Pass(x, y - 4, false, 0)})},
        {"style 1 colour underline", "1", 1, 14, 1, 0,
         Join({Pass(x + 1, y - 3, false, 0),
               Pass(x, y - 4, false, 14),
               {{x + 1, y + 9, x + 7, y + 10, 0}, {x, y + 9, x + 6, y + 9, 14}}})},
        {"style 1 colour underline inverse", "1", 1, 14, 1, -1,
         Join({Pass(x + 1, y - 3, false, 14),
               Pass(x, y - 4, false, 0),
               {{x + 1, y + 9, x + 7, y + 10, 14}, {x, y + 9, x + 6, y + 9, 0}}})},
        {"style 2 colour", "1", 2, 12, 0, 0,
         Join({Pass(x + 1, y - 6, true, 0), Pass(x, y - 7, true, 12)})},
        {"style 2 colour inverse underline", "1", 2, 12, 1, 1,
         Join({Pass(x + 1, y - 6, true, 12),
               Pass(x, y - 7, true, 0),
               {{x + 1, y + 17, x + 7, y + 19, 12}, {x, y + 17, x + 6, y + 17, 0}}})},
        {"style 2 colour underline", "1", 2, 12, 1, 0,
         Join({Pass(x + 1, y - 6, true, 0),
               Pass(x, y - 7, true, 12),
               {{x + 1, y + 17, x + 7, y + 19, 0}, {x, y + 17, x + 6, y + 17, 12}}})},
        {"style 3 colour", "1", 3, 11, 0, 0,
         Join({Pass(x - 1, y - 6, true, 11), Pass(x, y - 5, true, 3)})},
        {"style 4 colour", "1", 4, 13, 0, 1,
         Join({Pass(x - 1, y - 4, false, 13), Pass(x, y - 3, false, 5)})},
        // Plain look: one pass; colours other than 1 and 4 turn black unless inverse.
        {"style 1 plain white", "0", 1, 15, 0, 0, Pass(x, y - 4, false, 0)},
        {"style 1 plain white inverse", "0", 1, 15, 0, 1, Pass(x, y - 4, false, 15)},
        {"style 1 plain red", "0", 1, 4, 0, 0, Pass(x, y - 4, false, 4)},
        {"style 1 plain red inverse", "0", 1, 4, 0, 1, Pass(x, y - 4, false, 4)},
        {"style 1 plain blue", "2", 1, 1, 0, 0, Pass(x, y - 4, false, 1)},
        {"style 1 plain underline", "0", 1, 15, 1, 0,
         Join({Pass(x, y - 4, false, 0), {{x, y + 8, x + 6, y + 9, 0}}})},
        {"style 1 plain red underline", "0", 1, 4, 1, 0,
         Join({Pass(x, y - 4, false, 4), {{x, y + 8, x + 6, y + 9, 0}}})},
        {"style 1 plain underline inverse", "0", 1, 15, 1, 1,
         Join({Pass(x, y - 4, false, 15), {{x, y + 8, x + 6, y + 9, 15}}})},
        {"style 2 plain", "", 2, 14, 0, 0, Pass(x + 1, y - 7, true, 0)},
        {"style 2 plain inverse underline", "0", 2, 14, 1, 1,
         Join({Pass(x + 1, y - 7, true, 14), {{x, y + 16, x + 6, y + 17, 14}}})},
        {"style 2 plain red underline", "0", 2, 4, 1, 0,
         Join({Pass(x + 1, y - 7, true, 4), {{x, y + 16, x + 6, y + 17, 0}}})},
        {"style 3 plain", "0", 3, 11, 0, 1, Pass(x, y - 5, true, 11)},
        {"style 4 plain", "0", 4, 13, 1, 0, Pass(x, y - 3, false, 13)},
        // Only underline = 1 underlines; other styles draw nothing.
        {"underline 2 is no underline", "1", 1, 14, 2, 0,
         Join({Pass(x + 1, y - 3, false, 0), Pass(x, y - 4, false, 14)})},
        {"style 0", "1", 0, 14, 1, 0, {}},
        {"style 5", "0", 5, 14, 1, 0, {}},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen, so pixels left by the previous case would count as
        // mismatches.
        pc.vga().Clear(kBackdrop);
        // Mode "1" selects the colour look. The table expects the plain look for "0", "2" and the
        // empty text alike.
        tk.colourMode = c.mode;
        DrawText(tk, "AA", kX, kY, static_cast<int16_t>(c.style), static_cast<int16_t>(c.colour),
                 kSpacing, static_cast<int16_t>(c.underline), static_cast<int16_t>(c.inverse));
        EXPECT_EQ(Mismatches(c.expected), "");
    }
}

// The bars have the same fixed place and 7 pixel width as under "AA", so they don't depend on the
// text's length. With no letters to hide them, both bars of the colour look can be checked
// directly.
TEST_F(ScreenTest, DrawTextUnderlinesEvenAnEmptyText) {
    struct Case {
        const char* name;
        std::string mode;
        int style, inverse;
        std::vector<Rect> expected;
    };
    const int x = kX;
    const int y = kY;
    // The colour is 9 throughout, so a 0 in a rectangle is the black part. In the plain look
    // inverse decides between the two: 9 with it, 0 without.
    const std::vector<Case> cases = {
        {"style 1 colour",
         "1",
         1,
         0,
         {{x + 1, y + 9, x + 7, y + 10, 0}, {x, y + 9, x + 6, y + 9, 9}}},
        {"style 2 colour inverse",
         "1",
         2,
         1,
         {{x + 1, y + 17, x + 7, y + 19, 9}, {x, y + 17, x + 6, y + 17, 0}}},
        {"style 1 plain inverse", "0", 1, 1, {{x, y + 8, x + 6, y + 9, 9}}},
        {"style 2 plain", "0", 2, 0, {{x, y + 16, x + 6, y + 17, 0}}},
        {"style 3 has none", "1", 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.vga().Clear(kBackdrop);
        tk.colourMode = c.mode;
        DrawText(tk, "", kX, kY, static_cast<int16_t>(c.style), 9, kSpacing, 1,
                 static_cast<int16_t>(c.inverse));
        EXPECT_EQ(Mismatches(c.expected), "");
    }
}

// The switch must suppress the underline along with the letters, so the style 4 call asks for one.
TEST_F(ScreenTest, DrawTextStyleFourDrawsNothingWithoutStyle4Captions) {
    tk.style4Captions = false;
    for (const std::string mode : {"1", "0"}) {
        pc.vga().Clear(kBackdrop);
        tk.colourMode = mode;
        DrawText(tk, "AA", kX, kY, 4, 13, kSpacing, 1, 0);
        EXPECT_EQ(Mismatches({}), "") << "mode " << mode;
        // Drawing style 1 on the still untouched screen shows that the switch stops style 4 alone,
        // and that the check above is able to see letters.
        DrawText(tk, "AA", kX, kY, 1, 13, kSpacing, 0, 0);
        EXPECT_NE(Mismatches({}), "") << "style 1 still draws, mode " << mode;
    }
}

// ---- DrawWindow -------------------------------------------------------------------------------

constexpr int kX1 = 100;
// DrawWindow paints column x2 and row y2 as part of the window, while DrawBevel leaves row y2
// alone and its bottom line lies on y2 - 1.
constexpr int kY1 = 80;
constexpr int kX2 = 300;
constexpr int kY2 = 200;

TEST_F(ScreenTest, DrawWindowEdgesCornersFaceFrameAndOutline) {
    // The colours are light edge, dark edge, face, frame and shadow, in that order. The first four
    // differ from each other and from the outline's 0, so a probe tells which part painted it.
    DrawWindow(pc.vga(), kX1, kY1, kX2, kY2, 12, 8, 4, 14, 0);
    // The middle of an edge lies clear of the corners, where light and dark meet in steps.
    const int midX = (kX1 + kX2) / 2;
    const int midY = (kY1 + kY2) / 2;
    struct Probe {
        const char* what;
        int x, y;
        int colour;
    };
    // Probes come in pairs around a border, which fixes its exact position: light on row 82 and
    // face on row 83 make the top edge three rows thick. The dark edges are four thick, from 297
    // to 300 on the right. At the top right they step inwards: row 80 is dark only at 300, row 81
    // already at 299.
    static const Probe kProbes[] = {
        {"top-left corner", kX1, kY1, 12},
        {"top-right corner goes dark", kX2, kY1, 8},
        {"bottom-left corner goes dark", kX1, kY2, 8},
        {"bottom-right corner", kX2, kY2, 8},
        {"third light row", midX, kY1 + 2, 12},
        {"first face row", midX, kY1 + 3, 4},
        {"third light column", kX1 + 2, midY, 12},
        {"first face column", kX1 + 3, midY, 4},
        {"fourth dark column", kX2 - 3, midY, 8},
        {"last face column", kX2 - 4, midY, 4},
        {"fourth dark row", midX, kY2 - 3, 8},
        {"last face row", midX, kY2 - 4, 4},
        {"dark step at the top right", kX2 - 1, kY1 + 1, 8},
        {"light inside the dark step", kX2 - 2, kY1 + 1, 12},
        {"frame top-left", kX1 + 6, kY1 + 6, 14},
        {"frame top", midX, kY1 + 6, 14},
        {"frame bottom-right", kX2 - 7, kY2 - 7, 14},
        {"face inside the frame", kX1 + 7, kY1 + 7, 4},
        {"face outside the frame", kX1 + 5, kY1 + 5, 4},
        {"face outside the frame, lower right", kX2 - 6, kY2 - 6, 4},
        {"outline top-left", kX1 - 1, kY1 - 1, 0},
        {"outline bottom-right", kX2 + 1, kY2 + 1, 0},
        {"outline left", kX1 - 1, midY, 0},
        {"outline over the shadow", kX2 + 1, midY, 0},
        {"shadow right", kX2 + 6, midY, 0},
        {"shadow below", midX, kY2 + 6, 0},
        {"no shadow above its top", kX2 + 3, kY1 + 5, kBackdrop},
        {"shadow starts six down", kX2 + 3, kY1 + 6, 0},
        {"no shadow left of its start", kX1 + 5, kY2 + 3, kBackdrop},
        {"shadow starts six right", kX1 + 6, kY2 + 3, 0},
        {"nothing past the shadow", kX2 + 7, midY, kBackdrop},
        {"nothing outside the outline", kX1 - 2, midY, kBackdrop},
    };
    for (const Probe& p : kProbes)
        EXPECT_EQ(pc.vga().Pixel(p.x, p.y), p.colour) << p.what << " (" << p.x << "," << p.y << ")";
}

// Draws the same window twice, with a shadow of colour 0 and with -1 for none, and compares the
// two screens. A difference at x <= 300 and y <= 200 would mean the shadow reached into the window
// or beyond its left or top side.
TEST_F(ScreenTest, DrawWindowShadowChangesOnlyRightAndBelow) {
    HeadlessMachine other(kStart);
    other.vga().Clear(kBackdrop);
    DrawWindow(pc.vga(), kX1, kY1, kX2, kY2, 15, 8, 7, 7, 0);
    DrawWindow(other.vga(), kX1, kY1, kX2, kY2, 15, 8, 7, 7, -1);
    int differing = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            if (pc.vga().Pixel(x, y) == other.vga().Pixel(x, y))
                continue;
            ++differing;
            EXPECT_TRUE(x > kX2 || y > kY2) << "differs at (" << x << "," << y << ")";
        }
    }
    // Both shadow bars, minus the outline pixels drawn over them.
    EXPECT_GT(differing, 0);
    // The outline stays black even when no shadow is drawn. Pixel (304, 204) lies beyond it and
    // inside the shadow, so it must differ between the screens.
    EXPECT_EQ(other.vga().Pixel(kX2 + 1, kY2 + 1), 0) << "outline without a shadow";
    EXPECT_EQ(other.vga().Pixel(kX2 + 4, kY2 + 4), kBackdrop);
    EXPECT_EQ(pc.vga().Pixel(kX2 + 4, kY2 + 4), 0);
}

// ---- DrawBevel --------------------------------------------------------------------------------

TEST_F(ScreenTest, DrawBevelEdgesAndFace) {
    struct Probe {
        const char* what;
        int x, y;
        int up, pressed; // colour with pressed = 0 and pressed != 0
    };
    const int midX = (kX1 + kX2) / 2;
    const int midY = (kY1 + kY2) / 2;
    // A raised bevel has one light line at the top and left and two dark lines at the right and
    // bottom. Pressed, only the top line turns dark and the other edges take the face colour. The
    // top line runs through to x2, so the top-right corner has its colour and not the right
    // edge's.
    const std::vector<Probe> probes = {
        {"top-left", kX1, kY1, 15, 8},
        {"top-right", kX2, kY1, 15, 8},
        {"left edge", kX1, midY, 15, 7},
        {"left edge bottom end", kX1, kY2 - 3, 15, 7},
        {"right edge", kX2, midY, 8, 7},
        {"inner right edge", kX2 - 1, midY, 8, 7},
        {"bottom line", midX, kY2 - 1, 8, 7},
        {"upper bottom line", midX, kY2 - 2, 8, 7},
        {"bottom-left", kX1, kY2 - 1, 8, 7},
        {"face top-left", kX1 + 1, kY1 + 1, 7, 7},
        {"face bottom-right", kX2 - 2, kY2 - 3, 7, 7},
        {"row y2 untouched", midX, kY2, kBackdrop, kBackdrop},
        {"row y2 untouched at x1", kX1, kY2, kBackdrop, kBackdrop},
        {"right of x2 untouched", kX2 + 1, midY, kBackdrop, kBackdrop},
    };
    for (const int pressed : {0, 1}) {
        pc.vga().Clear(kBackdrop);
        DrawBevel(pc.vga(), kX1, kY1, kX2, kY2, static_cast<int16_t>(pressed), 15, 8, 7);
        for (const Probe& p : probes)
            EXPECT_EQ(pc.vga().Pixel(p.x, p.y), pressed ? p.pressed : p.up)
                << p.what << ", pressed " << pressed;
        // Scans the whole row, since a bottom line one row too low could also stray sideways.
        // ASSERT stops at the first bad pixel instead of reporting one failure per column.
        for (int x = 0; x < Vga::kWidth; ++x)
            ASSERT_EQ(pc.vga().Pixel(x, kY2), kBackdrop) << "row y2 at x " << x;
    }
}

// ---- PutText, PutCellText -----------------------------------------------------------------

TEST_F(ScreenTest, PutTextFillsOneColumnPastTheTextThenDrawsIt) {
    struct Case {
        const char* name;
        std::string text;
        bool cell;
        int a, b; // x, y or row, column
        std::vector<Rect> expected;
    };
    // The background is 8 pixels per character plus one column: two characters at x 40 fill 40 to
    // 56, and empty text still fills column 40. Cells count from 1, so row 3, column 5 starts at y
    // (3 - 1) * 16 = 32 and x (5 - 1) * 8 = 32.
    const std::vector<Case> cases = {
        {"two characters", "A ", false, 40, 60, {{40, 60, 56, 75, 1}, {40, 60, 47, 75, 14}}},
        {"empty text", "", false, 40, 60, {{40, 60, 40, 75, 1}}},
        {"unaligned", " A", false, 43, 61, {{43, 61, 59, 76, 1}, {51, 61, 58, 76, 14}}},
        {"cell row 3 column 5", "AA", true, 3, 5, {{32, 32, 48, 47, 1}, {32, 32, 47, 47, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.vga().Clear(kBackdrop);
        if (c.cell)
            PutCellText(tk, c.text, static_cast<int16_t>(c.a), static_cast<int16_t>(c.b), 14, 1);
        else
            PutText(tk, c.text, static_cast<int16_t>(c.a), static_cast<int16_t>(c.b), 14, 1);
        EXPECT_EQ(Mismatches(c.expected), "");
    }
}

// ---- LoadFont ---------------------------------------------------------------------------------

class LoadFontTest : public ::testing::Test {
protected:
    LoadFontTest() : pc(kStart), tk(pc, "") {
        std::filesystem::create_directories(dir / "here");
        std::filesystem::create_directories(dir / "data");
        pc.files() = DosFiles((dir / "here").string());
        tk.dataDir = (dir / "data").string();
    }

    // A font image whose data bytes count up from `first`.
    static void WriteImage(const std::filesystem::path& path, size_t length, uint8_t first,
                           size_t dataBytes = SIZE_MAX) {
        // The header is seven bytes long and ends in the length, low byte first: 4096 is written
        // as 0x00, 0x10. The length must fit in 16 bits.
        std::vector<uint8_t> image = {0xFD,
                                      0x00,
                                      0xA0,
                                      0x00,
                                      0x00,
                                      static_cast<uint8_t>(length & 0xFF),
                                      static_cast<uint8_t>(length >> 8)};
        // With dataBytes below length the file ends before its length word says it should, which
        // is how the truncated cases are made. Values wrap at 256, so byte i holds (first + i)
        // modulo 256.
        for (size_t i = 0; i < std::min(length, dataBytes); ++i)
            image.push_back(static_cast<uint8_t>(first + i));
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete when a LoadFont call follows. Opening it also empties an older file of that
        // name.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }

    testing::ScratchDirectory scratch;
    std::filesystem::path dir = scratch.path();
    HeadlessMachine pc;
    Toolkit tk;
};

// Both folders hold the font with different first bytes, 10 and 99, so the first byte shows which
// one was used. The copy in the current directory is named in lower case.
TEST_F(LoadFontTest, TheCurrentDirectoryComesFirstWhateverTheCase) {
    WriteImage(dir / "here" / "font7.fnt", 4096, 10);
    WriteImage(dir / "data" / "FONT7.FNT", 4096, 99);
    LoadFont(tk, 7);
    ASSERT_EQ(tk.font.size(), 4098u);
    EXPECT_EQ(tk.font[0], 10);
    // 10 + 4095 is 4105, which wraps to 9 in a byte.
    EXPECT_EQ(tk.font[4095], static_cast<uint8_t>(10 + 4095));
    EXPECT_EQ(tk.font[4096], 0) << "the two spare bytes stay zero";
    EXPECT_EQ(tk.font[4097], 0);
    EXPECT_NE(tk.font8x14, nullptr) << "FontInit ran";
}

TEST_F(LoadFontTest, TheDataFolderServesWhenTheCurrentDirectoryLacksTheFile) {
    WriteImage(dir / "data" / "FONT2.FNT", 4096, 50);
    LoadFont(tk, 2);
    ASSERT_EQ(tk.font.size(), 4098u);
    EXPECT_EQ(tk.font[0], 50);
}

TEST_F(LoadFontTest, EveryCallReloadsIntoAFreshBuffer) {
    WriteImage(dir / "here" / "FONT1.FNT", 4096, 1);
    LoadFont(tk, 1);
    // The second image has only 16 bytes, 200 to 215. If the old contents remained, byte 16 would
    // still hold 17 from the first image.
    WriteImage(dir / "here" / "FONT1.FNT", 16, 200);
    pc.files().Invalidate();
    LoadFont(tk, 1);
    ASSERT_EQ(tk.font.size(), 4098u);
    EXPECT_EQ(tk.font[15], static_cast<uint8_t>(215));
    EXPECT_EQ(tk.font[16], 0) << "past the shorter image the buffer is zero";
}

// Bytes this process has read through read-like calls so far (Linux's per-process I/O count).
int64_t BytesReadSoFar() {
    // The file consists of lines with a name ending in a colon and a number, which the loop reads
    // in pairs.
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    // Reached when the file can't be opened or lacks the entry. The caller asserts a count of at
    // least 0, so the test then fails instead of comparing meaningless numbers.
    return -1;
}

TEST_F(LoadFontTest, AnUnchangedFontFileIsNotReadAgain) {
    WriteImage(dir / "here" / "FONT1.FNT", 4096, 1);
    WriteImage(dir / "data" / "FONT2.FNT", 4096, 2);
    // Loads both fonts once before the count is taken, so that the loop measures repeated loads
    // only.
    LoadFont(tk, 1);
    LoadFont(tk, 2);
    const int64_t before = BytesReadSoFar();
    ASSERT_GE(before, 0);
    // Alternating between two fonts means that remembering just the latest file isn't enough. The
    // limit of 4096 is below the 4103 bytes of one image, so even a single font read again goes
    // over it.
    for (int i = 0; i < 20; ++i) {
        LoadFont(tk, 1);
        LoadFont(tk, 2);
    }
    // Reading /proc/self/io is itself a read of a few hundred bytes; 40 font loads would be
    // 160 KB.
    EXPECT_LT(BytesReadSoFar() - before, 4096) << "font files read again";
    EXPECT_EQ(tk.font[0], 2);

    // A change is seen at once, whatever its size: here the same length, other contents.
    WriteImage(dir / "here" / "FONT1.FNT", 4096, 7);
    // The first byte changes from 1 to 7 while the file's size stays the same, so comparing sizes
    // alone would miss it.
    LoadFont(tk, 1);
    EXPECT_EQ(tk.font[0], 7);
    // The current directory's file removed: the data folder's copy, read afresh.
    WriteImage(dir / "data" / "FONT1.FNT", 4096, 9);
    // The data folder's copy starts with 9, which tells it from both earlier versions of font 1.
    std::filesystem::remove(dir / "here" / "FONT1.FNT");
    LoadFont(tk, 1);
    EXPECT_EQ(tk.font[0], 9);
    // And gone altogether: the font in use stays, and the user is told.
    std::filesystem::remove(dir / "data" / "FONT1.FNT");
    // A missing file is no longer fatal at this point because a font is already loaded.
    EXPECT_NO_THROW(LoadFont(tk, 1));
    EXPECT_EQ(tk.font[0], 9);
    EXPECT_EQ(pc.warnings().size(), 1u);
}

// The file really holds its 5000 bytes, so it isn't a truncated one. The first 4098 fill the
// buffer, spare bytes included, and the other 902 are left out.
TEST_F(LoadFontTest, ALengthBeyondTheBufferLoadsWhatFits) {
    WriteImage(dir / "here" / "FONT4.FNT", 5000, 0);
    LoadFont(tk, 4);
    ASSERT_EQ(tk.font.size(), 4098u);
    // 4097 wraps to 1, where a shorter image would have left the spare byte at 0.
    EXPECT_EQ(tk.font[4097], static_cast<uint8_t>(4097));
}

TEST_F(LoadFontTest, AMissingOrBrokenFontEndsTheProgramNamingTheFile) {
    struct Case {
        const char* name;
        int number;
        std::function<void()> prepare;
    };
    // None of these loads succeeds, so tk has no loaded font to fall back on in the later cases
    // either. A case with a valid font placed among them would turn the following errors into
    // warnings.
    const std::vector<Case> cases = {
        {"nowhere", 9, [] {}},
        {"short of its length word", 5,
         [&] { WriteImage(dir / "here" / "FONT5.FNT", 4096, 0, 100); }},
        {"not an image", 6, [&] { std::ofstream(dir / "data" / "FONT6.FNT") << "hello, world"; }},
    };
    for (const Case& c : cases) {
        c.prepare();
        pc.files().Invalidate();
        const std::string file = "FONT" + std::to_string(c.number) + ".FNT";
        try {
            LoadFont(tk, static_cast<int16_t>(c.number));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FatalError& e) {
            // The message must contain the file name, such as FONT9.FNT, but its other wording is
            // left open.
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// Once a font is loaded the program has one to draw with: a file that goes bad later (removed,
// truncated, replaced by something else) leaves that font in use, and says so once per
// failure until a load works again.
TEST_F(LoadFontTest, AFailedReloadKeepsTheFontInUseAndSaysSoOnce) {
    const std::filesystem::path file = dir / "here" / "FONT1.FNT";
    WriteImage(file, 4096, 1);
    LoadFont(tk, 1);
    // A change to the file, followed by what must hold after the next load. The steps build on
    // each other, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> change;
        uint8_t firstByte; // of the font in use afterwards
        size_t warnings;   // told so far
    };
    // Repeating the same failure adds no warning, but a different failure does, so the count goes
    // 1, 1, 2, 3. The good file resets this without a warning, and the next removal is reported
    // again as the fourth. The truncated image starts with 0, so a partial load would show up
    // against the expected first byte of 1.
    const std::vector<Step> steps = {
        {"truncated", [&] { WriteImage(file, 4096, 0, 100); }, 1, 1},
        {"still truncated", [] {}, 1, 1},
        {"not an image", [&] { std::ofstream(file) << "hello, world"; }, 1, 2},
        {"removed", [&] { std::filesystem::remove(file); }, 1, 3},
        {"back again", [&] { WriteImage(file, 4096, 7); }, 7, 3},
        {"removed once more", [&] { std::filesystem::remove(file); }, 7, 4},
    };
    for (const Step& step : steps) {
        step.change();
        pc.files().Invalidate();
        EXPECT_NO_THROW(LoadFont(tk, 1)) << step.what;
        ASSERT_EQ(tk.font.size(), 4098u) << step.what;
        EXPECT_EQ(tk.font[0], step.firstByte) << step.what;
        EXPECT_EQ(pc.warnings().size(), step.warnings) << step.what;
    }
    // Checks the wording of the four warnings gathered over the steps: each names the file and
    // ends by saying that the loaded font stays.
    for (const std::string& warning : pc.warnings()) {
        EXPECT_NE(warning.find("FONT1.FNT"), std::string::npos) << warning;
        EXPECT_TRUE(warning.ends_with("; the font already loaded stays in use")) << warning;
    }
}

} // namespace
} // namespace qb
