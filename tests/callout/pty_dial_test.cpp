// CALLOUT and the serial module on a real host line: a pseudo-terminal pair whose slave is
// COM1, with the test playing the modem on the master. The dial sequence as the modem hears
// it, the lock that keeps a second program off a line in use, a line lost during the call,
// the line put back when the program ends by an exception nobody expected, and the receive
// path at 115,200 bit/s losing no byte.
#include "callout_fixture.h"
#include "platform/com/pty_modem.h"
#include "platform/com/pty_pair.h"
#include "program_entry.h"
#include "serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

// A line that another program holds (its flock) is refused: the caption for a while, then the
// program ends with status 1 and says which port, which line and why.
TEST(PtyDial, ALineInUseIsRefusedToTheSecondProgram) {
    // What keeps the line taken while the second program tries it.
    struct Holder {
        Holder() = default;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() {
            if (lockedFd >= 0) {
                close(lockedFd);
            }
        }
        std::unique_ptr<HeadlessMachine> machine;
        std::unique_ptr<SerialModule> module; // goes before its machine
        int lockedFd = -1;
    };
    struct Case {
        const char* what;
        void (*hold)(const std::string& line, Holder& holder);
    };
    const Case kCases[] = {
        {.what = "another dialer has the port open",
         .hold =
             [](const std::string& line, Holder& holder) {
                 holder.machine = std::make_unique<HeadlessMachine>(testing::kCalloutStart,
                                                                    testing::CalloutSettings(line));
                 holder.module = std::make_unique<SerialModule>(*holder.machine);
                 ComOpen(*holder.module, "COM1:2400,N,8,1");
                 EXPECT_EQ(ComResult(*holder.module), kComOk);
             }},
        {.what = "another program holds the line's lock",
         .hold =
             [](const std::string& line, Holder& holder) {
                 holder.lockedFd = open(line.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
                 ASSERT_GE(holder.lockedFd, 0);
                 EXPECT_EQ(flock(holder.lockedFd, LOCK_EX | LOCK_NB), 0);
             }},
    };
    for (const Case& c : kCases) {
        PtyPair pty;
        Holder holder;
        c.hold(pty.slavePath(), holder);
        CalloutRun second(pty.slavePath());
        std::ostringstream messages;
        const int status = RunProgramEntry(
            "callout", [&] { return RunCallout(second.co, {"123"}); }, messages);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(messages.str(), "callout: COM1 cannot be opened: " + pty.slavePath() +
                                      ": in use by another program (locked)\n")
            << c.what;
        EXPECT_EQ(second.warnings.str(), "") << c.what;
        ReferenceScreen ref;
        ref.pc.vga().FillBox(140, 210, 500, 250, 4);
        DrawText(ref.tk, "Sorry, unable to open Comm port", 150, 210, 2, 14, 10, 0, 0);
        EXPECT_EQ(DifferingPixels(second.pc.vga(), ref.pc.vga(), 140, 210, 500, 250), 0) << c.what;
    }
}

// The far end of the line on the master, in a thread of its own: it hears what the program
// sends and, when it answers, says OK to every AT line. Then it goes away, as a modem unplugged
// or a USB adapter pulled out does: the master is closed, and the kernel hangs the program's
// line up.
class FarEnd {
public:
    FarEnd(PtyPair& pty, bool answers) : pty_(pty), answers_(answers), thread_([this] { Run(); }) {}
    ~FarEnd() { Stop(); }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    // Goes away; what it heard is kept.
    void GoAway() {
        Stop();
        pty_.CloseMaster();
    }
    std::string heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    void Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            Hear(pty_.ReadAvailable(50));
        }
    }
    void Hear(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        heard_ += bytes;
    }
    void Run() {
        std::string line;
        while (!stop_) {
            const std::string got = pty_.ReadAvailable(20);
            Hear(got);
            for (const char c : got) {
                if (c != '\r') {
                    line.push_back(c);
                    continue;
                }
                if (answers_ && line.rfind("AT", 0) == 0) {
                    pty_.Write("\r\nOK\r\n");
                }
                line.clear();
            }
        }
    }

    PtyPair& pty_;
    const bool answers_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string heard_;
    std::thread thread_;
};

