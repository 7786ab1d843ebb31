// Tests of the bitmap text renderer: every variant against a pixel-by-pixel model of where a
// glyph's ink must land, on a picture that must survive wherever the glyph bits are 0; pen
// arithmetic; overlapping and stacked steps; codes that are drawn as glyphs, not interpreted;
// the register state left behind.
#include "font_text.h"
#include "video/system_fonts.h"
#include "video/vga.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

// A test font whose rows differ from glyph to glyph and from row to row, so that a row taken
// from the wrong place or shifted the wrong way shows. The space is blank.
std::vector<uint8_t> PatternFont() {
    // The table holds 256 glyphs of 16 rows, 4096 bytes in use; the last two bytes stay 0. Glyph c
    // starts at byte c * 16, top row first.
    std::vector<uint8_t> font(4098, 0);
    for (int c = 0; c < 256; ++c) {
        // The cast keeps the low eight bits. For 'A' (65), row 0 is 2405 ^ 0x81, which leaves
        // 0xE4, and row 1 is 2416 ^ 0x10 ^ 0x81, which leaves 0xE1. Since 37 is odd, no two codes
        // share a byte in the same row, so a glyph taken from the wrong code shows in its first
        // row.
        for (int r = 0; r < 16; ++r)
            font[c * 16 + r] = static_cast<uint8_t>((c * 37 + r * 11) ^ (r << 4) ^ 0x81);
    }
    // The formula gives the space ink as well (0x21 in row 0), so it is wiped here. The
    // blank-glyph test draws spaces and expects an untouched picture.
    for (int r = 0; r < 16; ++r)
        font[' ' * 16 + r] = 0;
    return font;
}

// A picture that differs from pixel to pixel, so that any stray write shows.
void PaintBackdrop(Vga& vga) {
    // A step right changes the colour by 7 and a step down by 3, modulo 16, so direct neighbours
    // differ and 16 pixels in a row show all 16 colours. A stray run of one colour can match at
    // most one pixel in each such group.
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x)
            vga.SetPixel(x, y, static_cast<uint8_t>((x * 7 + y * 3) % 16));
    }
}

using Screen = std::vector<uint8_t>;

Screen Snapshot(const Vga& vga) {
    // Pixels are stored row after row, (x, y) at y * kWidth + x. Plot and Differences use the same
    // index, so a change of layout has to be made in all three.
    Screen s(static_cast<size_t>(Vga::kWidth) * Vga::kHeight);
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x)
            s[static_cast<size_t>(y) * Vga::kWidth + x] = vga.Pixel(x, y);
    }
    return s;
}

void Plot(Screen& s, int x, int y, uint8_t colour) {
    // Points off the screen are dropped. Without the test on x, a pixel at x = kWidth would land
    // at the start of the next row, and a negative coordinate could index before the vector.
    if (x >= 0 && x < Vga::kWidth && y >= 0 && y < Vga::kHeight)
        s[static_cast<size_t>(y) * Vga::kWidth + x] = colour;
}

// The first few pixels where the screen differs from the expectation, or "" when none does.
std::string Differences(const Vga& vga, const Screen& expected) {
    std::ostringstream out;
    int shown = 0;
    int total = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            const uint8_t want = expected[static_cast<size_t>(y) * Vga::kWidth + x];
            const uint8_t got = vga.Pixel(x, y);
            if (got != want) {
                ++total;
                // The counter moves on mismatches alone, so five places are printed while total
                // goes on counting. The casts to int make the stream print numbers, as a uint8_t
                // would come out as a character.
                if (shown++ < 5)
                    out << " (" << x << "," << y << ") is " << int(got) << " not " << int(want);
            }
        }
    }
    // Nothing is written when the screens agree, and the tests rely on that by comparing the
    // result with "".
    if (total > 0)
        out << " ... " << total << " pixels differ";
    return out.str();
}

// The first three draw from the font passed in, 16 rows to a glyph; the two Rom forms use the
// built-in 8x8 set. Tall doubles each row and Wide each column. A new variant needs a branch in
// Name, Draw and ModelGlyph, and a place in the lists the tests loop over.
enum class Variant { kFont, kTall, kWide, kRom, kRomTall };

const char* Name(Variant v) {
    switch (v) {
    case Variant::kFont:
        return "FontText";
    case Variant::kTall:
        return "FontTextTall";
    case Variant::kWide:
        return "FontTextWide";
    case Variant::kRom:
        return "RomText";
    case Variant::kRomTall:
        return "RomTextTall";
    }
    return "?";
}

