// Tests of the mouse driver model: the show counter, reset, the button bits, press counting
// with the position of the last press, pointer clamping, and a PC without a driver.
#include "mouse_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

struct Pointer {
    int16_t x;
    int16_t y;
    uint16_t buttons;
};

Pointer StateOf(const MouseDriver& mouse) {
    Pointer p{-1, -1, 0xFFFF};
    mouse.State(p.x, p.y, p.buttons);
    return p;
}

std::string Describe(const Pointer& p) {
    return "x " + std::to_string(p.x) + " y " + std::to_string(p.y) + " buttons " +
           std::to_string(p.buttons);
}

std::string Describe(const MousePress& p) {
    return "buttons " + std::to_string(p.buttons) + " count " + std::to_string(p.count) + " at " +
           std::to_string(p.x) + "," + std::to_string(p.y);
}

class MouseDriverTest : public ::testing::Test {
protected:
    MouseDriverTest() {
        mouse.installed = true;
        mouse.Reset();
    }
    MouseDriver mouse;
};

TEST_F(MouseDriverTest, ShowCounterStopsAtZeroButHidesWithoutLimit) {
    struct Step {
        char op; // 'S' show, 'H' hide, 'R' reset
        bool visible;
    };
    const std::vector<Step> steps = {
        {'S', true},  {'S', true},  {'H', false}, {'S', true},  // shows beyond 0 are not kept
        {'H', false}, {'H', false}, {'H', false}, {'S', false}, // three hides need three shows
        {'S', false}, {'S', true},  {'S', true},  {'R', false}, // reset hides again
        {'S', true},
    };
    EXPECT_FALSE(mouse.Visible()) << "a reset leaves the pointer hidden";
    for (size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i].op) {
        case 'S':
            mouse.Show();
            break;
        case 'H':
            mouse.Hide();
            break;
        default:
            mouse.Reset();
            break;
        }
        EXPECT_EQ(mouse.Visible(), steps[i].visible) << "step " << i << " (" << steps[i].op << ")";
    }
}

TEST_F(MouseDriverTest, StateReportsPositionAndOnlyTheThreeButtonBits) {
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{320, 240, 0}))
        << "reset centres the pointer";
    mouse.MoveTo(17, 401);
    mouse.SetButton(0, true);
    mouse.SetButton(2, true);
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{17, 401, 5}));
    mouse.SetButton(0, false);
    mouse.SetButton(1, true);
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{17, 401, 6}));
    mouse.SetButton(3, true); // no fourth button on this driver
    mouse.SetButton(-1, true);
    EXPECT_EQ(StateOf(mouse).buttons, 6);
}

TEST_F(MouseDriverTest, MoveToClampsToTheScreen) {
    struct Case {
        int x, y;
        int16_t wantX, wantY;
    };
    const std::vector<Case> cases = {
        {100, 200, 100, 200}, {-5, 500, 0, 479}, {700, -1, 639, 0},       {639, 479, 639, 479},
        {640, 480, 639, 479}, {0, 0, 0, 0},      {-70000, 70000, 0, 479},
    };
    for (const Case& c : cases) {
        mouse.MoveTo(c.x, c.y);
        EXPECT_EQ(mouse.x(), c.wantX) << "MoveTo(" << c.x << "," << c.y << ")";
        EXPECT_EQ(mouse.y(), c.wantY) << "MoveTo(" << c.x << "," << c.y << ")";
    }
}

