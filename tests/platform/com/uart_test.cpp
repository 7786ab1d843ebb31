// Tests of the COM port hardware: the UART's register bits by name from raw bytes, its
// register file (divisor latch, line format and DTR/RTS handed to the device, the transmitter's
// readiness, received bytes, overrun, modem status and its deltas, interrupt identification,
// loopback, an absent device), and the I/O space around it (the 8259's mask and end of
// interrupt, interrupt dispatch only at service points with the flag set, the BIOS's handler
// for an unserved line, the BIOS COM words).
#include "com/io_ports.h"
#include "com/pic.h"
#include "com/uart.h"
#include "platform/com/scripted_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::ScriptedLine;

std::string Hex(int value) {
    std::ostringstream s;
    s << std::hex << std::uppercase << value << "h";
    return s.str();
}

TEST(UartBits, LineControlFromRawBytes) {
    struct Case {
        uint8_t raw;
        int dataBits;
        int stopBits;
        Parity parity;
        bool divisorLatch;
        bool breakOn;
    };
    static const Case kCases[] = {
        {.raw = 0x03,
         .dataBits = 8,
         .stopBits = 1,
         .parity = Parity::None,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x1A,
         .dataBits = 7,
         .stopBits = 1,
         .parity = Parity::Even,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x0F,
         .dataBits = 8,
         .stopBits = 2,
         .parity = Parity::Odd,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x00,
         .dataBits = 5,
         .stopBits = 1,
         .parity = Parity::None,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x2B,
         .dataBits = 8,
         .stopBits = 1,
         .parity = Parity::Mark,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x3B,
         .dataBits = 8,
         .stopBits = 1,
         .parity = Parity::Space,
         .divisorLatch = false,
         .breakOn = false},
        {.raw = 0x83,
         .dataBits = 8,
         .stopBits = 1,
         .parity = Parity::None,
         .divisorLatch = true,
         .breakOn = false},
        {.raw = 0x41,
         .dataBits = 6,
         .stopBits = 1,
         .parity = Parity::None,
         .divisorLatch = false,
         .breakOn = true},
        {.raw = 0x36,
         .dataBits = 7,
         .stopBits = 2,
         .parity = Parity::None,
         .divisorLatch = false,
         .breakOn = false},
    };
    for (const Case& c : kCases) {
        const Lcr lcr{c.raw};
        EXPECT_EQ(lcr.DataBits(), c.dataBits) << Hex(c.raw);
        EXPECT_EQ(lcr.StopBits(), c.stopBits) << Hex(c.raw);
        EXPECT_EQ(lcr.parity(), c.parity) << Hex(c.raw);
        EXPECT_EQ(lcr.DivisorLatch(), c.divisorLatch) << Hex(c.raw);
        EXPECT_EQ(lcr.Break(), c.breakOn) << Hex(c.raw);
    }
}

TEST(UartBits, ModemControlAndStatusFromRawBytes) {
    struct McrCase {
        uint8_t raw;
        bool dtr, rts, out1, out2, loop;
    };
    static const McrCase kMcr[] = {
        {0x00, false, false, false, false, false}, {0x0B, true, true, false, true, false},
        {0x01, true, false, false, false, false},  {0x02, false, true, false, false, false},
        {0x04, false, false, true, false, false},  {0x18, false, false, false, true, true},
    };
    for (const McrCase& c : kMcr) {
        const Mcr mcr{c.raw};
        EXPECT_EQ(mcr.Dtr(), c.dtr) << Hex(c.raw);
        EXPECT_EQ(mcr.Rts(), c.rts) << Hex(c.raw);
        EXPECT_EQ(mcr.Out1(), c.out1) << Hex(c.raw);
        EXPECT_EQ(mcr.Out2(), c.out2) << Hex(c.raw);
        EXPECT_EQ(mcr.Loop(), c.loop) << Hex(c.raw);
    }
    struct MsrCase {
        uint8_t raw;
        bool cts, dsr, ri, dcd;
    };
    static const MsrCase kMsr[] = {
        {0x10, true, false, false, false},  {0x20, false, true, false, false},
        {0x40, false, false, true, false},  {0x80, false, false, false, true},
        {0x0F, false, false, false, false}, {0xB0, true, true, false, true},
    };
    for (const MsrCase& c : kMsr) {
        const Msr msr{c.raw};
        EXPECT_EQ(msr.Cts(), c.cts) << Hex(c.raw);
        EXPECT_EQ(msr.Dsr(), c.dsr) << Hex(c.raw);
        EXPECT_EQ(msr.Ri(), c.ri) << Hex(c.raw);
        EXPECT_EQ(msr.Dcd(), c.dcd) << Hex(c.raw);
    }
    EXPECT_TRUE(Lsr{0x61}.DataReady());
    EXPECT_TRUE(Lsr{0x61}.TransmitterEmpty());
    EXPECT_FALSE(Lsr{0x40}.TransmitterEmpty());
}