// A line that goes away during the call ends it: the words in the dial window for a while,
// then status 1 and the reason on stderr, without waiting for Space. One that goes away once
// the modem has been told to hang up ends nothing. "4" comes at 8 s, Space at 9 s.
TEST(PtyDial, ALineLostDuringTheCallEndsTheProgramSayingSo) {
    // The machine waits this long, in real time, for the far end to answer; the far end here
    // answers at once or never, so the default's ten seconds would only slow the test down.
    constexpr int64_t kReplyWaitMicros = 2 * kSecond;
    struct Case {
        const char* what;
        bool answers;   // the far end says OK
        int64_t goneAt; // machine time at which it goes away
        std::string heard;
        int status;
    };
    const Case kCases[] = {
        {.what = "during the modem test",
         .answers = false,
         .goneAt = kSecond,
         .heard = "ATH\r",
         .status = 1},
        {.what = "after the dial command",
         .answers = true,
         .goneAt = 6 * kSecond,
         .heard = "ATH\rATDT123;H1M1\r",
         .status = 1},
        {.what = "after an extra digit",
         .answers = true,
         .goneAt = 8 * kSecond + kSecond / 2,
         .heard = "ATH\rATDT123;H1M1\rATDT4;H1M1\r",
         .status = 1},
        {.what = "once told to hang up",
         .answers = true,
         .goneAt = 9 * kSecond + kSecond / 2,
         .heard = "ATH\rATDT123;H1M1\rATDT4;H1M1\rATH\r",
         .status = 0},
    };
    for (const Case& c : kCases) {
        PtyPair pty;
        CalloutRun run(pty.slavePath());
        run.pc.io().SetReplyBudget(kReplyWaitMicros);
        FarEnd farEnd(pty, c.answers);
        // The script is written in the order of its times.
        using Event = std::pair<int64_t, std::function<void()>>;
        std::vector<Event> events = {
            {c.goneAt, [&] { run.pc.Do([&] { farEnd.GoAway(); }); }},
            {8 * kSecond, [&] { run.pc.Key("4"); }},
            {9 * kSecond, [&] { run.pc.Key(" "); }},
        };
        std::sort(events.begin(), events.end(),
                  [](const Event& a, const Event& b) { return a.first < b.first; });
        for (const Event& event : events) {
            run.pc.At(event.first);
            event.second();
        }
        std::ostringstream messages;
        const int status = RunProgramEntry(
            "callout", [&] { return RunCallout(run.co, {"123"}); }, messages);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(farEnd.heard(), c.heard) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(messages.str(), "") << c.what;
            continue;
        }
        EXPECT_EQ(messages.str(),
                  "callout: COM1 lost its line during the call: " + pty.slavePath() +
                      ": hung up at the other end, or the device is gone\n")
            << c.what;
        ReferenceScreen ref;
        ref.pc.vga().FillBox(130, 205, 530, 250, 4);
        DrawText(ref.tk, "Sorry, lost the Comm port line", 150, 210, 2, 14, 10, 0, 0);
        EXPECT_EQ(DifferingPixels(run.pc.vga(), ref.pc.vga(), 130, 205, 530, 250), 0) << c.what;
    }
}

// The slave's settings as another opener of it sees them; nullopt when they cannot be read.
std::optional<termios> LineSettings(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    termios t{};
    const bool read = tcgetattr(fd, &t) == 0;
    close(fd);
    return read ? std::optional<termios>(t) : std::nullopt;
}

std::string ReadToEnd(int fd) {
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return got;
}