Pen Draw(Variant v, Vga& vga, const std::string& text, int x, int y, int dx, int dy, int colour,
         const std::vector<uint8_t>& font) {
    // The tables keep plain ints so that positions can be computed without casts; the renderer
    // takes 16-bit values. The numbers used here all fit.
    const auto x16 = static_cast<int16_t>(x);
    const auto y16 = static_cast<int16_t>(y);
    const auto dx16 = static_cast<int16_t>(dx);
    const auto dy16 = static_cast<int16_t>(dy);
    const auto c16 = static_cast<int16_t>(colour);
    switch (v) {
    case Variant::kFont:
        return FontText(vga, text, x16, y16, dx16, dy16, c16, font);
    case Variant::kTall:
        return FontTextTall(vga, text, x16, y16, dx16, dy16, c16, font);
    case Variant::kWide:
        return FontTextWide(vga, text, x16, y16, dx16, dy16, c16, font);
    case Variant::kRom:
        // The Rom forms take no font, so the one passed to Draw has no effect on them.
        return RomText(vga, text, x16, y16, dx16, dy16, c16);
    case Variant::kRomTall:
        return RomTextTall(vga, text, x16, y16, dx16, dy16, c16);
    }
    return {};
}

// Where the ink of one character goes, pixel by pixel: the model the renderer must match.
void ModelGlyph(Variant v, Screen& s, uint8_t code, int x, int y, uint8_t colour,
                const std::vector<uint8_t>& font) {
    const bool rom = v == Variant::kRom || v == Variant::kRomTall;
    const int rows = rom ? 8 : 16;
    // Rows are found by code: 'A' (65) starts at byte 520 of the 8x8 set and at byte 1040 of a
    // 16-row font. The code must arrive unsigned, since a negative char would point before the
    // table, and the font must reach past the glyph because no length is checked here.
    const uint8_t* glyph = rom ? kRomFont8x8.data() + code * 8 : font.data() + code * 16;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < 8; ++k) {
            // Bit 7 is the leftmost pixel, so a row of 0x18 has ink at k = 3 and 4. Zero bits plot
            // nothing, which is how the model keeps the picture behind the text.
            if (!((glyph[r] >> (7 - k)) & 1))
                continue;
            switch (v) {
            case Variant::kFont:
            case Variant::kRom:
                Plot(s, x + k, y + r, colour);
                break;
            case Variant::kTall:
            case Variant::kRomTall:
                Plot(s, x + k, y + 2 * r, colour);
                Plot(s, x + k, y + 2 * r + 1, colour);
                break;
            case Variant::kWide:
                Plot(s, x + 2 * k, y + r, colour);
                Plot(s, x + 2 * k + 1, y + r, colour);
                break;
            }
        }
    }
}

// dx and dy are the pen's movement after each character, not the size of a cell. Character i
// therefore starts at (x + i * dx, y + i * dy).
struct PlacementCase {
    Variant variant;
    std::string text;
    int x, y, dx, dy;
    int colour;
};

std::string Describe(const PlacementCase& c) {
    std::ostringstream out;
    out << Name(c.variant) << " \"" << c.text << "\" at (" << c.x << "," << c.y << ") step ("
        << c.dx << "," << c.dy << ") colour " << c.colour;
    return out.str();
}

