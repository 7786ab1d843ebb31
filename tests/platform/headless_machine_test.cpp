// The headless machine: how its virtual clock moves, how scripted input arrives, and that one
// script gives the same frame on every run.
#include "headless_machine.h"
#include "host/host_restore.h"
#include "host/program_end.h"
#include "video/frame_png.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(HeadlessMachine, KeysBeyondTheBufferWaitForRoomInOrder) {
    HeadlessMachine pc(kStart);
    std::string typed;
    for (int i = 0; i < 40; ++i) {
        typed += static_cast<char>('A' + i % 26);
        pc.Key(typed.substr(typed.size() - 1));
    }
    pc.Poll();
    EXPECT_EQ(pc.keyboard().Count(), BiosKeyboard::kCapacity);
    EXPECT_EQ(pc.queuedKeys(), 25u);
    std::string read;
    for (int i = 0; i < 40; ++i) {
        read += pc.ReadKey();
    }
    EXPECT_EQ(read, typed);
    EXPECT_EQ(pc.ReadKey(), "");
}

TEST(HeadlessMachine, FlushAndStuffEmptyTheWaitingKeysToo) {
    HeadlessMachine pc(kStart);
    for (int i = 0; i < 20; ++i) {
        pc.Key("k");
    }
    pc.Poll();
    pc.FlushKeys();
    EXPECT_EQ(pc.keyboard().Count(), 0);
    EXPECT_EQ(pc.queuedKeys(), 0u);
    EXPECT_EQ(pc.ReadKey(), "");

    pc.Wait(10000);
    for (int i = 0; i < 20; ++i) {
        pc.Key("q");
    }
    pc.Sleep(20000);
    pc.StuffKeys(std::string("\0C", 2));
    EXPECT_EQ(pc.ReadKey(), std::string("\0C", 2));
    EXPECT_EQ(pc.ReadKey(), "") << "the keys typed before the stuffing are gone";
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
    // A pause delivers what falls inside it at its moment.
    pc.Sleep(2000);
    EXPECT_EQ(ranAt, 300000);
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

// The scripted pointer is the host's: a program's mouse reset leaves the driver's pointer on
// it, so that a second click on the same spot, with no motion between, presses there again.
TEST(HeadlessMachine, AResetLeavesThePointerOnTheScriptedPointer) {
    HeadlessMachine pc(kStart);
    pc.mouse().Reset();
    pc.At(1000).Click(377, 15, 50000).Wait(50000).ClickHere(50000);
    pc.Sleep(20000);
    EXPECT_EQ(pc.mouse().PressInfo(0).count, 1) << "the first click is down";
    pc.mouse().Reset();
    EXPECT_EQ(pc.mouse().x(), 377);
    EXPECT_EQ(pc.mouse().y(), 15);
    pc.Sleep(150000);
    const MousePress second = pc.mouse().PressInfo(0);
    EXPECT_EQ(second.count, 1) << "the click here";
    EXPECT_EQ(second.x, 377);
    EXPECT_EQ(second.y, 15);
}

TEST(HeadlessMachine, WheelScriptAndClipboard) {
    HeadlessMachine pc(kStart);
    pc.mouse().Reset();
    pc.At(1000).MouseWheel(2).Wait(1000).MouseWheel(-5);
    pc.Sleep(1500);
    EXPECT_EQ(pc.mouse().TakeWheel(), 2) << "the second notches are not due yet";
    pc.Sleep(1000);
    EXPECT_EQ(pc.mouse().TakeWheel(), -5);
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
    // An idle program rests through the wait instead of stepping through it.
    EXPECT_LE(polls, 2 * Machine::kIdleRun);
    EXPECT_EQ(pc.nowMicros(), 50000);
    // A pause the program asks for is no wait for input: it never ends the script.
    HeadlessMachine paused(kStart);
    paused.idleLimitMicros = 50000;
    paused.Sleep(200000);
    EXPECT_EQ(paused.nowMicros(), 200000);
}

// ---- Waiting: every read is a service point; an idle program rests until what it reads
// can change.

TEST(HeadlessMachineWaits, ALoopOnTheTickCounterAloneEnds) {
    // The dialer's "until 72 ticks have passed": nothing but reads of the tick counter.
    HeadlessMachine pc(kStart);
    const uint32_t start = pc.TickCount();
    int reads = 0;
    while (pc.TickCount() - start < 72) {
        ASSERT_LT(++reads, 10000) << "the clock does not move for a loop that only reads";
    }
    // 72 ticks are 3.955 s; the loop ends on the read that first sees the 72nd change.
    EXPECT_GE(pc.nowMicros(), 3954000);
    EXPECT_LE(pc.nowMicros(), 3960000);
    // It rests until each next tick, not a poll step at a time.
    EXPECT_GE(pc.waitCounters().rests, 72u);
    EXPECT_LE(pc.waitCounters().rests, 80u);
    // The read that sees a new tick found something; the idle run starts after it.
    EXPECT_LE(reads, 80 * (Machine::kIdleRun + 1));
}

// A loop that reads keys and the mouse first and the clock last (the editor's cycle, with its
// held scroll arrow timed by the clock) sees every tick, not every second one: woken by the
// clock, the machine does not rest again before the loop has come to its clock read.
TEST(HeadlessMachineWaits, ALoopThatReadsTheClockLastSeesEveryTick) {
    for (const int otherReads : {0, 3, 4, 7, 12}) {
        HeadlessMachine pc(kStart);
        pc.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
        std::vector<uint32_t> seen;
        while (pc.nowMicros() < 1000000) {
            for (int i = 0; i < otherReads; ++i)
                pc.ReadKey();
            const auto tick = static_cast<uint32_t>(pc.Timer() * kTicksPerDay / 86400.0 + 0.5);
            if (seen.empty() || seen.back() != tick)
                seen.push_back(tick);
        }
        ASSERT_GE(seen.size(), 18u) << otherReads << " other reads";
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], seen[i - 1] + 1) << otherReads << " other reads, at " << i;
    }
}

