// Tests of the host's mouse events as the driver takes them: motion, and the host pointer found
// over the window as it opens or the pointer enters it, move the pointer; buttons and the
// wheel do not; a mouse reset leaves the pointer where the host pointer is, so that a click
// without motion after it presses where the user sees the pointer; the three buttons and no
// others; the wheel's direction, flipped or not. Events are made as SDL makes them, a button
// event carrying its last motion's position. Window positions as points of the screen, for
// windows of any scale, density and size. SDL is never initialised.
#include "desktop/sdl_mouse_events.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// A window at scale 2 with the picture 10 and 20 pixels in: window (310, 52) is screen
// (150, 16).
void ToScreen(int wx, int wy, int& x, int& y) {
    x = (wx - 10) / 2;
    y = (wy - 20) / 2;
}

// One thing that happens: a host event, the host pointer found over the window or not (as the
// window opens or the pointer enters it), or the program resetting the driver.
struct Step {
    enum class Kind {
        Motion,
        Over,
        NotOver,
        Down,
        Up,
        Wheel,
        FlippedWheel,
        SidewaysWheel,
        Reset
    } kind;
    int a = 0; // Motion, Over: window x; Down, Up: SDL button; wheels: notches
    int b = 0; // Motion, Over: window y
    bool taken = true;
};

Step Motion(int wx, int wy) {
    return {.kind = Step::Kind::Motion, .a = wx, .b = wy};
}
Step Over(int wx, int wy) {
    return {.kind = Step::Kind::Over, .a = wx, .b = wy};
}
Step NotOver() {
    return {.kind = Step::Kind::NotOver, .taken = false};
}
Step Down(int sdlButton, bool taken = true) {
    return {.kind = Step::Kind::Down, .a = sdlButton, .taken = taken};
}
Step Up(int sdlButton, bool taken = true) {
    return {.kind = Step::Kind::Up, .a = sdlButton, .taken = taken};
}
Step Wheel(int y, bool taken = true) {
    return {.kind = Step::Kind::Wheel, .a = y, .taken = taken};
}
Step FlippedWheel(int y) {
    return {.kind = Step::Kind::FlippedWheel, .a = y};
}
Step SidewaysWheel(int x) {
    return {.kind = Step::Kind::SidewaysWheel, .a = x, .taken = false};
}
Step Reset() {
    return {.kind = Step::Kind::Reset};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    int x; // the driver's pointer afterwards
    int y;
    uint16_t buttons; // held afterwards
    uint16_t presses; // of the left button, counted since the last reset
    int pressX = 0;   // where the last of them was
    int pressY = 0;
    int16_t wheel = 0; // notches towards the user
};

