// Tests of the screens' shared waits on the headless machine: a mouse area's edges
// (Rect::Contains), the mouse as one reading, the wait for the buttons' release, and the wait
// for a key or a click in a table of areas, without a clock and with the clock at either turn
// of a pass.
#include "bios/key_texts.h"
#include "headless_machine.h"
#include "rect.h"
#include "screen_wait.h"
#include "support.h"
#include "toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace qb {
namespace {

constexpr LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};

std::string Show(const std::string& key) {
    std::string shown;
    for (const char c : key) {
        const auto b = static_cast<unsigned char>(c);
        shown += b >= 32 && b < 127 ? std::string(1, c) : "\\x" + std::to_string(b);
    }
    return '"' + shown + '"';
}

TEST(RectContains, OnlyPointsStrictlyInsideCount) {
    struct Case {
        Rect rect;
        int16_t x, y;
        bool inside;
    };
    static constexpr Case kCases[] = {
        {{10, 20, 30, 40}, 11, 21, true},    // just inside the top left corner
        {{10, 20, 30, 40}, 29, 39, true},    // just inside the bottom right corner
        {{10, 20, 30, 40}, 10, 30, false},   // on the left edge
        {{10, 20, 30, 40}, 30, 30, false},   // on the right edge
        {{10, 20, 30, 40}, 20, 20, false},   // on the top edge
        {{10, 20, 30, 40}, 20, 40, false},   // on the bottom edge
        {{10, 20, 30, 40}, 10, 20, false},   // the corner itself
        {{10, 20, 30, 40}, 9, 30, false},    // left of it
        {{10, 20, 30, 40}, 20, 41, false},   // below it
        {{10, 20, 30, 40}, -20, -30, false}, // far outside, negative
        {{5, 5, 7, 7}, 6, 6, true},          // the one point a 3 x 3 rectangle has inside
        {{5, 5, 6, 6}, 5, 5, false},         // a 2 x 2 rectangle has none
        {{5, 5, 6, 6}, 6, 6, false},         {{-10, -10, 10, 10}, 0, 0, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.rect.Contains(c.x, c.y), c.inside)
            << "(" << c.x << ", " << c.y << ") in " << c.rect.x1 << ", " << c.rect.y1 << " - "
            << c.rect.x2 << ", " << c.rect.y2;
    }
}

// The areas of the tests below: A and Esc side by side, and B over both and below them.
const std::array<KeyArea, 3> kAreas = {{
    {{100, 100, 140, 130}, "A"},
    {{141, 100, 180, 130}, keys::Esc},
    {{100, 100, 180, 200}, "B"},
}};

