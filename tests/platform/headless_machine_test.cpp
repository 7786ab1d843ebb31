// The headless machine: how its virtual clock moves, how scripted input arrives, and that one
// script gives the same frame on every run.
#include "frame_png.h"
#include "headless_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

const LocalTime kStart{1993, 1, 5, 9, 0, 0, 0};

TEST(HeadlessMachine, IdlePollsStepTheClockAndJumpToEvents) {
    HeadlessMachine pc(kStart);
    pc.At(500000).Key("a");
    pc.Poll();
    EXPECT_EQ(pc.nowMicros(), HeadlessMachine::kPollStepMicros);
    EXPECT_EQ(pc.ReadKey(), "");
    // A pause lands just before the key; the next poll jumps onto it rather than past it.
    pc.Sleep(499500 - pc.nowMicros());
    EXPECT_EQ(pc.ReadKey(), "a");
    EXPECT_EQ(pc.nowMicros(), 500000);
}

TEST(HeadlessMachine, PauseDeliversTheEventsInsideIt) {
    HeadlessMachine pc(kStart);
    pc.At(100000).Type("xy").Key(std::string("\0;", 2));
    pc.Sleep(1000000);
    EXPECT_EQ(pc.keyboard().Count(), 3);
    EXPECT_EQ(pc.ReadKey(), "x");
    EXPECT_EQ(pc.ReadKey(), "y");
    EXPECT_EQ(pc.ReadKey(), std::string("\0;", 2));
}

TEST(HeadlessMachine, KeysBeyondTheBufferAreLost) {
    HeadlessMachine pc(kStart);
    for (int i = 0; i < 20; ++i) {
        pc.Key("k");
    }
    pc.Poll();
    EXPECT_EQ(pc.keyboard().Count(), BiosKeyboard::kCapacity);
    EXPECT_EQ(pc.lostKeys(), 5);
}

// The window's close request comes as one Esc; while that Esc waits unread, or while a
// question is on screen, further requests are dropped, so that a second click on the close
// button never answers the question the first one raised.
TEST(HeadlessMachine, CloseRequestsArriveAsOneEsc) {
    const std::string esc(1, '\x1B');
    struct Case {
        const char* what;
        std::vector<std::string> script; // "close", "key:X", "ask", "answered"
        std::vector<std::string> read;   // the keys read at the end, in order
    };
    const Case kCases[] = {
        {"one request", {"close"}, {esc}},
        {"two requests before the program reads", {"close", "close"}, {esc}},
        {"a typed Esc waiting takes the request's place", {"key:\x1B", "close"}, {esc}},
        {"other keys do not", {"key:a", "close"}, {"a", esc}},
        {"a request while a question is shown", {"ask", "close", "answered"}, {}},
        {"a request after the question was answered", {"ask", "answered", "close"}, {esc}},
    };
    for (const Case& c : kCases) {
        HeadlessMachine pc(kStart);
        for (const std::string& step : c.script) {
            if (step == "close") {
                pc.Close();
            } else if (step.starts_with("key:")) {
                pc.Key(step.substr(4));
            } else if (step == "ask") {
                pc.Do([&pc] { pc.questionShown = true; });
            } else {
                pc.Do([&pc] { pc.questionShown = false; });
            }
            pc.Wait(1000);
        }
        pc.Sleep(100000);
        std::vector<std::string> read;
        for (std::string key = pc.ReadKey(); !key.empty(); key = pc.ReadKey()) {
            read.push_back(key);
        }
        EXPECT_EQ(read, c.read) << c.what;
    }
    // Read in between, each request is one more Esc.
    HeadlessMachine pc(kStart);
    pc.Close().Wait(10000).Close();
    pc.Sleep(5000);
    EXPECT_EQ(pc.ReadKey(), esc);
    pc.Sleep(10000);
    EXPECT_EQ(pc.ReadKey(), esc);
}

TEST(HeadlessMachine, ScriptedHostActionsRunInTheirTurnAndWarningsAreKept) {
    HeadlessMachine pc(kStart);
    int64_t ranAt = -1;
    pc.At(300000).Do([&] { ranAt = pc.nowMicros(); });
    pc.Sleep(299000);
    EXPECT_EQ(ranAt, -1);
    // A pause delivers what falls inside it when it ends.
    pc.Sleep(2000);
    EXPECT_EQ(ranAt, 301000);
    pc.Warn("one");
    pc.Warn("two");
    EXPECT_EQ(pc.warnings(), (std::vector<std::string>{"one", "two"}));
}

