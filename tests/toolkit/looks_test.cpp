// Tests of the named colours and looks: each palette name against the colour it shows as, and
// each named look, pressed look and caption drawn through the rectangle-and-look forms
// against the same drawing with its colours written out.
#include "colours.h"
#include "headless_machine.h"
#include "looks.h"
#include "toolkit.h"
#include "video/vga.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

// Both machines of a pair start at the same moment, so the clock gives them no reason to differ.
const LocalTime kStart{1993, 1, 5, 9, 0, 0, 0};
// No look or caption drawn below uses colour 6, so a painted pixel cannot pass for untouched
// backdrop.
constexpr uint8_t kBackdrop = 6;

// The first few pixels where two screens differ, "" when they are the same.
std::string Differences(const Vga& drawn, const Vga& expected) {
    std::ostringstream out;
    int total = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            // The increment runs only when the pixels differ, thanks to the order of the &&. It
            // goes on counting after the fourth, so the total is right although four places are
            // printed.
            if (drawn.Pixel(x, y) != expected.Pixel(x, y) && total++ < 4)
                out << " (" << x << "," << y << ") is " << int(drawn.Pixel(x, y)) << " not "
                    << int(expected.Pixel(x, y));
        }
    }
    if (total > 0)
        out << " ... " << total << " pixels differ";
    return out.str();
}

// Two machines on the same backdrop: one drawn through the named form, one the long way.
struct TwoScreens {
    // Members are built in the order they are declared, so the two machines must stay above the
    // toolkits that are constructed on them.
    TwoScreens() : drawn(kStart), expected(kStart), tk(drawn, ""), ref(expected, "") {
        drawn.vga().Clear(kBackdrop);
        expected.vga().Clear(kBackdrop);
    }
    HeadlessMachine drawn;
    HeadlessMachine expected;
    Toolkit tk;
    Toolkit ref;
};

