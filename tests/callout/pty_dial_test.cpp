// CALLOUT and the serial module on a real host line: a pseudo-terminal pair whose slave is
// COM1, with the test playing the modem on the master. The dial sequence as the modem hears
// it, the lock that keeps a second program off a line in use, and the receive path at
// 115,200 bit/s losing no byte.
#include "callout_fixture.h"
#include "platform/com/pty_modem.h"
#include "platform/com/pty_pair.h"
#include "serial_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

using testing::CalloutRun;
using testing::DifferingPixels;
using testing::MasterModem;
using testing::PtyPair;
using testing::ReferenceScreen;

constexpr int64_t kSecond = 1000000;
// How long the headless machine lets the modem on the master answer, in real time.
constexpr int64_t kReplyBudgetMicros = 10 * kSecond;

TEST(PtyDial, TheModemHearsTheTestTheDialCommandAndTheHangUp) {
    PtyPair pty;
    CalloutRun run(pty.slavePath());
    run.pc.io().SetReplyBudget(kReplyBudgetMicros);
    MasterModem modem(pty);
    run.pc.At(8 * kSecond).Key(" ");
    const auto outcome = run.Run({"123"});
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(modem.heard(), "ATH\rATDT123;H1M1\rATH\r");
    EXPECT_EQ(run.warnings.str(), "");
}

TEST(PtyDial, ExtraDigitsAndTheirCommands) {
    PtyPair pty;
    CalloutRun run(pty.slavePath());
    run.pc.io().SetReplyBudget(kReplyBudgetMicros);
    MasterModem modem(pty);
    run.pc.At(8 * kSecond).Key("4").Wait(kSecond).Key("2").Wait(kSecond).Key(" ");
    ASSERT_TRUE(run.Run({"555-0134"}).returned);
    EXPECT_EQ(modem.heard(), "ATH\rATDT555-0134;H1M1\rATDT4;H1M1\rATDT2;H1M1\rATH\r");
}

TEST(PtyDial, ALineInUseIsRefusedToTheSecondProgram) {
    PtyPair pty;
    // The first program holds the line open.
    HeadlessMachine first(testing::kCalloutStart, testing::CalloutSettings(pty.slavePath()));
    SerialModule holder(first);
    ComOpen(holder, "COM1:2400,N,8,1");
    ASSERT_EQ(ComResult(holder), kComOk);

    CalloutRun second(pty.slavePath());
    const auto outcome = second.Run({"123"});
    EXPECT_FALSE(outcome.returned);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(second.warnings.str(),
              "COM1: " + pty.slavePath() + ": in use by another program (locked)\n");
    ReferenceScreen ref;
    ref.pc.vga().FillBox(140, 210, 500, 250, 4);
    DrawText(ref.tk, "Sorry, unable to open Comm port", 150, 210, 2, 14, 10, 0, 0);
    EXPECT_EQ(DifferingPixels(second.pc.vga(), ref.pc.vga(), 140, 210, 500, 250), 0);
}

// 80-byte lines (78 characters, CR, LF) written by the far end at 11,520 bytes a second, as a
// line at 115,200 bit/s carries them, for 10 s, into a 1,024-byte receive buffer, taken by a
// reader with ComReadLine. Every byte must arrive; how long it took is printed, not judged.
TEST(PtyReceive, EveryByteOfTenSecondsAt115200Arrives) {
    constexpr int kLines = 1440; // 115,200 bytes
    constexpr auto kLineInterval = std::chrono::microseconds(80 * 1000000 / 11520);
    const auto lineText = [](int n) {
        char head[16];
        std::snprintf(head, sizeof head, "%06d ", n);
        std::string text = head;
        for (size_t k = text.size(); k < 78; ++k) {
            text.push_back(static_cast<char>('A' + (n + static_cast<int>(k)) % 26));
        }
        return text;
    };

    PtyPair pty;
    HeadlessMachine pc(testing::kCalloutStart, testing::CalloutSettings(pty.slavePath()));
    SerialModule m(pc);
    ComOpen(m, "COM1:115200,N,8,1,RB1024");
    ASSERT_EQ(ComResult(m), kComOk);

    std::atomic<bool> readerDone{false};
    std::thread peer([&] {
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; n < kLines; ++n) {
            std::this_thread::sleep_until(next);
            pty.Write(lineText(n) + "\r\n");
            next += kLineInterval;
        }
        // A reader that lost a line end would wait for ever: after a generous while, CRs end
        // its wait (and the comparison below fails).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!readerDone && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!readerDone) {
            pty.Write(std::string(kLines, '\r'));
        }
    });

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    lines.reserve(kLines);
    int32_t mostWaiting = 0;
    for (int n = 0; n < kLines; ++n) {
        std::string line;
        ComReadLine(m, line, 0);
        lines.push_back(line);
        mostWaiting = std::max(mostWaiting, ComWaiting(m));
    }
    readerDone = true;
    peer.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("115200 bit/s receive: %d lines of 80 bytes in %.2f s, at most %d bytes waiting "
                "after a line\n",
                kLines, seconds, mostWaiting);

    int wrong = 0;
    for (int n = 0; n < kLines; ++n) {
        if (lines[static_cast<size_t>(n)] != lineText(n) && ++wrong <= 3) {
            ADD_FAILURE() << "line " << n << ": " << lines[static_cast<size_t>(n)];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ComWaiting(m), 0) << "nothing left over";
}

} // namespace
} // namespace qb