TEST(SdlMouseEvents, OnlyMotionAndTheHostPointerFoundOverTheWindowMoveThePointer) {
    static const Case kCases[] = {
        {.name = "a click counts where the pointer moved",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_LEFT), Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "a reset while the button is held: the pointer stays on the host pointer",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_LEFT), Reset(), Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 0},
        {.name = "a reset while the button is held: the button stays down",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_LEFT), Reset()},
         .x = 150,
         .y = 16,
         .buttons = 1,
         .presses = 0},
        {.name = "after a reset a click without motion presses where the host pointer is",
         .steps = {Motion(310, 52), Reset(), Down(SDL_BUTTON_LEFT), Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "a second click on the same spot after a reset presses there again",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_LEFT), Reset(), Up(SDL_BUTTON_LEFT),
                   Down(SDL_BUTTON_LEFT), Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "after a reset the host pointer's next move takes the pointer along",
         .steps = {Motion(310, 52), Reset(), Motion(312, 52)},
         .x = 151,
         .y = 16,
         .buttons = 0,
         .presses = 0},
        {.name = "the window opened under the host pointer: a click without motion presses there",
         .steps = {Over(310, 52), Down(SDL_BUTTON_LEFT), Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "a reset after the pointer entered leaves it where it entered",
         .steps = {Motion(100, 100), Over(310, 52), Reset(), Down(SDL_BUTTON_LEFT),
                   Up(SDL_BUTTON_LEFT)},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "no host pointer over the window: a click presses at the centre",
         .steps = {NotOver(), Reset(), Down(SDL_BUTTON_LEFT), Up(SDL_BUTTON_LEFT)},
         .x = 320,
         .y = 240,
         .buttons = 0,
         .presses = 1,
         .pressX = 320,
         .pressY = 240},
        {.name = "no host pointer over the window: the pointer stays where it moved last",
         .steps = {Motion(310, 52), NotOver()},
         .x = 150,
         .y = 16,
         .buttons = 0,
         .presses = 0},
        {.name = "the pointer entered, then moved on",
         .steps = {Over(310, 52), Motion(410, 152)},
         .x = 200,
         .y = 66,
         .buttons = 0,
         .presses = 0},
        {.name = "a drag: the press where it began, the pointer where it ended",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_LEFT), Motion(410, 152)},
         .x = 200,
         .y = 66,
         .buttons = 1,
         .presses = 1,
         .pressX = 150,
         .pressY = 16},
        {.name = "right and middle held",
         .steps = {Motion(310, 52), Down(SDL_BUTTON_RIGHT), Down(SDL_BUTTON_MIDDLE)},
         .x = 150,
         .y = 16,
         .buttons = 6,
         .presses = 0},
        {.name = "the side buttons are not the driver's",
         .steps = {Down(SDL_BUTTON_X1, false), Down(SDL_BUTTON_X2, false),
                   Up(SDL_BUTTON_X1, false)},
         .x = 320,
         .y = 240,
         .buttons = 0,
         .presses = 0},
        {.name = "the wheel towards the user and back, and a reset clears its count",
         .steps = {Wheel(-3), Reset(), Wheel(-2), Wheel(1)},
         .x = 320,
         .y = 240,
         .buttons = 0,
         .presses = 0,
         .wheel = 1},
        {.name = "a flipped wheel turned away from the user",
         .steps = {FlippedWheel(-2)},
         .x = 320,
         .y = 240,
         .buttons = 0,
         .presses = 0,
         .wheel = -2},
        {.name = "a sideways turn is no notch",
         .steps = {SidewaysWheel(1), Wheel(0, false)},
         .x = 320,
         .y = 240,
         .buttons = 0,
         .presses = 0},
    };
    for (const Case& c : kCases) {
        MouseDriver mouse;
        mouse.installed = true;
        mouse.Reset();
        int hostX = 0; // where SDL last saw the host pointer, in window units
        int hostY = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SDL_Event event{};
            switch (step.kind) {
            case Step::Kind::Reset:
                mouse.Reset();
                continue;
            case Step::Kind::Over:
            case Step::Kind::NotOver: {
                std::optional<std::array<int, 2>> over;
                if (step.kind == Step::Kind::Over) {
                    over = std::array<int, 2>{step.a, step.b};
                }
                EXPECT_EQ(TakeHostPointer(over, mouse, ToScreen), step.taken)
                    << c.name << ": step " << i;
                continue;
            }
            case Step::Kind::Motion:
                event.type = SDL_MOUSEMOTION;
                event.motion.xrel = step.a - hostX;
                event.motion.yrel = step.b - hostY;
                hostX = event.motion.x = step.a;
                hostY = event.motion.y = step.b;
                break;
            case Step::Kind::Down:
            case Step::Kind::Up:
                event.type =
                    step.kind == Step::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.button = static_cast<Uint8>(step.a);
                event.button.state = step.kind == Step::Kind::Down ? SDL_PRESSED : SDL_RELEASED;
                event.button.x = hostX;
                event.button.y = hostY;
                break;
            case Step::Kind::Wheel:
            case Step::Kind::FlippedWheel:
            case Step::Kind::SidewaysWheel:
                event.type = SDL_MOUSEWHEEL;
                event.wheel.direction = step.kind == Step::Kind::FlippedWheel
                                            ? SDL_MOUSEWHEEL_FLIPPED
                                            : SDL_MOUSEWHEEL_NORMAL;
                (step.kind == Step::Kind::SidewaysWheel ? event.wheel.x : event.wheel.y) = step.a;
                break;
            }
            EXPECT_EQ(TakeMouseEvent(event, mouse, ToScreen), step.taken)
                << c.name << ": step " << i;
        }
        EXPECT_EQ(mouse.x(), c.x) << c.name;
        EXPECT_EQ(mouse.y(), c.y) << c.name;
        const MousePress left = mouse.PressInfo(0);
        EXPECT_EQ(left.buttons, c.buttons) << c.name;
        EXPECT_EQ(left.count, c.presses) << c.name;
        if (c.presses > 0) {
            EXPECT_EQ(left.x, c.pressX) << c.name;
            EXPECT_EQ(left.y, c.pressY) << c.name;
        }
        EXPECT_EQ(mouse.TakeWheel(), c.wheel) << c.name;
    }
}

