// Tests of the cell text writer: opaque and transparent cells against a pixel model built
// from the system 8x16 set, at byte-aligned and unaligned x, on a picture that must survive
// outside the cells; the register state left behind.
#include "cell_text.h"
#include "video/system_fonts.h"
#include "video/vga.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

void PaintBackdrop(Vga& vga) {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x)
            vga.SetPixel(x, y, static_cast<uint8_t>((x * 5 + y * 3 + x / 7) % 16));
    }
}

bool Transparent(int colour) {
    return (colour & 0x80) != 0;
}

// The screen the writer must leave: inside each cell a glyph pixel takes the foreground and
// any other pixel the background, unless that colour is transparent; outside the cells
// nothing changes.
Vga Model(const Vga& before, const std::string& text, int x, int y, int fg, int bg) {
    Vga expected = before;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = kSystemFont8x16.data() + static_cast<uint8_t>(text[i]) * 16;
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < 8; ++k) {
                const bool ink = (glyph[r] >> (7 - k)) & 1;
                const int colour = ink ? fg : bg;
                if (!Transparent(colour))
                    expected.SetPixel(x + 8 * static_cast<int>(i) + k, y + r,
                                      static_cast<uint8_t>(colour & 0x0F));
            }
        }
    }
    return expected;
}

std::string Differences(const Vga& got, const Vga& want) {
    std::ostringstream out;
    int total = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            if (got.Pixel(x, y) != want.Pixel(x, y) && total++ < 5)
                out << " (" << x << "," << y << ") is " << int(got.Pixel(x, y)) << " not "
                    << int(want.Pixel(x, y));
        }
    }
    if (total > 0)
        out << " ... " << total << " pixels differ";
    return out.str();
}

struct Case {
    std::string text;
    int x, y;
    int fg, bg;
};

std::string Describe(const Case& c) {
    std::ostringstream out;
    out << "\"" << c.text << "\" at (" << c.x << "," << c.y << ") fg " << c.fg << " bg " << c.bg;
    return out.str();
}

TEST(CellText, PaintsExactlyItsCellsInBothColoursOrLeavesTransparentPixels) {
    static const Case kCases[] = {
        {"Hello, world", 0, 0, 14, 1},
        {"Box \xC9\xCD\xBB \xB0\xB1\xB2\xDB", 16, 32, 15, 4},
        {"x = 3", 3, 20, 10, 0},
        {"odd", 13, 41, 0, 7},
        {"seven", 7, 60, 12, 9},
        {"edge", 607, 100, 11, 5},
        // Transparent background: the picture shows between the strokes.
        {"strokes", 8, 120, 14, 255},
        {"strokes", 5, 120, 14, -1},
        // Transparent foreground: the letters keep the picture's colours.
        {"letters", 16, 140, 255, 0},
        {"letters", 11, 140, -1, 2},
        // Both transparent: nothing.
        {"nothing", 24, 160, 255, -1},
        {"", 24, 160, 14, 1},
        // Code 0 is the blank glyph; codes below 32 are drawn as symbols.
        {std::string("\x00\x01\x03\x1B", 4), 40, 180, 15, 1},
    };
    Vga backdrop;
    PaintBackdrop(backdrop);
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        Vga vga = backdrop;
        CellTextXY(vga, c.text, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                   static_cast<int16_t>(c.fg), static_cast<int16_t>(c.bg));
        EXPECT_EQ(Differences(vga, Model(backdrop, c.text, c.x, c.y, c.fg, c.bg)), "");
    }
}

TEST(CellText, UnalignedCellCoversColumnsThreeToTen) {
    // A glyph that is solid apart from its corners shows both colours and both bytes.
    Vga vga;
    vga.Clear(6);
    CellTextXY(vga, "\xDB", 3, 0, 12, 1); // full block: every pixel ink
    for (int x = 0; x < 16; ++x) {
        const int want = (x >= 3 && x <= 10) ? 12 : 6;
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(vga.Pixel(x, y), want) << "(" << x << "," << y << ")";
        EXPECT_EQ(vga.Pixel(x, 16), 6) << "row below the cell, x " << x;
    }
    CellTextXY(vga, " ", 3, 0, 12, 1); // blank: every pixel background
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(vga.Pixel(x, 8), (x >= 3 && x <= 10) ? 1 : 6) << "x " << x;
}

TEST(CellText, CellTextPlacesByRowAndColumn) {
    struct CellCase {
        int row, column;
        int x, y;
    };
    static const CellCase kCases[] = {
        {1, 1, 0, 0}, {2, 3, 16, 16}, {30, 80, 632, 464}, {25, 2, 8, 384}};
    for (const CellCase& c : kCases) {
        Vga viaCell;
        Vga viaXY;
        CellText(viaCell, "Q", static_cast<int16_t>(c.row), static_cast<int16_t>(c.column), 14, 1);
        CellTextXY(viaXY, "Q", static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 14, 1);
        EXPECT_EQ(Differences(viaCell, viaXY), "") << "row " << c.row << " column " << c.column;
        EXPECT_EQ(viaCell.Pixel(c.x, c.y), 1) << "row " << c.row << " column " << c.column;
    }
}

TEST(CellText, RestoresTheWriteModeBitMaskAndColourDontCare) {
    for (const int x : {0, 5}) {
        Vga vga;
        CellTextXY(vga, "Reg", static_cast<int16_t>(x), 0, 14, 1);
        EXPECT_EQ(vga.GcReg(Vga::kMode), 0) << "x " << x;
        EXPECT_EQ(vga.GcReg(Vga::kBitMask), 0xFF) << "x " << x;
        EXPECT_EQ(vga.GcReg(Vga::kColorDontCare), 0x0F) << "x " << x;
    }
}

} // namespace
} // namespace qb