// A UART at 3F8h, IRQ 4, with a scripted line behind it.
struct UartFixture : ::testing::Test {
    UartFixture() {
        auto owned = std::make_unique<ScriptedLine>();
        line = owned.get();
        uart = std::make_unique<Uart>("COM1", 0x3F8, 4, std::move(owned));
    }
    uint8_t Read(uint16_t reg) { return uart->Read(reg); }
    void Write(uint16_t reg, uint8_t value) { uart->Write(reg, value); }

    ScriptedLine* line;
    std::unique_ptr<Uart> uart;
};

TEST_F(UartFixture, TheDeviceOpensAtTheFirstAccessAndGetsTheChipsState) {
    EXPECT_EQ(line->opens, 0);
    uart->Service(0);
    EXPECT_EQ(line->opens, 0) << "servicing alone does not open the device";
    Read(uart_reg::kLineStatus);
    EXPECT_EQ(line->opens, 1);
    EXPECT_FALSE(line->dtr);
    EXPECT_FALSE(line->rts);
    EXPECT_EQ(line->lineChanges, 1);
    Read(uart_reg::kLineStatus);
    EXPECT_EQ(line->opens, 1) << "opened once";
}

TEST_F(UartFixture, TheDivisorLatchHoldsTheDivisorAndTheLineGoesOutWhenItCloses) {
    const int before = line->lineChanges;
    Write(uart_reg::kLineControl, 0x83);
    Write(uart_reg::kData, 0x30);
    Write(uart_reg::kInterruptEnable, 0x00);
    EXPECT_EQ(Read(uart_reg::kData), 0x30) << "the divisor's low byte reads back";
    EXPECT_EQ(Read(uart_reg::kInterruptEnable), 0x00);
    EXPECT_EQ(line->lineChanges, before + 1) << "nothing is applied while the latch is open";
    Write(uart_reg::kLineControl, 0x03);
    EXPECT_EQ(line->divisor, 48);
    EXPECT_EQ(line->lineControl, 0x03);
    EXPECT_EQ(line->lineChanges, before + 2);
    EXPECT_EQ(Read(uart_reg::kInterruptEnable), 0x00) << "with the latch closed: IER";
    Write(uart_reg::kInterruptEnable, 0x01);
    EXPECT_EQ(Read(uart_reg::kInterruptEnable), 0x01);
    Write(uart_reg::kLineControl, 0x80);
    EXPECT_EQ(Read(uart_reg::kInterruptEnable), 0x00)
        << "with the latch open: the divisor's high byte";
    Write(uart_reg::kLineControl, 0x03);
    EXPECT_EQ(line->lineChanges, before + 2) << "the same format again changes nothing";
    Write(uart_reg::kLineControl, 0x1A);
    EXPECT_EQ(line->lineControl, 0x1A);
}