TEST(FontText, EveryVariantPaintsExactlyTheGlyphBits) {
    // x not a multiple of 8 spreads a row over two (wide: three) display bytes; the model
    // shows any gap or seam there. Steps below 8 overlap cells, (0, 16) stacks them.
    static const PlacementCase kCases[] = {
        {Variant::kFont, "AgZ", 0, 0, 8, 0, 15},
        {Variant::kFont, "AgZ", 3, 17, 8, 0, 12},
        {Variant::kFont, "AgZ", 13, 40, 9, 0, 1},
        {Variant::kFont, "Wx", 7, 100, 6, 0, 9},
        {Variant::kFont, "abc", 205, 60, 0, 16, 14},
        {Variant::kFont, "Hi", 300, 300, 8, 3, 0},
        {Variant::kFont, "Q", 632, 464, 8, 0, 10},
        {Variant::kTall, "AgZ", 0, 0, 8, 0, 15},
        {Variant::kTall, "AgZ", 5, 33, 11, 0, 13},
        {Variant::kTall, "Mn", 81, 400, 7, 0, 4},
        {Variant::kWide, "AgZ", 0, 0, 16, 0, 15},
        {Variant::kWide, "AgZ", 3, 20, 16, 0, 11},
        {Variant::kWide, "Ab", 14, 70, 54, 0, 6},
        {Variant::kWide, "xy", 101, 90, 12, 0, 2},
        {Variant::kRom, "Sun Mon", 0, 0, 8, 0, 15},
        {Variant::kRom, "31", 6, 50, 8, 0, 14},
        {Variant::kRom, "Tue", 99, 50, 54, 0, 7},
        {Variant::kRomTall, "COM1", 4, 9, 8, 0, 15},
        {Variant::kRomTall, "9600", 250, 120, 10, 0, 3},
    };
    // One pattern font and one painted screen serve all the cases. Each case draws on its own
    // copy, so ink and register values from one case do not reach the next.
    const std::vector<uint8_t> font = PatternFont();
    Vga vga;
    PaintBackdrop(vga);
    const Screen backdrop = Snapshot(vga);
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(Describe(c));
        Vga screen = vga;
        Screen expected = backdrop;
        // Characters that overlap share one colour, so the order of plotting does not matter. "Wx"
        // at x 7 with step 6 puts W on columns 7-14 and x on 13-20, and columns 13 and 14 must
        // show the ink of both.
        for (size_t i = 0; i < c.text.size(); ++i)
            ModelGlyph(c.variant, expected, static_cast<uint8_t>(c.text[i]),
                       c.x + static_cast<int>(i) * c.dx, c.y + static_cast<int>(i) * c.dy,
                       static_cast<uint8_t>(c.colour), font);
        Draw(c.variant, screen, c.text, c.x, c.y, c.dx, c.dy, c.colour, font);
        EXPECT_EQ(Differences(screen, expected), "");
    }
}

// The pen ends at the start plus the number of characters times the step, whatever the variant:
// Tall and Wide do not scale it. "ABCD" from 10 with step 9 ends at 46, and "xy" from (300, 300)
// with step (-8, -3) ends at (284, 294).
TEST(FontText, ReturnsThePenAfterTheLastCharacter) {
    struct Case {
        std::string text;
        int x, y, dx, dy;
        Pen pen;
    };
    static const Case kCases[] = {
        {"", 100, 50, 8, 0, {100, 50}},       {"A", 100, 50, 8, 0, {108, 50}},
        {"ABCD", 10, 20, 9, 0, {46, 20}},     {"abc", 200, 0, 0, 16, {200, 48}},
        {"xy", 300, 300, -8, -3, {284, 294}}, {"Mon", 40, 80, 54, 0, {202, 80}},
    };
    const std::vector<uint8_t> font = PatternFont();
    for (const Variant v :
         {Variant::kFont, Variant::kTall, Variant::kWide, Variant::kRom, Variant::kRomTall}) {
        for (const Case& c : kCases) {
            Vga vga;
            const Pen pen = Draw(v, vga, c.text, c.x, c.y, c.dx, c.dy, 15, font);
            EXPECT_EQ(pen.x, c.pen.x) << Name(v) << " \"" << c.text << "\"";
            EXPECT_EQ(pen.y, c.pen.y) << Name(v) << " \"" << c.text << "\"";
        }
    }
}

TEST(FontText, TextDrawnTwiceOnePixelApartShowsBothColours) {
    // A shadowed caption: the same text in colour 0 one pixel right and down, then in 14.
    std::vector<uint8_t> font(4098, 0);
    // Drawn at x 41, y 21, the bar covers columns 44-45 and rows 21-36; drawn at 40, 20 it covers
    // columns 43-44 and rows 20-35. The pixels checked below follow from these two boxes.
    for (int r = 0; r < 16; ++r)
        font['I' * 16 + r] = 0x18; // a two-pixel vertical bar in columns 3 and 4
    Vga vga;
    vga.Clear(7);
    FontText(vga, "I", 41, 21, 8, 0, 0, font);
    // The face has to come second: both bars cover column 44 in rows 21-35, and the later one
    // stays on top.
    FontText(vga, "I", 40, 20, 8, 0, 14, font);
    EXPECT_EQ(vga.Pixel(43, 20), 14);
    EXPECT_EQ(vga.Pixel(44, 20), 14);
    EXPECT_EQ(vga.Pixel(45, 21), 0) << "shadow column right of the face";
    EXPECT_EQ(vga.Pixel(44, 36), 0) << "shadow row below the face";
    EXPECT_EQ(vga.Pixel(43, 36), 7) << "left of the shadow's bar";
    EXPECT_EQ(vga.Pixel(42, 20), 7);
    EXPECT_EQ(vga.Pixel(45, 20), 7) << "top row of the shadow starts one lower";
}