TEST(SdlMouseEvents, OtherEventsAreNotTheMouse) {
    MouseDriver mouse;
    mouse.installed = true;
    mouse.Reset();
    for (const Uint32 type : {SDL_KEYDOWN, SDL_TEXTINPUT, SDL_WINDOWEVENT, SDL_QUIT}) {
        SDL_Event event{};
        event.type = type;
        EXPECT_FALSE(TakeMouseEvent(event, mouse, ToScreen)) << "event type " << type;
    }
    EXPECT_EQ(mouse.x(), 320);
    EXPECT_EQ(mouse.y(), 240);
}

TEST(SdlMouseEvents, AWindowPositionIsThePointOfThePictureUnderIt) {
    struct Mapping {
        const char* name;
        WindowSizes sizes;
        int windowX;
        int windowY;
        int x; // the screen point
        int y;
    };
    static const Mapping kMappings[] = {
        {.name = "scale 1",
         .sizes =
             {.windowWidth = 640, .windowHeight = 480, .outputWidth = 640, .outputHeight = 480},
         .windowX = 377,
         .windowY = 16,
         .x = 377,
         .y = 16},
        {.name = "scale 2",
         .sizes =
             {.windowWidth = 1280, .windowHeight = 960, .outputWidth = 1280, .outputHeight = 960},
         .windowX = 755,
         .windowY = 33,
         .x = 377,
         .y = 16},
        {.name = "scale 2, the far corner",
         .sizes =
             {.windowWidth = 1280, .windowHeight = 960, .outputWidth = 1280, .outputHeight = 960},
         .windowX = 1279,
         .windowY = 959,
         .x = 639,
         .y = 479},
        {.name = "a high-density display: two pixels a window unit",
         .sizes =
             {.windowWidth = 640, .windowHeight = 480, .outputWidth = 1280, .outputHeight = 960},
         .windowX = 377,
         .windowY = 16,
         .x = 377,
         .y = 16},
        {.name = "a window larger than scale 2 needs: the picture in its middle",
         .sizes =
             {.windowWidth = 1500, .windowHeight = 1100, .outputWidth = 1500, .outputHeight = 1100},
         .windowX = 864,
         .windowY = 102,
         .x = 377,
         .y = 16},
        {.name = "left of and above the picture: off the screen",
         .sizes =
             {.windowWidth = 1500, .windowHeight = 1100, .outputWidth = 1500, .outputHeight = 1100},
         .windowX = 10,
         .windowY = 0,
         .x = -50,
         .y = -35},
        {.name = "full screen on 1920x1080: scale 2, the height decides",
         .sizes =
             {.windowWidth = 1920, .windowHeight = 1080, .outputWidth = 1920, .outputHeight = 1080},
         .windowX = 320,
         .windowY = 60,
         .x = 0,
         .y = 0},
        {.name = "a window smaller than the picture, for a moment",
         .sizes =
             {.windowWidth = 600, .windowHeight = 400, .outputWidth = 600, .outputHeight = 400},
         .windowX = 599,
         .windowY = 399,
         .x = 599,
         .y = 399},
    };
    for (const Mapping& c : kMappings) {
        int x = 0;
        int y = 0;
        ScreenPointOf(c.windowX, c.windowY, c.sizes, x, y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

} // namespace
} // namespace qb