TEST_F(UartFixture, ModemControlDrivesDtrAndRtsExceptInLoopback) {
    struct Case {
        uint8_t mcr;
        bool dtr, rts;
    };
    static const Case kCases[] = {
        {0x0B, true, true},   {0x01, true, false},  {0x02, false, true},
        {0x1B, false, false}, {0x00, false, false},
    };
    for (const Case& c : kCases) {
        Write(uart_reg::kModemControl, c.mcr);
        EXPECT_EQ(line->dtr, c.dtr) << Hex(c.mcr);
        EXPECT_EQ(line->rts, c.rts) << Hex(c.mcr);
        EXPECT_EQ(Read(uart_reg::kModemControl), c.mcr) << Hex(c.mcr);
    }
}

TEST_F(UartFixture, ReceivedBytesWaitOneAtATimeAndAFullLineDrains) {
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
    line->Arrive("AB");
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, 0) << "not before a service point";
    uart->Service(0);
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, Lsr::kDataReady);
    EXPECT_EQ(Read(uart_reg::kData), 'A');
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, Lsr::kDataReady)
        << "the next byte moves up as the first is read";
    EXPECT_EQ(Read(uart_reg::kData), 'B');
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, 0);
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kOverrun, 0);
}

TEST_F(UartFixture, BytesComeInAtTheLineSpeedAndAtMostABurstAfterAGap) {
    // 2400 bit/s, 8 data bits, no parity, 1 stop bit: 10 bits a character, 240 a second.
    Write(uart_reg::kLineControl, 0x83);
    Write(uart_reg::kData, 48);
    Write(uart_reg::kInterruptEnable, 0);
    Write(uart_reg::kLineControl, 0x03);
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
    line->Arrive(std::string(2000, 'x'));
    const auto drain = [&] {
        int got = 0;
        while ((Read(uart_reg::kLineStatus) & Lsr::kDataReady) != 0) {
            Read(uart_reg::kData);
            ++got;
        }
        return got;
    };
    struct Step {
        int64_t at;
        int bytes;
    };
    static const Step kSteps[] = {
        {0, 128},        // the first burst
        {200000, 48},    // a fifth of a second
        {200000, 0},     // no time, nothing
        {450000, 60},    // a quarter of a second
        {1450000, 128},  // a second's gap would bring 240: one burst, the rest waits on the host
        {60000000, 128}, // a minute's gap likewise
        {60100000, 24},
    };
    for (const Step& s : kSteps) {
        uart->Service(s.at);
        EXPECT_EQ(drain(), s.bytes) << "at " << s.at << " us";
    }
    // 7 data bits, even parity, 2 stop bits: 11 bits a character.
    Write(uart_reg::kLineControl, 0x1E);
    uart->Service(60200000);
    EXPECT_EQ(drain(), 21) << "218 characters a second";
}

// A rest waits on the line's descriptor only while the UART would take a character at once:
// not while the program has not read the last one, nor once a burst used up the line's credit
// (the next character's moment ends the rest then), nor in loopback.
TEST_F(UartFixture, ARestWaitsOnTheLineOnlyWhileTheUartWouldTakeACharacter) {
    line->wakeFd = 42;
    EXPECT_EQ(uart->ReceiveWakeFd(), -1) << "the device opens at the first access";
    Write(uart_reg::kLineControl, 0x83);
    Write(uart_reg::kData, 48); // 2400 bit/s
    Write(uart_reg::kLineControl, 0x03);
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
    EXPECT_EQ(uart->ReceiveWakeFd(), 42) << "open and empty";
    line->Arrive("A");
    uart->Service(0);
    EXPECT_EQ(uart->ReceiveWakeFd(), -1) << "a character waits to be read";
    EXPECT_EQ(Read(uart_reg::kData), 'A');
    EXPECT_EQ(uart->ReceiveWakeFd(), 42) << "read";
    line->Arrive(std::string(200, 'x'));
    for (int i = 0; i < 128; ++i) {
        uart->Service(0);
        Read(uart_reg::kData);
    }
    EXPECT_EQ(uart->ReceiveWakeFd(), -1) << "the burst's credit is spent";
    EXPECT_TRUE(uart->NextReceiveMicros().has_value()) << "its moment ends the rest instead";
    line->incoming.clear();
    uart->Service(1000000);
    Read(uart_reg::kData);
    EXPECT_EQ(uart->ReceiveWakeFd(), 42) << "the line's credit back, everything read";
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts | Mcr::kLoop);
    EXPECT_EQ(uart->ReceiveWakeFd(), -1) << "loopback";
}