TEST(Colours, EachNameIsTheColourItShowsAs) {
    struct Case {
        const char* name;
        int16_t colour;
        uint32_t rgb;
    };
    const std::vector<Case> cases = {
        {"black", colours::kBlack, 0x000000},
        {"blue", colours::kBlue, 0x0000AA},
        {"green", colours::kGreen, 0x00AA00},
        {"cyan", colours::kCyan, 0x00AAAA},
        {"red", colours::kRed, 0xAA0000},
        {"magenta", colours::kMagenta, 0xAA00AA},
        {"brown", colours::kBrown, 0xAA5500},
        {"light grey", colours::kLightGrey, 0xAAAAAA},
        {"dark grey", colours::kDarkGrey, 0x555555},
        {"bright blue", colours::kBrightBlue, 0x5555FF},
        {"bright green", colours::kBrightGreen, 0x55FF55},
        {"bright cyan", colours::kBrightCyan, 0x55FFFF},
        {"bright red", colours::kBrightRed, 0xFF5555},
        {"bright magenta", colours::kBrightMagenta, 0xFF55FF},
        {"yellow", colours::kYellow, 0xFFFF55},
        {"white", colours::kWhite, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // The range is asserted before the value is used as an index. A negative colour cast to
        // size_t would become a huge number and read far outside the palette.
        ASSERT_GE(c.colour, 0) << c.name;
        ASSERT_LT(c.colour, 16) << c.name;
        // The mask drops the top byte of the palette entry, leaving red, green and blue to
        // compare. Brown is the uneven one: its green is 0x55, not 0xAA.
        EXPECT_EQ(kDefaultPalette[static_cast<size_t>(c.colour)] & 0xFFFFFF, c.rgb) << c.name;
    }
}

// Pressing a look swaps its light and dark edges and keeps face, frame and shadow: the grey button
// goes from 15, 8 to 8, 15, and the red message keeps its shadow value 0. WithFrame changes the
// frame alone, from 7 to 15 in the grey case, and Pressed then carries that frame over.
TEST(Looks, NamedAndPressedWindowLooksDrawTheirColours) {
    struct Case {
        const char* name;
        WindowLook look;
        int16_t light, dark, face, frame, shadow; // as DrawWindow takes them
    };
    const std::vector<Case> cases = {
        {"red message", looks::kRedMessage, 12, 8, 4, 14, 0},
        {"grey button", looks::kGreyButton, 15, 8, 7, 7, -1},
        {"grey button pressed", Pressed(looks::kGreyButton), 8, 15, 7, 7, -1},
        {"cyan button", looks::kCyanButton, 11, 8, 3, 3, -1},
        {"red button", looks::kRedButton, 12, 8, 4, 4, -1},
        {"red button pressed", Pressed(looks::kRedButton), 8, 12, 4, 4, -1},
        {"magenta button", looks::kMagentaButton, 13, 8, 5, 5, -1},
        {"green button", looks::kGreenButton, 10, 8, 2, 2, -1},
        {"grey button with a white frame, pressed",
         Pressed(WithFrame(looks::kGreyButton, colours::kWhite)), 8, 15, 7, 15, -1},
        {"black panel with a bright blue frame", looks::BlackPanel(colours::kBrightBlue), 7, 8, 0,
         9, -1},
        {"pressed keeps a shadow", Pressed(looks::kRedMessage), 8, 12, 4, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case starts both screens from plain backdrop, so nothing drawn for
        // an earlier look can hide a difference.
        TwoScreens s;
        // The braces hold the same four numbers, in the same order, as the long call below. Both
        // calls end in a drawn window, so what is compared is the colours and the handling of the
        // rectangle, not the shape of a window as such.
        DrawWindow(s.tk, {100, 80, 300, 200}, c.look);
        DrawWindow(s.expected.vga(), 100, 80, 300, 200, c.light, c.dark, c.face, c.frame, c.shadow);
        EXPECT_EQ(Differences(s.drawn.vga(), s.expected.vga()), "");
    }
}

// Sunken grey is the grey panel with light and dark exchanged, 8 and 15 in place of 15 and 8, on
// the same face 7.
TEST(Looks, NamedPanelsDrawRaisedInTheirColours) {
    struct Case {
        const char* name;
        PanelLook look;
        int16_t light, dark, face; // as DrawBevel takes them
    };
    const std::vector<Case> cases = {
        {"grey", looks::kGreyPanel, 15, 8, 7},
        {"sunken grey", looks::kSunkenGreyPanel, 8, 15, 7},
        {"blue", looks::kBluePanel, 9, 8, 1},
        {"red", looks::kRedPanel, 12, 8, 4},
        {"magenta", looks::kMagentaPanel, 13, 8, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoScreens s;
        DrawBevel(s.tk, {45, 80, 422, 114}, c.look);
        // The 0 after the rectangle has no counterpart in the named call. The test expects the
        // look form to draw as if it had passed 0 there, for the sunken look too, whose effect
        // comes from its swapped colours.
        DrawBevel(s.expected.vga(), 45, 80, 422, 114, 0, c.light, c.dark, c.face);
        EXPECT_EQ(Differences(s.drawn.vga(), s.expected.vga()), "");
    }
}

TEST(Looks, ACaptionDrawsAsDrawTextWithItsFields) {
    // A font whose every glyph is a different pattern, so that a wrong text, place or step
    // shows.
    std::vector<uint8_t> font(4098, 0);
    // 4096 is 256 glyphs of 16 rows. Rows within a glyph step by 37, and the same row of the next
    // glyph by 593, which is 81 in eight bits. As 81 is odd, no two glyphs agree in any row.
    for (size_t i = 0; i < 4096; ++i)
        font[i] = static_cast<uint8_t>(i * 37 + i / 16);
    struct Case {
        const char* name;
        Caption caption;
        // Inverse is an argument of the call and not part of the caption, so one caption can be
        // drawn both ways.
        int16_t inverse;
    };
    const std::vector<Case> cases = {
        {"style 1 underlined", {"Yes", 338, 131, 1, colours::kWhite, 8, 1}, 0},
        {"style 1 inverse", {"Esc", 379, 131, 1, colours::kBrightRed, 8, 0}, 1},
        {"style 2, wide step", {"Esc", 456, 320, 2, colours::kBrightRed, 10, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoScreens s;
        // Both toolkits need the same font, or the glyphs themselves would differ. It is set
        // directly because the test wants these patterns and no loaded font.
        s.tk.font = font;
        s.ref.font = font;
        DrawText(s.tk, c.caption, c.inverse);
        // Each field is passed by hand, with the inverse flag last. A field that the short form
        // left out or exchanged, such as a spacing of 10 taken as 8, would move or recolour
        // pixels.
        DrawText(s.ref, std::string(c.caption.text), c.caption.x, c.caption.y, c.caption.style,
                 c.caption.colour, c.caption.spacing, c.caption.underline, c.inverse);
        EXPECT_EQ(Differences(s.drawn.vga(), s.expected.vga()), "");
    }
}

} // namespace
} // namespace qb
