// What the presenter sends: the changed parts of the picture, found a band of 16 scan lines at a
// time, and those parts painted at a scale, with the pointer, in 2-, 3- and 4-byte pixels.
#include "video/screen_changes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qb {
namespace {

std::string Describe(const std::vector<ScreenRect>& rects) {
    std::string out;
    for (const ScreenRect& r : rects) {
        out += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
               std::to_string(r.width) + "x" + std::to_string(r.height) + ")";
    }
    return out.empty() ? "none" : out;
}

TEST(ShownPicture, ReportsTheChangedPartsBandByBand) {
    struct Case {
        const char* what;
        std::function<void(Vga&)> draw;
        std::vector<ScreenRect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", [](Vga&) {}, {}},
        {"the clock's cells: whole bytes, one band",
         [](Vga& v) { v.FillBox(96, 16, 159, 31, 14); },
         {{96, 16, 64, 16}}},
        {"a box across two bands, cut to its rows and to whole groups of 8 pixels",
         [](Vga& v) { v.FillBox(100, 20, 163, 35, 2); },
         {{96, 20, 72, 12}, {96, 32, 72, 4}}},
        {"one pixel", [](Vga& v) { v.SetPixel(639, 479, 5); }, {{632, 479, 8, 1}}},
        {"the same pixels drawn again are no change",
         [](Vga& v) {
             v.SetPixel(639, 479, 0);
             v.SetPixel(639, 479, 5);
         },
         {}},
        {"a change in one plane only (blue to cyan)",
         [](Vga& v) { v.SetPixel(639, 479, 7); },
         {{632, 479, 8, 1}}},
        {"two places in one band: one rectangle from the first to the last",
         [](Vga& v) {
             v.SetPixel(3, 100, 9);
             v.SetPixel(600, 110, 9);
         },
         {{0, 100, 608, 11}}},
        {"writes through the registers count like primitives",
         [](Vga& v) {
             v.Read(80 * 200 + 10);
             v.Write(80 * 200 + 10, 0xFF);
         },
         {{80, 200, 8, 1}}},
        {"a picture handed over whole (another program's planes): only what differs",
         [](Vga& v) {
             Vga other = v;
             other.FillBox(300, 250, 339, 260, 12);
             other.SetPixel(0, 0, 1);
             std::vector<uint8_t> planes;
             for (int p = 0; p < 4; ++p) {
                 planes.insert(planes.end(), other.plane(p).begin(), other.plane(p).end());
             }
             v.LoadPlanes(planes.data());
         },
         {{0, 0, 8, 1}, {296, 250, 48, 6}, {296, 256, 48, 5}}},
    };
    Vga vga;
    ShownPicture shown;
    EXPECT_EQ(Describe(shown.TakeChanges(vga)), Describe({{0, 0, 640, 480}}))
        << "the first time: the whole screen";
    for (const Case& c : cases) {
        c.draw(vga);
        EXPECT_EQ(Describe(shown.TakeChanges(vga)), Describe(c.expected)) << c.what;
        EXPECT_EQ(Describe(shown.TakeChanges(vga)), "none") << c.what << ", asked again";
    }
    shown.Forget();
    EXPECT_EQ(Describe(shown.TakeChanges(vga)), Describe({{0, 0, 640, 480}})) << "after Forget";
}

TEST(ShownPicture, APictureShownAgainAfterAChangeAndItsUndoIsUnchanged) {
    Vga vga;
    ShownPicture shown;
    shown.TakeChanges(vga);
    vga.FillBox(0, 0, 639, 479, 4);
    vga.Clear(0);
    EXPECT_EQ(Describe(shown.TakeChanges(vga)), "none");
}

TEST(PaintScaled, PaintsEachPixelAsABlockWithThePointerOver) {
    Vga vga;
    vga.Clear(1);
    // Every colour, in runs that do not keep to the planes' bytes.
    for (int y = 16; y < 26; ++y) {
        for (int x = 0; x < 24; ++x)
            vga.SetPixel(x, y, static_cast<uint8_t>((x * 3 + y) % 16));
    }
    vga.SetPixel(10, 20, 14);
    PaintColours colours;
    for (uint32_t i = 0; i < 16; ++i)
        colours.palette[i] = 0x00A0B000u + i;
    colours.pointerOutline = 0x11111111u;
    colours.pointerBody = 0x22222222u;

    struct Case {
        const char* what;
        int scale;
        int bytesPerPixel;
        ScreenRect rect; // the pointer's hot spot at (11, 21) inside it
    };
    const Case kCases[] = {{"scale 1, 4 bytes", 1, 4, {8, 18, 8, 6}},
                           {"scale 3, 4 bytes", 3, 4, {8, 18, 8, 6}},
                           {"scale 2, 3 bytes", 2, 3, {8, 18, 8, 6}},
                           {"scale 2, 2 bytes", 2, 2, {8, 18, 8, 6}},
                           {"scale 2, 4 bytes, off the bytes", 2, 4, {5, 17, 13, 7}},
                           {"scale 1, 3 bytes, off the bytes", 1, 3, {3, 19, 9, 5}}};
    for (const Case& c : kCases) {
        const ScreenRect rect = c.rect;
        const int pitch = rect.width * c.scale * c.bytesPerPixel + 5; // rows need not be packed
        std::vector<uint8_t> out(static_cast<size_t>(pitch * rect.height * c.scale), 0xEE);
        PaintScaled(vga, rect, std::array<int, 2>{11, 21}, colours, c.scale,
                    PaintTarget{out.data(), pitch, c.bytesPerPixel});
        const auto at = [&](int x, int y) { // the painted value of output pixel (x, y)
            uint32_t value = 0;
            std::memcpy(&value, out.data() + y * pitch + x * c.bytesPerPixel,
                        static_cast<size_t>(c.bytesPerPixel));
            return value;
        };
        const uint32_t mask =
            c.bytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytesPerPixel)) - 1;
        for (int y = 0; y < rect.height * c.scale; ++y) {
            for (int x = 0; x < rect.width * c.scale; ++x) {
                const int sx = rect.x + x / c.scale;
                const int sy = rect.y + y / c.scale;
                uint32_t want = colours.palette[vga.Pixel(sx, sy)];
                // The arrow's first three rows: '#', '##', '#.#'.
                if ((sy == 21 && sx == 11) || (sy == 22 && (sx == 11 || sx == 12)) ||
                    (sy == 23 && (sx == 11 || sx == 13)))
                    want = colours.pointerOutline;
                if (sy == 23 && sx == 12)
                    want = colours.pointerBody;
                ASSERT_EQ(at(x, y), want & mask) << c.what << " at " << x << "," << y;
            }
            // Past the row's pixels the target is untouched.
            ASSERT_EQ(out[static_cast<size_t>(y * pitch + pitch - 1)], 0xEE) << c.what;
        }
        EXPECT_EQ(at((10 - rect.x) * c.scale, (20 - rect.y) * c.scale), colours.palette[14] & mask)
            << c.what << ": (10, 20)";
    }
}

TEST(PaintScaled, ARectPastTheScreenIsCut) {
    Vga vga;
    vga.Clear(2);
    PaintColours colours;
    colours.palette[2] = 7;
    std::vector<uint32_t> out(16 * 16, 0);
    PaintScaled(vga, ScreenRect{636, 476, 16, 16}, std::nullopt, colours, 1,
                PaintTarget{reinterpret_cast<uint8_t*>(out.data()), 16 * 4, 4});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(out[static_cast<size_t>(y * 16 + x)], x < 4 && y < 4 ? 7u : 0u)
                << x << "," << y;
    }
    EXPECT_EQ(PointerRect(635, 470), (ScreenRect{635, 470, 5, 10}));
    EXPECT_EQ(PointerRect(0, 0), (ScreenRect{0, 0, 11, 16}));
}

} // namespace
} // namespace qb
