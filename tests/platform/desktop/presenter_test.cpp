// The presenters: where the picture sits in an output of any size, and what the window
// surface's and the renderer's presenters leave in the window: the picture at its scale and
// place, a black border, and for a frame of changed parts those parts and nothing else. The
// windows are SDL's off-screen ones, whose surface is memory the test reads back; the renderer
// is SDL's software one, which draws into that surface.
#include "desktop/presenter.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::EnvironmentGuard;

TEST(Placement, TheLargestWholeScaleThatFitsCentred) {
    struct Case {
        int width;
        int height;
        Placement expected;
    };
    static const Case kCases[] = {
        {640, 480, {.scale = 1, .x = 0, .y = 0}},
        {1280, 960, {.scale = 2, .x = 0, .y = 0}},
        {1279, 960, {.scale = 1, .x = 319, .y = 240}}, // one pixel short of scale 2
        {1500, 1100, {.scale = 2, .x = 110, .y = 70}},
        {1920, 1080, {.scale = 2, .x = 320, .y = 60}}, // the height decides
        {2000, 900, {.scale = 1, .x = 680, .y = 210}},
        {3840, 2160, {.scale = 4, .x = 640, .y = 120}},
        {641, 481, {.scale = 1, .x = 0, .y = 0}}, // an odd pixel left over stays right and below
        {600, 400, {.scale = 1, .x = 0, .y = 0}}, // smaller than the picture: its corner
    };
    for (const Case& c : kCases) {
        const Placement p = PlaceIn(c.width, c.height);
        EXPECT_EQ(p, c.expected) << c.width << "x" << c.height << ": scale " << p.scale << " at ("
                                 << p.x << ", " << p.y << ")";
    }
}

constexpr uint32_t kSentinel = 0x123456; // in no palette entry

// SDL on its off-screen driver with one window, for the length of a test.
class OffScreenWindow {
public:
    OffScreenWindow(int width, int height) : driver_("SDL_VIDEODRIVER", std::string("offscreen")) {
        // As the desktop machine sets it for its software ways: a surface in memory.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            window_ = SDL_CreateWindow("presenter test", 0, 0, width, height, 0);
        }
    }
    ~OffScreenWindow() {
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    OffScreenWindow(const OffScreenWindow&) = delete;
    OffScreenWindow& operator=(const OffScreenWindow&) = delete;

    SDL_Window* get() const { return window_; }

    // The window surface's pixel (x, y) as 0xRRGGBB.
    uint32_t Rgb(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        const int bpp = s->format->BytesPerPixel;
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp,
                    static_cast<size_t>(bpp));
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }

    // Paints the pixel (x, y), or the whole surface, with kSentinel.
    void Mark(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        const SDL_Rect one{x, y, 1, 1};
        SDL_FillRect(s, &one, SDL_MapRGB(s->format, 0x12, 0x34, 0x56));
    }
    void MarkAll() const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x12, 0x34, 0x56));
    }

private:
    EnvironmentGuard driver_;
    SDL_Window* window_ = nullptr;
};

// A window pixel and what it must show.
struct Probe {
    const char* what;
    int x;
    int y;
    uint32_t rgb;
};

