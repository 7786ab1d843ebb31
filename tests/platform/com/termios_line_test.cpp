// Tests of the host terminal line behind a COM port, on a pseudo-terminal pair: raw bytes both
// ways, the line format taken from the UART's divisor and line control, a pty's missing modem
// lines reading as on, RTS holding input back, the lock against a second program, the failures
// that keep a port closed, the line's own settings put back when it closes, and a line that
// hangs up at its last close while it is held, so that a program killed outright leaves no
// modem off hook, and a line whose far end goes away found lost.
#include "com/termios_line.h"
#include "host/host_io.h"
#include "platform/com/pty_pair.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::PtyPair;

// The slave's settings as another opener of it sees them.
termios SettingsOf(const std::string& path) {
    termios t{};
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    return t;
}

std::string Drain(TermiosLine& line) {
    std::string got;
    while (const auto byte = line.Receive()) {
        got.push_back(static_cast<char>(*byte));
    }
    return got;
}

TEST(TermiosLine, RawBytesBothWays) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    line.SetModemControl(true, true);
    const std::string bytes = std::string("AT\r\n\x03\x11\x13\x7f\xff", 9) + std::string(1, '\0');
    pty.Write(bytes);
    line.AwaitInput(2000000);
    std::string got;
    for (int tries = 0; got.size() < bytes.size() && tries < 100; ++tries) {
        got += Drain(line);
        line.AwaitInput(20000);
    }
    EXPECT_EQ(got, bytes) << "no character is translated or taken as a signal";
    for (const char c : std::string("ATDT1\r\n")) {
        ASSERT_TRUE(line.ReadyToSend());
        line.Send(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(pty.ReadCount(7), "ATDT1\r\n") << "output goes out as it is";
}

TEST(TermiosLine, APtyHasNoModemLinesAndReadsAsOn) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    EXPECT_FALSE(line.hasModemLines());
    line.SetModemControl(true, true);
    EXPECT_EQ(line.ModemLines(), Msr::kCts | Msr::kDsr | Msr::kDcd);
}

TEST(TermiosLine, WhileRtsIsOffBytesWaitOnTheHost) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    line.SetModemControl(true, false);
    pty.Write("held");
    line.AwaitInput(2000000);
    EXPECT_EQ(line.Receive(), std::nullopt);
    line.SetModemControl(true, true);
    std::string got;
    for (int tries = 0; got.size() < 4 && tries < 100; ++tries) {
        got += Drain(line);
        line.AwaitInput(20000);
    }
    EXPECT_EQ(got, "held");
}

TEST(TermiosLine, LineFormatsFromDivisorAndLineControl) {
    struct Case {
        uint16_t divisor;
        uint8_t lcr;
        speed_t speed;
        tcflag_t size;
        tcflag_t parityBits; // of PARENB, PARODD, CMSPAR
        bool twoStop;
    };
    static const Case kCases[] = {
        {48, 0x03, B2400, CS8, 0, false},
        {12, 0x1A, B9600, CS7, PARENB, false},
        {384, 0x0F, B300, CS8, PARENB | PARODD, true},
        {1, 0x00, B115200, CS5, 0, false},
        {6, 0x05, B19200, CS6, 0, true},
        {7, 0x03, B19200, CS8, 0, false},
        {96, 0x2B, B1200, CS8, PARENB | PARODD | CMSPAR, false},
        {96, 0x3B, B1200, CS8, PARENB | CMSPAR, false},
        {0, 0x03, B50, CS8, 0, false},
    };
    for (const Case& c : kCases) {
        termios t{};
        t.c_cflag = CSIZE | PARENB | PARODD | CSTOPB | CMSPAR | CLOCAL | CREAD;
        TermiosLine::ApplyLineFormat(t, c.divisor, Lcr{c.lcr});
        const std::string what = "divisor " + std::to_string(c.divisor) + ", lcr " +
                                 std::to_string(static_cast<int>(c.lcr));
        EXPECT_EQ(cfgetospeed(&t), c.speed) << what;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << what;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << what;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits) << what;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop) << what;
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD) << what << ": the rest stays";
    }
}

TEST(TermiosLine, TheLineGetsTheFormatRawAndWithoutKernelFlowControl) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    line.SetLine(12, Lcr{0x07});
    // A pty keeps what it can: the speed and the stop bits (it always has 8 bits, no parity).
    const termios t = SettingsOf(pty.slavePath());
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST(TermiosLine, HostSpeedsNearestTheDivisorsSpeed) {
    struct Case {
        uint32_t bitsPerSecond;
        speed_t speed;
    };
    static const Case kCases[] = {
        {2400, B2400}, {16457, B19200}, {110, B110},     {115200, B115200},
        {1, B50},      {7680, B9600},   {57600, B57600},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TermiosLine::HostSpeed(c.bitsPerSecond), c.speed) << c.bitsPerSecond;
    }
}

