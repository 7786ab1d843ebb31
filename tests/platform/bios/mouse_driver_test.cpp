// Tests of the mouse driver model: the show counter, reset (which leaves the pointer where the
// host's pointer is), the button bits, press counting with the position of the last press, taps
// between two reads, the wheel, pointer clamping, and a PC without a driver.
#include "bios/mouse_driver.h"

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

Pointer StateOf(MouseDriver& mouse) {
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
        << "a reset before the host told of a pointer centres it";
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

TEST_F(MouseDriverTest, ResetClearsCountsButKeepsHeldButtonsAndTheHostPointer) {
    mouse.MoveTo(5, 6);
    mouse.SetButton(1, true);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.Show();
    mouse.SetPointer(4, 1);

    mouse.Reset();
    EXPECT_FALSE(mouse.Visible());
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{5, 6, 2}))
        << "right button still held, the pointer where the host's pointer is";
    EXPECT_EQ(Describe(mouse.PressInfo(0)), Describe(MousePress{2, 0, 0, 0}));
    EXPECT_EQ(Describe(mouse.PressInfo(1)), Describe(MousePress{2, 0, 0, 0}));
    EXPECT_EQ(mouse.pointerForeground(), -2);
    EXPECT_EQ(mouse.pointerBackground(), -2);
    // Releasing and pressing the held button again counts as a press.
    mouse.SetButton(1, false);
    mouse.SetButton(1, true);
    EXPECT_EQ(Describe(mouse.PressInfo(1)), Describe(MousePress{2, 1, 5, 6}));
}

// A reset puts the pointer where the host's pointer is, which the user sees and clicks with;
// only a driver that the host has not told of a pointer yet centres it.
TEST(MouseDriverResetTest, ThePointerGoesWhereTheHostPointerIs) {
    struct Step {
        const char* what;
        int moveX = -1; // a host pointer report before the reset; -1 for none
        int moveY = -1;
        Pointer afterReset;
    };
    const std::vector<Step> steps = {
        {.what = "no host pointer reported yet: the centre", .afterReset = {320, 240, 0}},
        {.what = "the host pointer on a button",
         .moveX = 377,
         .moveY = 15,
         .afterReset = {377, 15, 0}},
        {.what = "again, without motion in between", .afterReset = {377, 15, 0}},
        {.what = "beyond the screen: its edge",
         .moveX = 900,
         .moveY = -4,
         .afterReset = {639, 0, 0}},
    };
    MouseDriver mouse;
    mouse.installed = true;
    for (const Step& s : steps) {
        if (s.moveX >= 0)
            mouse.MoveTo(s.moveX, s.moveY);
        mouse.Show();
        mouse.Reset();
        EXPECT_FALSE(mouse.Visible()) << s.what;
        EXPECT_EQ(Describe(StateOf(mouse)), Describe(s.afterReset)) << s.what;
    }
}

// Scripts of host events and reads, one step per word: "d0"/"u0" press and release button 0,
// "s3" reads the state and expects buttons 3, "p0=2" reads button 0's press count and expects 2.
TEST_F(MouseDriverTest, ATapBetweenTwoReadsIsSeenOnceByWhicheverReadComesFirst) {
    struct Case {
        const char* what;
        const char* script;
    };
    static const Case kCases[] = {
        {"a tap shows down once to the state, which takes it from the count", "d0 u0 s1 s0 p0=0"},
        {"a tap the press counter took first does not show", "d0 u0 p0=1 s0 p0=0"},
        {"a press seen held still counts when the counter asks", "d0 s1 u0 s0 p0=1"},
        {"two taps: the state takes one, the counter the other", "d0 u0 d0 u0 s1 p0=1 s0"},
        {"a held button needs no latch and keeps its count", "d0 s1 s1 p0=1 u0 s0"},
        {"a right tap under a held left button", "d0 s1 d1 u1 s3 s1 p1=0 p0=1"},
        {"a tap of each button", "d0 u0 d2 u2 p2=1 s1 s0 p0=0"},
    };
    for (const Case& c : kCases) {
        mouse.Reset();
        mouse.SetButton(0, false);
        mouse.SetButton(1, false);
        mouse.SetButton(2, false);
        const std::string script = c.script;
        size_t at = 0;
        while (at < script.size()) {
            size_t end = script.find(' ', at);
            if (end == std::string::npos)
                end = script.size();
            const std::string step = script.substr(at, end - at);
            at = end + 1;
            const int button = step[1] - '0';
            switch (step[0]) {
            case 'd':
            case 'u':
                mouse.SetButton(button, step[0] == 'd');
                break;
            case 's':
                EXPECT_EQ(StateOf(mouse).buttons, button) << c.what << ", at " << step;
                break;
            default:
                EXPECT_EQ(mouse.PressInfo(button).count, step[3] - '0')
                    << c.what << ", at " << step;
                break;
            }
        }
    }
}

TEST_F(MouseDriverTest, WheelNotchesAddUpUntilTaken) {
    EXPECT_EQ(mouse.TakeWheel(), 0);
    mouse.AddWheel(1);
    mouse.AddWheel(2);
    mouse.AddWheel(-1);
    EXPECT_EQ(mouse.TakeWheel(), 2);
    EXPECT_EQ(mouse.TakeWheel(), 0) << "taking starts the count again";
    mouse.AddWheel(-3);
    EXPECT_EQ(mouse.TakeWheel(), -3);
    for (int i = 0; i < 5; ++i)
        mouse.AddWheel(20000);
    EXPECT_EQ(mouse.TakeWheel(), 32767) << "the count stops at the edge of its 16 bits";
    mouse.AddWheel(4);
    mouse.Reset();
    EXPECT_EQ(mouse.TakeWheel(), 0) << "a reset forgets the notches";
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
    mouse.AddWheel(2);

    EXPECT_FALSE(mouse.Visible());
    EXPECT_EQ(mouse.TakeWheel(), 0);
    EXPECT_EQ(Describe(StateOf(mouse)), Describe(Pointer{0, 0, 0}));
    for (int button = 0; button < 3; ++button) {
        EXPECT_EQ(Describe(mouse.PressInfo(button)), Describe(MousePress{0, 0, 0, 0}))
            << "button " << button;
    }
    EXPECT_EQ(mouse.pointerForeground(), -2) << "pointer colours untouched";
    EXPECT_EQ(mouse.pointerBackground(), -2);
}

} // namespace
} // namespace qb