// A wait status in words: "exit status N" or "signal N".
std::string HowItEnded(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    }
    if (WIFSIGNALED(waitStatus)) {
        return "signal " + std::to_string(WTERMSIG(waitStatus));
    }
    return "still running";
}

// How a program run in a child process ended: its wait status, what it wrote on stderr, and
// what it told the test through the descriptor `program` is given.
struct ChildEnd {
    int waitStatus = 0;
    std::string err;
    std::string told;
};

template <typename Program> ChildEnd RunInChild(Program program) {
    ChildEnd end;
    int err[2];
    int told[2];
    if (pipe(err) != 0 || pipe(told) != 0) {
        ADD_FAILURE() << "no pipe";
        return end;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(err[0]);
        close(told[0]);
        dup2(err[1], STDERR_FILENO);
        close(err[1]);
        // On a thread of its own no handler waits above the program, as above a main: an
        // exception that got past it ends the process through std::terminate, which need not
        // unwind, instead of reaching the test's own handlers.
        int status = 0;
        std::thread([&] { status = program(told[1]); }).join();
        _exit(status);
    }
    close(err[1]);
    close(told[1]);
    end.told = ReadToEnd(told[0]);
    end.err = ReadToEnd(err[0]);
    EXPECT_EQ(waitpid(child, &end.waitStatus, 0), child);
    return end;
}

// An exception no part of the dialer expects, thrown while it tests the modem on an open line
// in raw mode: the program ends as every program of the suite does (status 1 and one line on
// stderr), and the stack has unwound through the line's owner first, which gave the line back
// the settings it had. Each run is a process of its own, as the dialer is.
TEST(PtyDial, AStrayExceptionEndsTheProgramWithTheLinePutBack) {
    struct Case {
        const char* what;
        void (*fail)();
        const char* message;
    };
    static const Case kCases[] = {
        {.what = "std::runtime_error",
         .fail = [] { throw std::runtime_error("the modem went away"); },
         .message = "callout: the modem went away\n"},
        {.what = "a throw of no exception class",
         .fail = [] { throw 42; },
         .message = "callout: ended by an unexpected error\n"},
        {.what = "std::bad_alloc",
         .fail = [] { throw std::bad_alloc(); },
         .message = "callout: There is not enough memory to go on\n"},
        {.what = "FatalError",
         .fail = [] { throw FatalError("COM1 failed"); },
         .message = "callout: COM1 failed\n"},
    };
    for (const Case& c : kCases) {
        PtyPair pty;
        const std::optional<termios> before = LineSettings(pty.slavePath());
        ASSERT_TRUE(before) << c.what;
        ASSERT_NE(before->c_lflag & ICANON, 0u) << "a fresh pty starts in canonical mode";
        const ChildEnd end = RunInChild([&](int tell) {
            return RunProgramEntry("callout", [&] {
                CalloutRun run(pty.slavePath());
                run.pc.At(3 * kSecond).Do([&] {
                    const std::optional<termios> during = LineSettings(pty.slavePath());
                    const bool raw = during && (during->c_lflag & ICANON) == 0;
                    (void)!write(tell, raw ? "raw" : "not raw", raw ? 3 : 7);
                    c.fail();
                });
                return RunCallout(run.co, {"123"});
            });
        });
        EXPECT_EQ(end.told, "raw") << c.what << ": the line was open when the exception came";
        EXPECT_EQ(HowItEnded(end.waitStatus), "exit status 1") << c.what;
        EXPECT_EQ(end.err, c.message) << c.what;
        const std::optional<termios> after = LineSettings(pty.slavePath());
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->c_iflag, before->c_iflag) << c.what;
        EXPECT_EQ(after->c_oflag, before->c_oflag) << c.what;
        EXPECT_EQ(after->c_cflag, before->c_cflag) << c.what;
        EXPECT_EQ(after->c_lflag, before->c_lflag) << c.what;
        EXPECT_EQ(cfgetospeed(&*after), cfgetospeed(&*before)) << c.what;
    }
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