void ExpectPixels(const OffScreenWindow& window, const char* frame,
                  const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(window.Rgb(p.x, p.y), p.rgb)
            << frame << ", " << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

// The picture of both tests: blue, with a yellow 10x10 square at (10, 20).
Vga TestPicture() {
    Vga vga;
    vga.Clear(1);
    vga.FillBox(10, 20, 19, 29, 14);
    return vga;
}

constexpr ScreenRect kWholeScreen{0, 0, Vga::kWidth, Vga::kHeight};

TEST(SurfacePresenter, PaintsThePictureInPlaceAndSendsOnlyWhatChanged) {
    const OffScreenWindow window(1500, 1100);
    ASSERT_NE(window.get(), nullptr) << SDL_GetError();
    const std::unique_ptr<Presenter> presenter =
        OpenPresenter(window.get(), MachineSettings::Renderer::Software, kDefaultPalette);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(presenter->StartFrame(width, height));
    EXPECT_EQ(width, 1500);
    EXPECT_EQ(height, 1100);
    const Placement at = PlaceIn(width, height); // scale 2 at (110, 70)

    const uint32_t blue = kDefaultPalette[1];
    const uint32_t yellow = kDefaultPalette[14];
    const uint32_t red = kDefaultPalette[4];
    Vga vga = TestPicture();
    window.MarkAll();
    presenter->Present(vga, {kWholeScreen}, std::nullopt, at, true);
    ExpectPixels(window, "the whole frame",
                 {
                     {"the border's corner", 0, 0, 0x000000},
                     {"the border just above and left of the picture", 109, 69, 0x000000},
                     {"the picture's first pixel", 110, 70, blue},
                     {"the picture's last pixel", 110 + 1279, 70 + 959, blue},
                     {"the border just past the picture", 110 + 1280, 70 + 960, 0x000000},
                     {"the border's far corner", 1499, 1099, 0x000000},
                     {"the square's first pixel", 110 + 20, 70 + 40, yellow},
                     {"the square's last pixel, scaled", 110 + 39, 70 + 59, yellow},
                     {"just past the square", 110 + 40, 70 + 60, blue},
                 });

    // The next frame changes one pixel; what lies outside its rectangle is not painted.
    window.Mark(0, 0);
    window.Mark(110 + 600, 70 + 600);
    vga.SetPixel(600, 400, 4);
    ASSERT_TRUE(presenter->StartFrame(width, height));
    presenter->Present(vga, {{600, 400, 8, 1}}, std::nullopt, at, false);
    ExpectPixels(window, "a frame of one change",
                 {
                     {"the changed pixel", 110 + 1200, 70 + 800, red},
                     {"the changed pixel, scaled", 110 + 1201, 70 + 801, red},
                     {"its neighbour in the rectangle", 110 + 1202, 70 + 800, blue},
                     {"the border, not cleared", 0, 0, kSentinel},
                     {"the picture outside the rectangle", 110 + 600, 70 + 600, kSentinel},
                 });
}

TEST(SurfacePresenter, LeavesOutWhatTheSurfaceHasNoRoomFor) {
    // The window has just shrunk: the frame still has the placement of the larger one.
    const OffScreenWindow window(640, 480);
    ASSERT_NE(window.get(), nullptr) << SDL_GetError();
    const std::unique_ptr<Presenter> presenter =
        OpenPresenter(window.get(), MachineSettings::Renderer::Software, kDefaultPalette);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(presenter->StartFrame(width, height));
    const Placement larger{.scale = 2, .x = 110, .y = 70};
    Vga vga = TestPicture();
    window.MarkAll();
    presenter->Present(vga, {{0, 0, 8, 1}, {600, 400, 8, 1}, {0, 200, 640, 16}}, std::nullopt,
                       larger, false);
    ExpectPixels(window, "a frame larger than the window",
                 {
                     {"a rectangle that fits", 110, 70, kDefaultPalette[1]},
                     {"beside it, not painted", 110 + 16, 70, kSentinel},
                     {"where a band too wide for the window would start", 110, 70 + 400, kSentinel},
                 });
}

TEST(GpuPresenter, ScalesTheTextureIntoTheWindowAndClearsTheBorderEveryFrame) {
    const OffScreenWindow window(1500, 1100);
    ASSERT_NE(window.get(), nullptr) << SDL_GetError();
    // SDL's software renderer, whatever the accelerated request asks for: it draws into the
    // window surface, where the test can see the frame.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    std::unique_ptr<Presenter> presenter =
        OpenPresenter(window.get(), MachineSettings::Renderer::Gpu, kDefaultPalette);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(presenter->StartFrame(width, height));
    EXPECT_EQ(width, 1500);
    EXPECT_EQ(height, 1100);
    const Placement at = PlaceIn(width, height);

    const uint32_t blue = kDefaultPalette[1];
    const uint32_t yellow = kDefaultPalette[14];
    Vga vga = TestPicture();
    presenter->Present(vga, {kWholeScreen}, std::nullopt, at, true);
    const std::vector<Probe> firstFrame = {
        {"the border's corner", 0, 0, 0x000000},
        {"the border just above and left of the picture", 109, 69, 0x000000},
        {"the picture's first pixel", 110, 70, blue},
        {"the picture's last pixel", 110 + 1279, 70 + 959, blue},
        {"the border just past the picture", 110 + 1280, 70 + 960, 0x000000},
        {"the square's first pixel", 110 + 20, 70 + 40, yellow},
        {"the square's last pixel, scaled", 110 + 39, 70 + 59, yellow},
        {"just past the square", 110 + 40, 70 + 60, blue},
    };
    ExpectPixels(window, "the whole frame", firstFrame);

    // A frame of one change: the texture keeps the rest, and the border is cleared again.
    window.Mark(0, 0);
    vga.SetPixel(600, 400, 4);
    ASSERT_TRUE(presenter->StartFrame(width, height));
    presenter->Present(vga, {{600, 400, 8, 1}}, std::nullopt, at, false);
    std::vector<Probe> secondFrame = firstFrame;
    secondFrame.push_back({"the changed pixel", 110 + 1200, 70 + 800, kDefaultPalette[4]});
    secondFrame.push_back({"the changed pixel, scaled", 110 + 1201, 70 + 801, kDefaultPalette[4]});
    ExpectPixels(window, "a frame of one change", secondFrame);
    presenter.reset(); // the renderer goes before its window
}

// Both ways of drawing show the picture in the palette they were opened with: the
// high-contrast one's blue and yellow, and the pointer in black and white as ever.
TEST(Presenters, ShowThePaletteTheyWereOpenedWith) {
    for (const auto renderer :
         {MachineSettings::Renderer::Software, MachineSettings::Renderer::Gpu}) {
        const char* what = renderer == MachineSettings::Renderer::Gpu ? "renderer" : "surface";
        const OffScreenWindow window(640, 480);
        ASSERT_NE(window.get(), nullptr) << SDL_GetError();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        std::unique_ptr<Presenter> presenter =
            OpenPresenter(window.get(), renderer, kHighContrastPalette);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        int width = 0;
        int height = 0;
        ASSERT_TRUE(presenter->StartFrame(width, height)) << what;
        const Vga vga = TestPicture();
        window.MarkAll();
        presenter->Present(vga, {kWholeScreen}, std::array<int, 2>{300, 300},
                           PlaceIn(width, height), true);
        ExpectPixels(window, what,
                     {
                         {"the picture's first pixel", 0, 0, kHighContrastPalette[1]},
                         {"the square", 15, 25, kHighContrastPalette[14]},
                         {"the pointer's outline", 300, 300, 0x000000},
                         {"the pointer's body", 301, 302, 0xFFFFFF},
                     });
        presenter.reset();
    }
}

} // namespace
} // namespace qb
