// The suite's icon: every pixel has a colour of the palette, and the picture is the window
// look it shows: the light top-left edge, the dark bottom-right edge, the red title strip with
// its yellow caption, the magenta lit indicators and the red selected day.
#include "video/suite_icon.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(SuiteIcon, EveryPixelHasAPaletteColour) {
    for (int y = 0; y < kSuiteIconSize; ++y) {
        for (int x = 0; x < kSuiteIconSize; ++x) {
            const int colour = SuiteIconColour(x, y);
            EXPECT_TRUE(colour >= 0 && colour <= 15) << "(" << x << ", " << y << "): " << colour;
        }
    }
}

TEST(SuiteIcon, ThePicturesParts) {
    struct Case {
        int x;
        int y;
        int colour;
        const char* what;
    };
    const Case kCases[] = {
        {0, 0, 11, "the light edge's corner"},
        {0, 15, 11, "the light edge down the left"},
        {15, 1, 8, "the dark edge down the right"},
        {15, 15, 8, "the dark corner"},
        {1, 1, 9, "the window's face"},
        {4, 1, 0, "a ring of the calendar page"},
        {2, 2, 4, "the title strip"},
        {5, 3, 14, "the caption"},
        {9, 7, 5, "a lit indicator's face"},
        {5, 9, 12, "the selected day's light edge"},
        {3, 7, 7, "a day cell's face"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SuiteIconColour(c.x, c.y), c.colour) << c.what;
    }
}

} // namespace
} // namespace qb