// Once a burst has spent the line's credit, a resting machine is woken when the line can
// have brought a whole burst again, or a frame's worth on a slow line: what waits then comes
// in together, up to that much.
TEST_F(UartFixture, AfterABurstTheRestEndsWhenTheLineCanHaveBroughtAnother) {
    struct Case {
        uint16_t divisor;
        int waiting; // after the first burst
        int64_t wakeAt;
        int delivered; // at that moment
    };
    // 10 bits a character: 115,200 bit/s is 86.8 us a character, 2,400 bit/s 4,167 us.
    static const Case kCases[] = {
        {1, 16, 11112, 16},   // the tail of a line: with what else has come by then
        {1, 500, 11112, 128}, // a burst, not more
        {48, 100, 16667, 4},  // slow line: a frame's worth
    };
    for (const Case& c : kCases) {
        auto owned = std::make_unique<ScriptedLine>();
        ScriptedLine& scripted = *owned;
        Uart port("COM1", 0x3F8, 4, std::move(owned));
        port.Write(uart_reg::kLineControl, 0x83);
        port.Write(uart_reg::kData, static_cast<uint8_t>(c.divisor));
        port.Write(uart_reg::kInterruptEnable, 0);
        port.Write(uart_reg::kLineControl, 0x03);
        port.Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
        scripted.Arrive(std::string(static_cast<size_t>(128 + c.waiting), 'x'));
        const auto drain = [&port] {
            int got = 0;
            while ((port.Read(uart_reg::kLineStatus) & Lsr::kDataReady) != 0) {
                port.Read(uart_reg::kData);
                ++got;
            }
            return got;
        };
        port.Service(0);
        const std::string what =
            "divisor " + std::to_string(c.divisor) + ", " + std::to_string(c.waiting) + " waiting";
        EXPECT_EQ(drain(), 128) << what << ": the burst";
        ASSERT_EQ(port.NextReceiveMicros(), std::optional<int64_t>{c.wakeAt}) << what;
        port.Service(c.wakeAt);
        EXPECT_EQ(drain(), c.delivered) << what << ": at the moment";
    }
}

TEST_F(UartFixture, ASenderHeldByRtsDeliversNothingUntilRtsComesOn) {
    line->Arrive("X");
    Write(uart_reg::kModemControl, Mcr::kDtr);
    uart->Service(0);
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, 0);
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
    uart->Service(0);
    EXPECT_EQ(Read(uart_reg::kData), 'X');
}

TEST_F(UartFixture, TheTransmitterIsEmptyWhileTheDeviceTakesBytes) {
    Write(uart_reg::kModemControl, 0x03);
    EXPECT_EQ(Read(uart_reg::kLineStatus) & 0x60, 0x60);
    line->ready = false;
    EXPECT_EQ(Read(uart_reg::kLineStatus) & 0x60, 0x00);
    line->ready = true;
    Write(uart_reg::kData, 'Z');
    EXPECT_EQ(line->sent, "Z");
}

TEST_F(UartFixture, LoopbackReturnsWhatIsSentAndOverrunsWhenNotRead) {
    Write(uart_reg::kModemControl, Mcr::kLoop | Mcr::kRts | Mcr::kOut2);
    Write(uart_reg::kData, 'L');
    EXPECT_EQ(line->sent, "") << "nothing reaches the connector";
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kDataReady, Lsr::kDataReady);
    EXPECT_EQ(Read(uart_reg::kModemStatus) & Msr::kLines, Msr::kCts | Msr::kDcd)
        << "RTS shows as CTS, OUT2 as DCD";
    Write(uart_reg::kData, 'M');
    const uint8_t status = Read(uart_reg::kLineStatus);
    EXPECT_EQ(status & Lsr::kOverrun, Lsr::kOverrun);
    EXPECT_EQ(Read(uart_reg::kLineStatus) & Lsr::kOverrun, 0) << "a line status read clears it";
    EXPECT_EQ(Read(uart_reg::kData), 'M') << "the later byte overwrote the first";
}