TEST(TermiosLine, ASecondProgramFindsTheLineLocked) {
    PtyPair pty;
    TermiosLine first(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(first.Open(reason)) << reason;
    TermiosLine second(pty.slavePath());
    EXPECT_FALSE(second.Open(reason));
    EXPECT_EQ(reason, pty.slavePath() + ": in use by another program (locked)");
}

TEST(TermiosLine, LinesThatCannotBeOpened) {
    std::string reason;
    TermiosLine missing("/dev/quillbook-no-such-line");
    EXPECT_FALSE(missing.Open(reason));
    EXPECT_EQ(reason, "/dev/quillbook-no-such-line: no such device");
    TermiosLine notATerminal("/dev/null");
    EXPECT_FALSE(notATerminal.Open(reason));
    EXPECT_EQ(reason, "/dev/null: not a terminal line");
}

TEST(TermiosLine, TheLinesSettingsComeBackWhenItCloses) {
    PtyPair pty;
    const termios before = SettingsOf(pty.slavePath());
    ASSERT_NE(before.c_lflag & ICANON, 0u) << "a fresh pty starts in canonical mode";
    {
        TermiosLine line(pty.slavePath());
        std::string reason;
        ASSERT_TRUE(line.Open(reason)) << reason;
        line.SetLine(12, Lcr{0x1A});
        const termios during = SettingsOf(pty.slavePath());
        EXPECT_EQ(during.c_lflag & ICANON, 0u);
    }
    const termios after = SettingsOf(pty.slavePath());
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    // And the lock went with it.
    TermiosLine again(pty.slavePath());
    std::string reason;
    EXPECT_TRUE(again.Open(reason)) << reason;
}

// Sets or clears the slave's HUPCL as another opener of it would.
void SetHangUpOnClose(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_cflag = on ? (t.c_cflag | HUPCL) : (t.c_cflag & ~static_cast<tcflag_t>(HUPCL));
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
}

// A program killed outright (kill -9) puts nothing back: the kernel's last close of the line is
// all that happens, and only HUPCL makes it drop DTR, which hangs up a modem left off hook. So
// HUPCL is on while the program holds the line, whatever the line had; a normal close gives
// the line its own setting back.
TEST(TermiosLine, WhileTheLineIsHeldItsLastCloseHangsUp) {
    for (const bool before : {false, true}) {
        const std::string what = before ? "HUPCL on before" : "HUPCL off before";
        PtyPair pty;
        SetHangUpOnClose(pty.slavePath(), before);
        {
            TermiosLine line(pty.slavePath());
            std::string reason;
            ASSERT_TRUE(line.Open(reason)) << reason;
            line.SetLine(48, Lcr{0x03});
            line.SetModemControl(true, true);
            EXPECT_NE(SettingsOf(pty.slavePath()).c_cflag & HUPCL, 0u) << what << ": held";
        }
        EXPECT_EQ((SettingsOf(pty.slavePath()).c_cflag & HUPCL) != 0, before) << what << ": closed";

        // The same line held by a process that is killed: the line keeps what it had then.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            TermiosLine line(pty.slavePath());
            std::string reason;
            const bool opened = line.Open(reason);
            line.SetLine(48, Lcr{0x03});
            line.SetModemControl(true, true);
            (void)!write(ready[1], opened ? "y" : "n", 1);
            for (;;) {
                pause();
            }
        }
        close(ready[1]);
        char told = 0;
        EXPECT_EQ(read(ready[0], &told, 1), 1) << what;
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child) << what;
        ASSERT_EQ(told, 'y') << what << ": the child had the line";
        EXPECT_NE(SettingsOf(pty.slavePath()).c_cflag & HUPCL, 0u) << what << ": killed";
    }
}