TEST(FontText, BlankGlyphsAndEmptyTextChangeNothing) {
    const std::vector<uint8_t> font = PatternFont();
    Vga vga;
    PaintBackdrop(vga);
    const Screen before = Snapshot(vga);
    for (const Variant v :
         {Variant::kFont, Variant::kTall, Variant::kWide, Variant::kRom, Variant::kRomTall}) {
        // The same screen goes through all the variants and is compared with one snapshot, so
        // damage done by one would also show under the names that follow.
        Draw(v, vga, "    ", 13, 77, 8, 0, 15, font);
        Draw(v, vga, "", 13, 77, 8, 0, 15, font);
        EXPECT_EQ(Differences(vga, before), "") << Name(v);
    }
    // Codes 128-255 have no glyphs in the built-in 8x8 set.
    RomText(vga, "\x80\xB0\xDB\xFF", 30, 30, 8, 0, 12);
    EXPECT_EQ(Differences(vga, before), "") << "RomText codes 128-255";
}

TEST(FontText, ControlCodesAreDrawnAsTheirGlyphs) {
    const std::vector<uint8_t> font = PatternFont();
    // The explicit length is needed because the first byte is 0; without it the string would end
    // there and be empty.
    const std::string text("\x00\x07\x0A\x0D\x1B", 5);
    Vga vga;
    const Screen blank = Snapshot(vga);
    Screen expected = blank;
    // Each code takes a cell, line feed and carriage return included: they land at x 36 and 44,
    // still on y 30. Five cells of 8 bring the pen from 20 to 60.
    for (size_t i = 0; i < text.size(); ++i)
        ModelGlyph(Variant::kFont, expected, static_cast<uint8_t>(text[i]),
                   20 + 8 * static_cast<int>(i), 30, 9, font);
    const Pen pen = FontText(vga, text, 20, 30, 8, 0, 9, font);
    EXPECT_EQ(Differences(vga, expected), "");
    EXPECT_EQ(pen, (Pen{60, 30}));
}

TEST(FontText, AFontShorterThanItsGlyphsDrawsNothingButMovesThePen) {
    Vga vga;
    const Screen blank = Snapshot(vga);
    const std::vector<uint8_t> none;
    // The pen still moves three steps of 8, from 10 to 34, so text placed after it keeps its
    // position even without a usable font.
    const Pen pen = FontText(vga, "ABC", 10, 10, 8, 0, 15, none);
    EXPECT_EQ(Differences(vga, blank), "");
    EXPECT_EQ(pen, (Pen{34, 10}));
}

TEST(FontText, LeavesSetResetOffAndTheBitMaskOpen) {
    const std::vector<uint8_t> font = PatternFont();
    for (const Variant v :
         {Variant::kFont, Variant::kTall, Variant::kWide, Variant::kRom, Variant::kRomTall}) {
        Vga vga;
        // The expectation is built before the map mask is narrowed, from a blank screen with the
        // two glyphs 8 pixels apart, as in the Draw call below.
        Screen expected = Snapshot(vga);
        ModelGlyph(v, expected, 'A', 3, 3, 13, font);
        ModelGlyph(v, expected, 'b', 11, 3, 13, font);
        // A map mask left narrowed by earlier drawing: the renderer selects all four planes.
        vga.SetMapMask(0x03);
        // Colour 13 is binary 1101. With the mask still at 0x03, planes 2 and 3 would be shut and
        // the ink would come out as 1, so the comparison shows whether the renderer opened all
        // four planes.
        Draw(v, vga, "Ab", 3, 3, 8, 0, 13, font);
        EXPECT_EQ(Differences(vga, expected), "") << Name(v);
        EXPECT_EQ(vga.MapMask(), 0x0F) << Name(v);
        // Later drawing that writes plain bytes depends on this: with set/reset enabled, the
        // planes would take the set/reset colour in place of the bytes written. While it is off
        // and the write mode is 0, the 13 left in set/reset has no effect.
        EXPECT_EQ(vga.GcReg(Vga::kEnableSetReset), 0) << Name(v);
        EXPECT_EQ(vga.GcReg(Vga::kBitMask), 0xFF) << Name(v);
        EXPECT_EQ(vga.GcReg(Vga::kSetReset), 13) << Name(v) << ": set/reset keeps the colour";
        EXPECT_EQ(vga.GcReg(Vga::kDataRotate), 0) << Name(v);
        EXPECT_EQ(vga.GcReg(Vga::kMode), 0) << Name(v);
    }
}

} // namespace
} // namespace qb