TEST_F(UartFixture, ModemStatusReportsChangesOnceAndTheLinesAlways) {
    Write(uart_reg::kModemControl, 0x03);
    line->lines = Msr::kCts | Msr::kDsr | Msr::kDcd;
    Read(uart_reg::kModemStatus);
    struct Step {
        uint8_t lines;
        uint8_t expected;
    };
    static const Step kSteps[] = {
        {Msr::kDsr | Msr::kDcd, Msr::kDsr | Msr::kDcd | Msr::kDeltaCts},
        {Msr::kDsr | Msr::kDcd, Msr::kDsr | Msr::kDcd},
        {Msr::kDsr | Msr::kRi, Msr::kDsr | Msr::kRi | Msr::kDeltaDcd},
        {Msr::kDsr, Msr::kDsr | Msr::kTrailingRi},
        {Msr::kCts, Msr::kCts | Msr::kDeltaCts | Msr::kDeltaDsr},
    };
    for (const Step& s : kSteps) {
        line->lines = s.lines;
        EXPECT_EQ(Hex(Read(uart_reg::kModemStatus)), Hex(s.expected)) << "lines " << Hex(s.lines);
    }
}

TEST_F(UartFixture, InterruptIdentificationByPriority) {
    Write(uart_reg::kModemControl, 0x03);
    Read(uart_reg::kModemStatus);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kNonePending);
    Write(uart_reg::kInterruptEnable, Ier::kAll);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kTransmitterEmpty)
        << "enabling it while empty raises the transmitter interrupt";
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kNonePending) << "identifying it cleared it";
    line->lines = Msr::kDsr;
    uart->Service(0);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kModemStatus);
    line->Arrive("x");
    uart->Service(0);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kReceivedData) << "data before modem status";
    Read(uart_reg::kData);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kModemStatus);
    Read(uart_reg::kModemStatus);
    EXPECT_EQ(Read(uart_reg::kInterruptId), iir::kNonePending);
}

TEST_F(UartFixture, TheInterruptOutputNeedsOut2AndAnEnabledSource) {
    line->Arrive("x");
    Write(uart_reg::kInterruptEnable, Ier::kReceivedData);
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts);
    uart->Service(0);
    EXPECT_FALSE(uart->InterruptRequest()) << "OUT2 off";
    Write(uart_reg::kModemControl, Mcr::kDtr | Mcr::kRts | Mcr::kOut2);
    EXPECT_TRUE(uart->InterruptRequest());
    Write(uart_reg::kInterruptEnable, 0);
    EXPECT_FALSE(uart->InterruptRequest()) << "source disabled";
}

TEST(UartAbsent, ADeviceThatCannotOpenAnswersFFAndKeepsTheReason) {
    auto owned = std::make_unique<ScriptedLine>();
    ScriptedLine* line = owned.get();
    line->openFailure = "/dev/ttyUSB9: no such device";
    Uart uart("COM2", 0x2F8, 3, std::move(owned));
    EXPECT_EQ(uart.deviceFailure(), "") << "not tried before the first access";
    uart.Write(uart_reg::kLineControl, 0x83);
    uart.Write(uart_reg::kData, 48);
    EXPECT_EQ(uart.Read(uart_reg::kData), 0xFF);
    EXPECT_EQ(uart.Read(uart_reg::kLineStatus), 0xFF);
    EXPECT_EQ(line->opens, 1) << "tried once";
    EXPECT_EQ(uart.deviceFailure(), "/dev/ttyUSB9: no such device");
    EXPECT_EQ(uart.device(), nullptr);
    EXPECT_FALSE(uart.InterruptRequest());
}

