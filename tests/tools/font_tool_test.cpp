// Tests of the glyph data that tools/font_tool builds: the suite fonts in the build tree's data
// folder and the character sets compiled into the toolkit.
#include "headless_machine.h"
#include "toolkit.h"
#include "video/system_fonts.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qb {
namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(QUILLBOOK_TEST_DATA_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int InkBits(const uint8_t* rows, int count) {
    int bits = 0;
    for (int r = 0; r < count; ++r)
        bits += __builtin_popcount(rows[r]);
    return bits;
}

TEST(SuiteFonts, AreMemoryImagesOfTwoHundredFiftySixGlyphs) {
    for (const char* name : {"FONT1.FNT", "FONT2.FNT", "FONT3.FNT"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> image = ReadFile(name);
        ASSERT_EQ(image.size(), 7u + 4096u);
        EXPECT_EQ(image[0], 0xFD);
        EXPECT_EQ(image[5] | (image[6] << 8), 4096) << "length word";
        const uint8_t* data = image.data() + 7;
        EXPECT_GT(InkBits(data + 16 * 'A', 16), 10) << "the A has ink";
        EXPECT_EQ(InkBits(data + 16 * ' ', 16), 0) << "the space is blank";
        EXPECT_EQ(InkBits(data, 16), 0) << "code 0 is blank";
        EXPECT_GT(InkBits(data + 16 * 0xC9, 16), 0) << "box drawing";
        EXPECT_GT(InkBits(data + 16 * 0x82, 16), InkBits(data + 16 * 'e', 16)) << "e acute";
    }
}

TEST(SuiteFonts, HaveThreeDistinctLooks) {
    const std::vector<uint8_t> one = ReadFile("FONT1.FNT");
    const std::vector<uint8_t> two = ReadFile("FONT2.FNT");
    const std::vector<uint8_t> three = ReadFile("FONT3.FNT");
    ASSERT_EQ(one.size(), 4103u);
    ASSERT_EQ(two.size(), 4103u);
    ASSERT_EQ(three.size(), 4103u);
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    EXPECT_NE(one, three);
    // The bold form has more ink in its letters and the same box drawing and shades.
    const uint8_t* regular = two.data() + 7;
    const uint8_t* bold = three.data() + 7;
    for (const char c : std::string("AMgw09")) {
        EXPECT_GT(InkBits(bold + 16 * static_cast<uint8_t>(c), 16),
                  InkBits(regular + 16 * static_cast<uint8_t>(c), 16))
            << c;
    }
    for (const int c : {0xB0, 0xB3, 0xC4, 0xC9, 0xDB}) {
        EXPECT_TRUE(std::equal(bold + 16 * c, bold + 16 * c + 16, regular + 16 * c)) << c;
    }
}

TEST(SystemFonts, The8x16SetCoversCodePage437) {
    EXPECT_EQ(InkBits(kSystemFont8x16.data(), 16), 0) << "code 0";
    for (int c = 1; c < 256; ++c) {
        // The space and the no-break space (255) are the only blank glyphs.
        const bool blank = c == ' ' || c == 255;
        const int ink = InkBits(kSystemFont8x16.data() + 16 * c, 16);
        if (blank)
            EXPECT_EQ(ink, 0) << "code " << c;
        else
            EXPECT_GT(ink, 0) << "code " << c;
    }
    // The full block is solid, the lower half block fills rows 8-15.
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(kSystemFont8x16[16 * 0xDB + r], 0xFF) << "row " << r;
        EXPECT_EQ(kSystemFont8x16[16 * 0xDC + r], r >= 8 ? 0xFF : 0x00) << "row " << r;
    }
}

// The suite's second font is the system set's Unifont glyphs, raised two rows so that its
// capitals end where FONT1's do; box drawing and shades keep their rows.
TEST(SuiteFonts, FontTwoIsTheSystemSetRaisedTwoRows) {
    const std::vector<uint8_t> two = ReadFile("FONT2.FNT");
    ASSERT_EQ(two.size(), 4103u);
    const uint8_t* font = two.data() + 7;
    for (const char c : std::string("AHSDEYaxes019!")) {
        const uint8_t* system = kSystemFont8x16.data() + 16 * static_cast<uint8_t>(c);
        const uint8_t* raised = font + 16 * static_cast<uint8_t>(c);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(raised[r], r < 14 ? system[r + 2] : 0) << c << " row " << r;
    }
    for (const int c : {0xB0, 0xB3, 0xC4, 0xC9, 0xDB, 0xDC}) {
        EXPECT_TRUE(std::equal(font + 16 * c, font + 16 * c + 16, kSystemFont8x16.data() + 16 * c))
            << c;
    }
}

// Captions are placed for capitals whose last row of ink is glyph row 11 (the underline takes
// rows 13 and 14 below it), in every suite font.
TEST(SuiteFonts, CapitalsEndOnRowElevenInEveryFont) {
    for (const char* name : {"FONT1.FNT", "FONT2.FNT", "FONT3.FNT"}) {
        const std::vector<uint8_t> image = ReadFile(name);
        ASSERT_EQ(image.size(), 4103u);
        for (int c : std::string("ABDEHIKLMNPRSTVXYZ\x8E\x90\x99\x9A\xA5")) {
            const uint8_t* g = image.data() + 7 + 16 * static_cast<uint8_t>(c);
            int bottom = -1;
            for (int r = 0; r < 16; ++r)
                bottom = g[r] != 0 ? r : bottom;
            EXPECT_EQ(bottom, 11) << name << " code " << static_cast<int>(static_cast<uint8_t>(c));
        }
    }
}

// The note screen's and the dialogs' captions drawn in each suite font as the colour look
// draws them (a face and a shadow a pixel lower): the underline rows below them hold no ink of
// the letters, with or without the first letter's underline, while the letters do reach the
// row above.
TEST(SuiteFonts, UnderlineRowsOfCaptionsAreFreeOfLetterInk) {
    constexpr uint8_t kBackdrop = 3;
    constexpr int16_t kX = 40;
    constexpr int16_t kY = 100;
    for (const int16_t number : {int16_t{1}, int16_t{2}, int16_t{3}}) {
        for (const char* caption : {"Save", "Delete", "Yes", "Esc", "Print", "Erase", "F1=Save"}) {
            for (const int16_t underline : {int16_t{0}, int16_t{1}}) {
                HeadlessMachine pc(LocalTime{1993, 1, 5, 9, 0, 0, 0});
                Toolkit tk(pc, QUILLBOOK_TEST_DATA_DIR);
                LoadFont(tk, number);
                pc.vga().Clear(kBackdrop);
                DrawText(tk, caption, kX, kY, 1, 15, 8, underline, 0);
                const int width = 8 * static_cast<int>(std::string(caption).size()) + 8;
                std::string where = "FONT" + std::to_string(number) + " \"" + caption + "\"" +
                                    (underline != 0 ? " underlined" : "");
                int letterInk = 0;
                for (int x = kX; x < kX + width; ++x)
                    letterInk += pc.vga().Pixel(x, kY + 8) != kBackdrop;
                EXPECT_GT(letterInk, 0) << where << ": no ink in the row above the underline";
                for (int y = kY + 9; y <= kY + 10; ++y) {
                    for (int x = kX - 1; x < kX + width; ++x) {
                        // The underline: face on row y+9 from x to x+6, shadow from x+1 to x+7.
                        const bool underlinePixel = underline != 0 && x >= kX && x <= kX + 7;
                        if (!underlinePixel) {
                            EXPECT_EQ(pc.vga().Pixel(x, y), kBackdrop)
                                << where << ": letter ink at " << x - kX << "," << y - kY;
                        }
                    }
                }
            }
        }
    }
}

TEST(SystemFonts, The8x14SetIsThe8x16SetWithoutItsOuterRows) {
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 14; ++r)
            ASSERT_EQ(kSystemFont8x14[14 * c + r], kSystemFont8x16[16 * c + r + 1])
                << "code " << c << " row " << r;
    }
}

TEST(SystemFonts, The8x8SetHasPrintableAsciiOnly) {
    for (int c = 0; c < 256; ++c) {
        const int ink = InkBits(kRomFont8x8.data() + 8 * c, 8);
        if (c > ' ' && c < 127)
            EXPECT_GT(ink, 0) << "code " << c;
        else
            EXPECT_EQ(ink, 0) << "code " << c;
    }
    // Five-pixel glyphs centred in the cell leave the outer columns blank.
    uint8_t columns = 0;
    for (int c = ' '; c < 127; ++c) {
        for (int r = 0; r < 8; ++r)
            columns |= kRomFont8x8[8 * c + r];
    }
    EXPECT_EQ(columns & 0x81, 0);
}

} // namespace
} // namespace qb