TEST_F(MouseDriverTest, PressInfoCountsPressesAndResetsTheCount) {
    // Three clicks of the left button at different places, one right click, and a left button
    // that is still held.
    mouse.MoveTo(10, 20);
    mouse.SetButton(0, true);
    mouse.SetButton(0, true); // still down: not a new press
    mouse.SetButton(0, false);
    mouse.MoveTo(30, 40);
    mouse.SetButton(1, true);
    mouse.SetButton(1, false);
    mouse.MoveTo(50, 60);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.MoveTo(70, 80);
    mouse.SetButton(0, true);
    mouse.MoveTo(90, 100); // moving while held does not move the press position

    struct Call {
        int button;
        MousePress expected;
    };
    const std::vector<Call> calls = {
        {0, {1, 3, 70, 80}}, // three presses, the last at 70,80; left still held
        {0, {1, 0, 70, 80}}, // count reset by the call, position kept
        {1, {1, 1, 30, 40}}, {1, {1, 0, 30, 40}}, {2, {1, 0, 0, 0}}, // never pressed
        {7, {1, 0, 0, 0}}, // no such button: the current buttons only
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(Describe(mouse.PressInfo(calls[i].button)), Describe(calls[i].expected))
            << "call " << i << ", button " << calls[i].button;
    }
}

TEST_F(MouseDriverTest, ResetClearsCountsButKeepsHeldButtons) {
    mouse.MoveTo(5, 6);
    mouse.SetButton(1, true);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.Show();
    mouse.SetPointer(4, 1);

    mouse.Reset();
    EXPECT_FALSE(mouse.Visible());
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{320, 240, 2}))
        << "right button still held";
    EXPECT_EQ(Describe(mouse.PressInfo(0)), Describe(MousePress{2, 0, 0, 0}));
    EXPECT_EQ(Describe(mouse.PressInfo(1)), Describe(MousePress{2, 0, 0, 0}));
    EXPECT_EQ(mouse.pointerForeground(), -2);
    EXPECT_EQ(mouse.pointerBackground(), -2);
    // Releasing and pressing the held button again counts as a press.
    mouse.SetButton(1, false);
    mouse.SetButton(1, true);
    EXPECT_EQ(Describe(mouse.PressInfo(1)), Describe(MousePress{2, 1, 320, 240}));
}

TEST_F(MouseDriverTest, SetPointerKeepsTheColours) {
    mouse.SetPointer(-1, 3);
    EXPECT_EQ(mouse.pointerForeground(), -1);
    EXPECT_EQ(mouse.pointerBackground(), 3);
}

TEST(MouseDriverAbsentTest, EveryCallDoesNothingAndReadsZero) {
    MouseDriver mouse; // installed stays false
    mouse.Reset();
    mouse.Show();
    mouse.MoveTo(100, 100);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.SetButton(1, true);
    mouse.SetPointer(3, 4);

    EXPECT_FALSE(mouse.Visible());
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{0, 0, 0}));
    for (int button = 0; button < 3; ++button) {
        EXPECT_EQ(Describe(mouse.PressInfo(button)), Describe(MousePress{0, 0, 0, 0}))
            << "button " << button;
    }
    EXPECT_EQ(mouse.pointerForeground(), -2) << "pointer colours untouched";
    EXPECT_EQ(mouse.pointerBackground(), -2);
}

TEST_F(MouseDriverTest, WheelNotchesAddUpUntilTakenAndAResetDropsThem) {
    struct Step {
        char op; // 'W' wheel, 'T' take, 'R' reset
        int notches;
        int16_t taken; // for 'T'
    };
    const std::vector<Step> steps = {
        {'T', 0, 0},     {'W', 2, 0},     {'W', -1, 0},   {'T', 0, 1}, {'T', 0, 0},
        {'W', -3, 0},    {'T', 0, -3},    {'W', 4, 0},    {'R', 0, 0}, {'T', 0, 0},
        {'W', 900, 0},   {'W', 900, 0},   {'T', 0, 1000}, // a wheel spun far stops at 1,000
        {'W', -5000, 0}, {'T', 0, -1000},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.op == 'W')
            mouse.Wheel(s.notches);
        else if (s.op == 'R')
            mouse.Reset();
        else
            EXPECT_EQ(mouse.TakeWheelNotches(), s.taken) << "step " << i;
    }
}

TEST(MouseDriverAbsentTest, TheWheelReadsZero) {
    MouseDriver mouse;
    mouse.Wheel(3);
    EXPECT_EQ(mouse.TakeWheelNotches(), 0);
}

} // namespace
} // namespace qb