TEST(HeadlessMachineWaits, ARestEndsAtTheEarliestChangeOfWhatWasRead) {
    struct Case {
        const char* what;
        std::function<void(HeadlessMachine&)> read; // one pass of the program's loop
        int64_t wakeAt;                             // the first rest ends here
    };
    // The clock starts at 09:00:00.250000; a scripted key comes at 5 s.
    const Case kCases[] = {
        {"keys alone: the next event", [](HeadlessMachine& pc) { pc.ReadKey(); }, 5000000},
        {"the time of day: the next second",
         [](HeadlessMachine& pc) {
             pc.TimeText();
             pc.ReadKey();
         },
         750000},
        {"the tick counter: the next tick",
         [](HeadlessMachine& pc) {
             pc.TickCount();
             pc.ReadKey();
         },
         // 09:00:00.25 lies in tick 589,894 of the day, which ends at 09:00:00.274659.
         274659 - 250000},
        {"a moment asked for",
         [](HeadlessMachine& pc) {
             pc.WakeBy(1200000);
             pc.ReadKey();
         },
         1200000},
        {"the earliest of several",
         [](HeadlessMachine& pc) {
             pc.WakeBy(4000000);
             pc.TimeText();
             pc.ReadKey();
         },
         750000},
    };
    for (const Case& c : kCases) {
        LocalTime start = kStart;
        start.microsecond = 250000;
        HeadlessMachine pc(start);
        pc.At(5000000).Key("k");
        while (pc.waitCounters().rests == 0) {
            c.read(pc);
        }
        // The rest ended at the moment; the reads after it run on a poll step each.
        EXPECT_GE(pc.nowMicros(), c.wakeAt) << c.what;
        EXPECT_LE(pc.nowMicros(), c.wakeAt + 1000) << c.what;
    }
}

TEST(HeadlessMachineWaits, NeverRestsOnASingleEmptyReadOrWhileTheProgramWorks) {
    HeadlessMachine pc(kStart);
    pc.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
    for (int i = 0; i < Machine::kIdleRun - 1; ++i) {
        EXPECT_EQ(pc.ReadKey(), "");
    }
    EXPECT_EQ(pc.waitCounters().rests, 0u) << "a few empty peeks are no idleness";
    // A loop that draws something new between its reads is at work.
    for (int i = 0; i < 200; ++i) {
        pc.vga().SetPixel(i, 0, static_cast<uint8_t>(1 + i % 15));
        pc.PeekKey();
    }
    EXPECT_EQ(pc.waitCounters().rests, 0u);
    // Drawing the same pixels again between reads (a bar erased and drawn back) is not.
    for (int i = 0; i < 10; ++i) {
        pc.vga().SetPixel(0, 0, 0);
        pc.vga().SetPixel(0, 0, 1);
        pc.PeekKey();
    }
    EXPECT_GE(pc.waitCounters().rests, 1u);
    // So is a loop that prints a line between its reads (the printer's own deadline aside).
    MachineSettings settings = HeadlessSettings();
    settings.lpt1 = "file:/dev/null";
    HeadlessMachine printing(kStart, settings);
    printing.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
    for (int i = 0; i < 50; ++i) {
        printing.printer().PrintLine("line");
        printing.ReadKey();
    }
    EXPECT_EQ(printing.waitCounters().rests, 0u);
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

// A signal's stop ends the program at the next service point, once: what the program's
// owners of devices do on the way out (hang up a modem, wait for it, close a port) reads the
// clock and the keys as usual. Run in a child process, since the stop is the process's.
TEST(MachineStop, IsThrownOnceAndTheWayOutStillWaits) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string said;
        HeadlessMachine pc(kStart);
        pc.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
        const int id = HostRestore::Add([] {}); // the handlers
        raise(SIGTERM);
        try {
            pc.ReadKey();
            said += "no stop ";
        } catch (const ProgramExit& exit) {
            said += "stop " + std::to_string(exit.status) + " ";
        }
        try {
            const int64_t before = pc.nowMicros();
            const uint32_t start = pc.TickCount();
            while (pc.TickCount() - start < 20)
                pc.ReadKey();
            said += pc.nowMicros() - before >= 1000000 ? "waited" : "did not wait";
        } catch (const ProgramExit&) {
            said += "thrown again";
        }
        HostRestore::RunAndRemove(id);
        (void)!write(fds[1], said.data(), said.size());
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(said, "stop 143 waited");
}

} // namespace
} // namespace qb