TEST(Pic8259, MaskEndOfInterruptAndPriority) {
    Pic pic;
    EXPECT_EQ(pic.Read(pic_port::kData), Pic::kBiosMask);
    const uint8_t irq3 = 1u << 3;
    const uint8_t irq4 = 1u << 4;
    EXPECT_EQ(pic.Pending(irq3 | irq4), std::nullopt) << "both masked by the BIOS";
    pic.Write(pic_port::kData, Pic::kBiosMask & ~(irq3 | irq4));
    EXPECT_EQ(pic.Pending(irq4), 4);
    EXPECT_EQ(pic.Pending(irq3 | irq4), 3) << "the lower line first";
    pic.Acknowledge(4);
    EXPECT_EQ(pic.Pending(irq4), std::nullopt) << "in service until its end of interrupt";
    EXPECT_EQ(pic.Pending(irq3), 3) << "a line of higher priority may interrupt it";
    pic.Acknowledge(3);
    pic.Write(pic_port::kCommand, pic_command::kReadIsr);
    EXPECT_EQ(pic.Read(pic_port::kCommand), irq3 | irq4);
    pic.Write(pic_port::kCommand, pic_command::kEndOfInterrupt);
    EXPECT_EQ(pic.inService(), irq4) << "a non-specific EOI ends the highest one";
    pic.Write(pic_port::kCommand, pic_command::kSpecificEoi + 4);
    EXPECT_EQ(pic.inService(), 0);
}

// The I/O space with COM1 plugged, a handler that counts its calls and drains the UART.
struct IoFixture : ::testing::Test {
    IoFixture() : io([this] { return now; }) {
        auto owned = std::make_unique<ScriptedLine>();
        line = owned.get();
        io.AttachComPort(1, std::move(owned));
    }

    static void Handler(void* context) {
        auto& self = *static_cast<IoFixture*>(context);
        ++self.calls;
        self.flagDuringCall = self.io.interruptsEnabled();
        while ((self.io.In(0x3FD) & Lsr::kDataReady) != 0) {
            self.received.push_back(static_cast<char>(self.io.In(0x3F8)));
        }
        if (self.sendEoi) {
            self.io.Out(pic_port::kCommand, pic_command::kEndOfInterrupt);
        }
    }

    // What ComOpen does to get received-data interrupts on COM1.
    void EnableReceiveInterrupts() {
        io.SetVector(0x0C, InterruptHandler{Handler, this});
        io.Out(0x3FC, 0x0B);
        io.Out(pic_port::kData, static_cast<uint8_t>(io.In(pic_port::kData) & ~0x10));
        io.Out(0x3F9, Ier::kReceivedData);
    }

    int64_t now = 0;
    IoPorts io;
    ScriptedLine* line;
    int calls = 0;
    bool flagDuringCall = true;
    bool sendEoi = true;
    std::string received;
};

TEST_F(IoFixture, TheBiosWordsNameThePluggedPortsAndEmptyPortsReadFF) {
    EXPECT_EQ(io.comBase, (std::array<uint16_t, 4>{0x3F8, 0, 0, 0}));
    EXPECT_EQ(io.In(0x2F8), 0xFF);
    EXPECT_EQ(io.In(0x2FD), 0xFF);
    EXPECT_EQ(io.In(0x3FD) & Lsr::kTransmitterEmpty, Lsr::kTransmitterEmpty);
}

TEST_F(IoFixture, TheHandlerRunsAtTheNextServicePointWithInterruptsOff) {
    EnableReceiveInterrupts();
    line->Arrive("hi");
    EXPECT_EQ(calls, 0) << "nothing runs between service points";
    io.Service();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(flagDuringCall);
    EXPECT_TRUE(io.interruptsEnabled()) << "the return restores the flag";
    EXPECT_EQ(received, "hi") << "one interrupt takes every byte waiting";
    io.Service();
    EXPECT_EQ(calls, 1) << "nothing left to serve";
}