TEST(HeadlessMachine, MouseScriptMovesThePointerAndCountsPresses) {
    HeadlessMachine pc(kStart);
    pc.mouse().Reset();
    pc.At(1000).Click(100, 200, 50000);
    pc.Sleep(20000);
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    pc.mouse().State(x, y, buttons);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(buttons, 1);
    pc.Sleep(100000);
    pc.mouse().State(x, y, buttons);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(pc.mouse().PressInfo(0).count, 1);
}

TEST(HeadlessMachine, WheelScriptAndClipboard) {
    HeadlessMachine pc(kStart);
    pc.mouse().Reset();
    pc.At(1000).MouseWheel(2).Wait(1000).MouseWheel(-5);
    pc.Sleep(1500);
    EXPECT_EQ(pc.mouse().TakeWheelNotches(), 2) << "the second notches are not due yet";
    pc.Sleep(1000);
    EXPECT_EQ(pc.mouse().TakeWheelNotches(), -5);
    EXPECT_EQ(pc.ClipboardText(), "") << "an empty clipboard to start with";
    pc.SetClipboardText("caf\xC3\xA9");
    EXPECT_EQ(pc.ClipboardText(), "caf\xC3\xA9");
}

TEST(HeadlessMachine, EndsTheProgramWhenTheScriptRunsOut) {
    HeadlessMachine pc(kStart);
    pc.idleLimitMicros = 50000;
    pc.Key("q");
    int polls = 0;
    EXPECT_THROW(
        {
            for (;;) {
                pc.Poll();
                ++polls;
            }
        },
        ScriptEnded);
    EXPECT_GE(polls, 40);
    EXPECT_LE(pc.nowMicros(), 51000);
}

// A tiny program: each key draws a box whose place depends on the key and the tick count.
uint64_t RunScriptedProgram() {
    HeadlessMachine pc(kStart);
    pc.idleLimitMicros = 200000;
    pc.At(30000).Type("abc").Wait(400000).Type("xyz");
    try {
        for (;;) {
            const std::string key = pc.ReadKey();
            if (!key.empty()) {
                const int k = static_cast<uint8_t>(key[0]);
                const int t = static_cast<int>(pc.TickCount() % 97);
                pc.vga().FillBox(k * 3 % 600, t * 4, k * 3 % 600 + 30, t * 4 + 20,
                                 static_cast<uint8_t>(k % 16));
            }
        }
    } catch (const ScriptEnded&) {
    }
    return FrameHash(pc.vga());
}

TEST(HeadlessMachine, SameScriptSameFrame) {
    const uint64_t first = RunScriptedProgram();
    EXPECT_EQ(first, RunScriptedProgram());
    HeadlessMachine blank(kStart);
    EXPECT_NE(first, FrameHash(blank.vga()));
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// The console's text output: glyphs of the system set on black at the text cursor, which
// advances a cell per character and wraps after column 80.
TEST(ConsoleText, WritesCellsAtTheAdvancingCursor) {
    HeadlessMachine pc(kStart);
    pc.vga().Clear(4);
    pc.LocateCursor(2, 79);
    pc.CellTextOut("AB", 14);
    EXPECT_EQ(pc.cursorRow(), 3);
    EXPECT_EQ(pc.cursorColumn(), 1);
    int ink = 0;
    int paper = 0;
    for (int y = 16; y < 32; ++y) {
        for (int x = 8 * 78; x < 640; ++x) {
            const uint8_t c = pc.vga().Pixel(x, y);
            ink += c == 14;
            paper += c == 0;
            ASSERT_TRUE(c == 14 || c == 0) << x << "," << y;
        }
    }
    EXPECT_GT(ink, 20);
    EXPECT_GT(paper, 100);
    // "B" wrapped nowhere: both letters stayed on row 2; nothing else changed.
    EXPECT_EQ(pc.vga().Pixel(8 * 78 - 1, 20), 4);
    EXPECT_EQ(pc.vga().Pixel(0, 40), 4);
    pc.LocateCursor(30, 80);
    pc.CellTextOut("xy", 7);
    EXPECT_EQ(pc.cursorRow(), 30);
    EXPECT_EQ(pc.cursorColumn(), 2);
}

} // namespace
} // namespace qb