// A line whose far end goes away (a pty's master closed, as a USB adapter pulled out hangs its
// line up) is lost, found on the next read or send; a line that is only quiet is not.
// Each use comes a look's interval after the last, as the UART's pulls do on the machine's
// clock.
TEST(TermiosLine, ALineWhoseFarEndGoesAwayIsLost) {
    struct Case {
        const char* what;
        bool farEndGone;
        void (*use)(TermiosLine& line, int64_t at);
    };
    static const Case kCases[] = {
        {.what = "quiet, read",
         .farEndGone = false,
         .use =
             [](TermiosLine& line, int64_t at) {
                 line.Service(at);
                 EXPECT_EQ(line.Receive(), std::nullopt);
             }},
        {.what = "quiet, sent to",
         .farEndGone = false,
         .use = [](TermiosLine& line, int64_t) { line.Send('A'); }},
        {.what = "gone, read",
         .farEndGone = true,
         .use =
             [](TermiosLine& line, int64_t at) {
                 line.Service(at);
                 EXPECT_EQ(line.Receive(), std::nullopt);
             }},
        {.what = "gone, sent to",
         .farEndGone = true,
         .use =
             [](TermiosLine& line, int64_t) {
                 line.Send('A');
                 EXPECT_TRUE(line.ReadyToSend()) << "what is sent to a lost line goes nowhere";
             }},
    };
    for (const Case& c : kCases) {
        PtyPair pty;
        TermiosLine line(pty.slavePath());
        std::string reason;
        ASSERT_TRUE(line.Open(reason)) << reason;
        line.SetModemControl(true, true);
        constexpr int64_t kStep = TermiosLine::kQuietLookMicros;
        c.use(line, kStep);
        EXPECT_EQ(line.LineLoss(), "") << c.what << ": before";
        if (c.farEndGone) {
            pty.CloseMaster();
        }
        c.use(line, 2 * kStep);
        EXPECT_EQ(line.LineLoss(),
                  c.farEndGone
                      ? pty.slavePath() + ": hung up at the other end, or the device is gone"
                      : "")
            << c.what;
        c.use(line, 3 * kStep);
        EXPECT_EQ(line.LineLoss().empty(), !c.farEndGone) << c.what << ": a loss stays";
    }
}

// The descriptor a machine's rest waits on: the line's own, while a character that arrives
// would be handed over at once; none while bytes taken in wait for the UART or RTS holds input.
TEST(TermiosLine, ARestWaitsOnTheLineOnlyWhileItWouldHandOverInput) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    EXPECT_EQ(line.InputWakeFd(), -1) << "not open";
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    line.SetModemControl(true, false);
    EXPECT_EQ(line.InputWakeFd(), -1) << "RTS off: held input would end every rest";
    line.SetModemControl(true, true);
    const int fd = line.InputWakeFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(WaitReadable({fd}, 0)) << "nothing sent yet";
    pty.Write("AB");
    EXPECT_TRUE(WaitReadable({fd}, 2000000)) << "the character ends the wait";
    EXPECT_EQ(line.Receive(), uint8_t{'A'});
    EXPECT_EQ(line.InputWakeFd(), -1) << "B taken in with A, for the UART to pace";
    EXPECT_EQ(line.Receive(), uint8_t{'B'});
    EXPECT_EQ(line.InputWakeFd(), fd) << "everything handed over";
}

// Once a look has found the line quiet, bytes that arrive wait on the host until the machine's
// clock has moved on by a look's interval, the machine has rested, or a reply was awaited; then
// they all come in, in order.
TEST(TermiosLine, AfterAQuietLookTheNextWaitsForTimeOrARest) {
    struct Case {
        const char* what;
        void (*after)(TermiosLine& line);
    };
    static const Case kCases[] = {
        {"the look's interval passed",
         [](TermiosLine& line) { line.Service(TermiosLine::kQuietLookMicros); }},
        {"a rest", [](TermiosLine& line) { line.InputMayHaveArrived(); }},
        {"a reply awaited", [](TermiosLine& line) { line.AwaitInput(2000000); }},
    };
    for (const Case& c : kCases) {
        PtyPair pty;
        TermiosLine line(pty.slavePath());
        std::string reason;
        ASSERT_TRUE(line.Open(reason)) << reason;
        line.SetModemControl(true, true);
        line.Service(0);
        EXPECT_EQ(line.Receive(), std::nullopt) << c.what << ": quiet";
        pty.Write("AT");
        const int fd = line.InputWakeFd();
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_TRUE(WaitReadable({fd}, 2000000)) << c.what;
        line.Service(TermiosLine::kQuietLookMicros - 1);
        EXPECT_EQ(line.Receive(), std::nullopt) << c.what << ": too soon for another look";
        EXPECT_EQ(line.InputWakeFd(), fd) << c.what << ": a rest still ends on the line";
        c.after(line);
        EXPECT_EQ(Drain(line), "AT") << c.what;
    }
}

TEST(TermiosLine, AwaitInputReturnsWhenTheOtherEndAnswers) {
    PtyPair pty;
    TermiosLine line(pty.slavePath());
    std::string reason;
    ASSERT_TRUE(line.Open(reason)) << reason;
    line.SetModemControl(true, true);
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.Write("OK\r\n");
    });
    line.AwaitInput(10000000);
    peer.join();
    std::string got;
    for (int tries = 0; got.size() < 4 && tries < 100; ++tries) {
        got += Drain(line);
        line.AwaitInput(20000);
    }
    EXPECT_EQ(got, "OK\r\n");
}

} // namespace
} // namespace qb