TEST_F(IoFixture, NoInterruptWhileDisabledMaskedOrWithoutOut2) {
    EnableReceiveInterrupts();
    line->Arrive("a");
    io.DisableInterrupts();
    io.Service();
    io.In(0x3FD);
    EXPECT_EQ(calls, 0) << "the flag is off: port reads are no way in";
    io.EnableInterrupts();
    EXPECT_EQ(calls, 0) << "enabling alone runs nothing";
    io.Out(pic_port::kData, static_cast<uint8_t>(io.In(pic_port::kData) | 0x10));
    EXPECT_EQ(calls, 1) << "the read of the mask was a service point";
    line->Arrive("b");
    io.Service();
    EXPECT_EQ(calls, 1) << "masked";
    io.Out(0x3FC, 0x03);
    io.Out(pic_port::kData, static_cast<uint8_t>(io.In(pic_port::kData) & ~0x10));
    io.Service();
    EXPECT_EQ(calls, 1) << "OUT2 off";
    io.Out(0x3FC, 0x0B);
    io.Service();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(received, "ab");
}

TEST_F(IoFixture, WithoutEndOfInterruptTheLineStaysInService) {
    EnableReceiveInterrupts();
    sendEoi = false;
    line->Arrive("1");
    io.Service();
    line->Arrive("2");
    io.Service();
    io.Service();
    EXPECT_EQ(calls, 1);
    io.Out(pic_port::kCommand, pic_command::kEndOfInterrupt);
    EXPECT_EQ(calls, 1);
    io.Service();
    EXPECT_EQ(calls, 2) << "the next service point serves it again";
}

TEST_F(IoFixture, AnUnservedLineIsMaskedByTheBios) {
    io.Out(0x3FC, 0x0B);
    io.Out(pic_port::kData, static_cast<uint8_t>(io.In(pic_port::kData) & ~0x10));
    io.Out(0x3F9, Ier::kReceivedData);
    line->Arrive("x");
    io.Service();
    EXPECT_EQ(io.In(pic_port::kData) & 0x10, 0x10);
    EXPECT_EQ(io.pic().inService(), 0);
}

TEST_F(IoFixture, AHostPeerIsGivenItsReplyTimeOnlyOnceTheProgramStopsSending) {
    io.SetReplyBudget(2000000);
    io.Out(0x3FC, 0x0B);
    io.AwaitHostReplies();
    EXPECT_TRUE(line->awaits.empty()) << "nothing sent, nothing awaited";
    now = 1000;
    io.Out(0x3F8, 'A');
    now = 2000;
    io.Out(0x3F8, 'T');
    now = 5000;
    io.AwaitHostReplies();
    EXPECT_TRUE(line->awaits.empty()) << "3 ms after the last byte: still sending";
    now = 7000;
    io.AwaitHostReplies();
    ASSERT_EQ(line->awaits.size(), 1u);
    EXPECT_GT(line->awaits[0], 1900000);
    EXPECT_LE(line->awaits[0], 2000000);
    line->Arrive("OK");
    io.Service();
    now = 20000;
    io.AwaitHostReplies();
    EXPECT_EQ(line->awaits.size(), 1u) << "answered: no more waiting";
    EXPECT_EQ(io.In(0x3F8), 'O');
    EXPECT_EQ(io.In(0x3F8), 'K');
    io.Out(0x3F8, 'B');
    now = 30000;
    io.AwaitHostReplies();
    EXPECT_EQ(line->awaits.size(), 2u) << "the next command gets its own time";
}

TEST_F(IoFixture, DevicesRunOnTheMachinesClock) {
    io.Out(0x3FC, 0x0B);
    line->ArriveAt(5000, "late");
    now = 4999;
    io.Service();
    EXPECT_EQ(io.In(0x3FD) & Lsr::kDataReady, 0);
    now = 5000;
    EXPECT_EQ(io.In(0x3FD) & Lsr::kDataReady, Lsr::kDataReady);
}

} // namespace
} // namespace qb