TEST(AreaKeyAt, TheFirstAreaInTableOrderThatHoldsThePoint) {
    struct Case {
        int16_t x, y;
        std::string key;
    };
    const Case kCases[] = {
        {120, 115, "A"},                       // in A and in B: A comes first
        {150, 115, keys::Esc},                 // in Esc and in B
        {140, 115, "B"},                       // on A's right edge, left of Esc: only B
        {120, 150, "B"},       {100, 150, ""}, // on B's left edge
        {300, 300, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(std::string(AreaKeyAt(kAreas, c.x, c.y)), c.key) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(AreaKeyAt({}, 120, 115).empty());
}

// The wait returned on the event at `micros`: a key reaches the program a few service
// points after it is typed, a click in the poll that sees it.
void ExpectSoonAfter(const HeadlessMachine& pc, int64_t micros) {
    EXPECT_GE(pc.nowMicros(), micros);
    EXPECT_LE(pc.nowMicros(), micros + 5 * HeadlessMachine::kPollStepMicros);
}

struct Desk {
    Desk() : pc(kStart), tk(pc, "") {
        MouseReset(tk);
        pc.idleLimitMicros = 2000000;
    }
    HeadlessMachine pc;
    Toolkit tk;
};

TEST(ReadMouse, GivesMouseStateAsOneValue) {
    struct Case {
        const char* name;
        bool left, right;
        int16_t buttons;
        bool leftAlone;
    };
    static const Case kCases[] = {
        {"no button", false, false, 0, false},
        {"left", true, false, 1, true},
        {"right", false, true, 2, false},
        {"left and right", true, true, 3, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.pc.MouseMove(321, 123).MouseButton(0, c.left).MouseButton(1, c.right);
        const MouseReading reading = ReadMouse(d.tk);
        EXPECT_EQ(reading.x, 321);
        EXPECT_EQ(reading.y, 123);
        EXPECT_EQ(reading.buttons, c.buttons);
        EXPECT_EQ(reading.LeftAlone(), c.leftAlone);
    }
    HeadlessMachine pc(kStart);
    Toolkit tk(pc, ""); // never reset: no mouse
    pc.MouseMove(321, 123).MouseButton(0, true);
    const MouseReading none = ReadMouse(tk);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.buttons, 0);
}

TEST(WaitForButtonRelease, ReturnsOnceNoButtonIsDown) {
    struct Case {
        const char* name;
        bool mouse;          // whether MouseReset found the driver
        int button;          // held from the start, -1 for none
        int64_t untilMicros; // when the wait should return
    };
    static const Case kCases[] = {
        {"left held", true, 0, 300000},       {"right held", true, 1, 300000},
        {"middle held", true, 2, 300000},     {"nothing held", true, -1, 0},
        {"no mouse, left held", false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine pc(kStart);
        Toolkit tk(pc, "");
        if (c.mouse) {
            MouseReset(tk);
        }
        if (c.button >= 0) {
            pc.MouseMove(50, 60).MouseButton(c.button, true);
            pc.At(300000).MouseButton(c.button, false);
        }
        pc.Poll(); // the press is down before the wait starts
        const int64_t start = pc.nowMicros();
        WaitForButtonRelease(tk);
        if (c.untilMicros > 0) {
            EXPECT_EQ(pc.nowMicros(), c.untilMicros);
        } else {
            EXPECT_LE(pc.nowMicros() - start, HeadlessMachine::kPollStepMicros)
                << "returns after one look at most";
        }
    }
}

TEST(WaitForKeyOrArea, TakesTheAreasKeysTypedOrClicked) {
    struct Case {
        const char* name;
        std::function<void(HeadlessMachine&)> script;
        std::string key;
        int64_t atMicros; // the event the wait returns on
    };
    const Case kCases[] = {
        {"a letter is taken upper-cased", [](HeadlessMachine& pc) { pc.At(10000).Key("a"); }, "A",
         10000},
        {"an extended key", [](HeadlessMachine& pc) { pc.At(10000).Key(keys::Esc); }, keys::Esc,
         10000},
        {"other keys are dropped",
         [](HeadlessMachine& pc) {
             pc.At(10000).Key("x").At(20000).Key(keys::Enter).At(30000).Key(keys::Up);
             pc.At(40000).Key("b");
         },
         "B", 40000},
        {"a click in an area", [](HeadlessMachine& pc) { pc.At(10000).Click(120, 115); }, "A",
         10000},
        {"where areas overlap, the first in the table",
         [](HeadlessMachine& pc) { pc.At(10000).Click(150, 115); }, keys::Esc, 10000},
        {"a click on an area's edge is on nothing",
         [](HeadlessMachine& pc) {
             pc.At(10000).Click(100, 150);
             pc.At(500000).Key("a");
         },
         "A", 500000},
        {"a click outside every area leaves the pass's key",
         [](HeadlessMachine& pc) {
             pc.At(10000).Key("x").Click(300, 300);
             pc.At(500000).Key("b");
         },
         "B", 500000},
        {"a click replaces the key read in the same pass",
         [](HeadlessMachine& pc) { pc.At(10000).Key("a").Click(150, 115); }, keys::Esc, 10000},
        {"the right button is no click",
         [](HeadlessMachine& pc) {
             pc.At(10000).MouseMove(120, 115).MouseButton(1, true);
             pc.At(100000).MouseButton(1, false);
             pc.At(500000).Key("b");
         },
         "B", 500000},
        {"both buttons are no click",
         [](HeadlessMachine& pc) {
             pc.At(10000).MouseMove(120, 115).MouseButton(1, true).MouseButton(0, true);
             pc.At(100000).MouseButton(0, false).MouseButton(1, false);
             pc.At(500000).Key("b");
         },
         "B", 500000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Desk d;
        c.script(d.pc);
        const std::string key = WaitForKeyOrArea(d.tk, kAreas);
        EXPECT_EQ(key, c.key) << Show(key);
        ExpectSoonAfter(d.pc, c.atMicros);
    }
}

// The clock's turn in a pass, seen from the clock routine: it places "A" in the keyboard buffer
// on its first call. Refreshed before the key read, the same pass takes the key and ends the
// wait; refreshed after the mouse read, the key waits for the next pass, which refreshes again.
TEST(WaitForKeyOrArea, RefreshesTheClockAtItsTurnInEveryPass) {
    struct Case {
        const char* name;
        ClockTurn turn;
        int refreshes;
    };
    static const Case kCases[] = {
        {"before the key", ClockTurn::BeforeKey, 1},
        {"after the mouse", ClockTurn::AfterMouse, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Desk d;
        int refreshes = 0;
        const WaitClock clock{[&] {
                                  if (++refreshes == 1) {
                                      StuffKeys(d.pc, "A");
                                  }
                              },
                              c.turn};
        EXPECT_EQ(WaitForKeyOrArea(d.tk, kAreas, clock), "A");
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

// A wait that lasts across a change of the second keeps calling the clock routine, so that
// the clock it draws follows the time.
TEST(WaitForKeyOrArea, KeepsTheClockUpWhileItWaits) {
    Desk d;
    d.pc.At(1000000).Key(keys::Esc);
    int refreshes = 0;
    std::string lastTime;
    int timesSeen = 0;
    const WaitClock clock{[&] {
        ++refreshes;
        const std::string now = d.pc.TimeText();
        if (now != lastTime) {
            lastTime = now;
            ++timesSeen;
        }
    }};
    EXPECT_EQ(WaitForKeyOrArea(d.tk, kAreas, clock), keys::Esc);
    ExpectSoonAfter(d.pc, 1000000);
    EXPECT_EQ(timesSeen, 2) << "10:00:00 and 10:00:01";
    EXPECT_GT(refreshes, 1);
}

} // namespace
} // namespace qb
