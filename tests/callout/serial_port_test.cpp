// Tests of the dialer's serial port module on the headless machine's UARTs, with scripted
// lines plugged into the COM ports: opening (settings, divisors, buffer sizes, every failure
// code and what a failure leaves), the interrupt line clash, COM1 at 2F8h, closing and what it
// puts back, reading within bounds, lines with a late LF and a time-out, sending with a
// time-out that resumes, and flow control both ways at the high- and low-water marks.
#include "com/pic.h"
#include "com/uart.h"
#include "headless_machine.h"
#include "platform/com/scripted_line.h"
#include "serial_port.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>

namespace qb {
namespace {

using testing::ScriptedLine;

// The clock value each machine here starts from, fixed so that no run depends on the host's date.
constexpr LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};
// One tick of the PC timer in microseconds: 65,536 counts at 1,193,182 Hz last 54.925 ms. It turns
// differences of Now() into ticks and tick counts into arrival times.
constexpr int64_t kTickMicros = 54925;

// Takes an int so that register bytes print as numbers; a uint8_t sent straight to a stream would
// print as a character. A mismatch then reads as 1Ah rather than a decimal.
std::string Hex(int value) {
    std::ostringstream s;
    s << std::hex << std::uppercase << value << "h";
    return s.str();
}

// A headless PC with scripted lines in the COM ports that `plugged` names (bit k-1 for COMk).
struct Bench {
    // The default 0b0011 plugs lines into COM1 and COM2. Each test builds its own bench, so a test
    // starts with closed slots and untouched UARTs.
    explicit Bench(unsigned plugged = 0b0011) : pc(kStart), m(pc) {
        for (int port = 1; port <= 4; ++port) {
            if ((plugged & (1u << (port - 1))) != 0) {
                auto owned = std::make_unique<ScriptedLine>();
                // The raw pointer has to be taken before the move, because the machine owns the
                // line from then on. It stays usable as long as `pc` lives.
                lines[static_cast<size_t>(port - 1)] = owned.get();
                pc.io().AttachComPort(port, std::move(owned));
            }
        }
    }
    // Valid for a plugged port only: an unplugged port's entry is null and would be dereferenced
    // here.
    ScriptedLine& line(int port) { return *lines[static_cast<size_t>(port - 1)]; }
    Uart& uart(int port) { return *pc.io().comPort(port); }
    // Lets `ticks` ticks of machine time pass, the way a program's pause does.
    void Pass(int16_t ticks) { PauseTicks(pc, ticks); }
    int64_t Now() { return pc.nowMicros(); }

    // Declared before the module on purpose. Members are destroyed in reverse order, so the
    // module, which closes its ports at its end, still finds the machine alive.
    HeadlessMachine pc;
    SerialModule m;
    std::array<ScriptedLine*, 4> lines{};
};

TEST(SerialOpen, SettingsTextsAndTheirResults) {
    // Failure rows give only the settings, the ports and the code. The remaining fields stay at
    // their defaults, which the loop does not look at for a failure.
    struct Case {
        const char* settings;
        unsigned plugged = 0b0011;
        int16_t code;
        uint16_t divisor = 0;
        uint8_t lineControl = 0;
        int32_t bufferSize = 0;
        int32_t highWater = 0;
        Handshake handshake = Handshake::None;
    };
    // The divisor is 115,200 over the speed: 2400 gives 48, 9600 gives 12, 19200 gives 6. Line
    // control is built from bits: E,7,1 is 02h for 7 data bits, 08h for parity and 10h for even,
    // together 1Ah; O,8,2 is 03h, 04h for two stop bits and 08h, together 0Fh. The high-water mark
    // is the buffer size less 64, as in 1024 - 64 = 960. A request as small as RB10 ends up as a
    // 128-byte buffer.
    static const Case kCases[] = {
        {.settings = "COM1:2400,N,8,1,128,NON",
         .code = kComOk,
         .divisor = 48,
         .lineControl = 0x03,
         .bufferSize = 128,
         .highWater = 64},
        {.settings = "COM2:9600,E,7,1,RB1024,XON",
         .code = kComOk,
         .divisor = 12,
         .lineControl = 0x1A,
         .bufferSize = 1024,
         .highWater = 960,
         .handshake = Handshake::Software},
        {.settings = "COM1:19200,O,8,2,RB512,CTS",
         .code = kComOk,
         .divisor = 6,
         .lineControl = 0x0F,
         .bufferSize = 512,
         .highWater = 448,
         .handshake = Handshake::Hardware},
        {.settings = "COM1:2400,N,8,1,RB10",
         .code = kComOk,
         .divisor = 48,
         .lineControl = 0x03,
         .bufferSize = 128,
         .highWater = 64},
        {.settings = "COM1:2400,N,8", .code = kComBadArgument},
        {.settings = "COM5:2400,N,8,1", .code = kComBadArgument},
        {.settings = "COM1:2400,M,8,1", .code = kComBadArgument},
        {.settings = "", .code = kComBadArgument},
        {.settings = "COM1:2400,N,9,1", .code = kComBadArgument},
        {.settings = "COM1:2400,N,8,3", .code = kComBadArgument},
        {.settings = "COM1:0,N,8,1", .code = kComBadArgument},
        {.settings = "COM1:abc,N,8,1", .code = kComBadArgument},
        {.settings = "COM1:115201,N,8,1", .code = kComBadArgument},
        {.settings = "COM1:2400,N,8,1,RB", .code = kComBadArgument},
        {.settings = "COM1:2400,N,8,1,RB70000", .code = kComNoMemory},
        // COM1 without a BIOS address; COM3 and COM4 are looked for where they usually are,
        // and nothing answers there.
        {.settings = "COM1:2400,N,8,1", .plugged = 0b0010, .code = kComBadArgument},
        {.settings = "COM3:2400,N,8,1", .code = kComNoUart},
        {.settings = "COM4:2400,N,8,1", .code = kComNoUart},
        {.settings = "COM3:2400,N,8,1",
         .plugged = 0b0100,
         .code = kComOk,
         .divisor = 48,
         .lineControl = 0x03,
         .bufferSize = 128,
         .highWater = 64},
    };
    for (const Case& c : kCases) {
        // A new bench for each row, because a slot keeps its buffer size and handshake after
        // closing, and an earlier row's RB1024 or XON would otherwise show in a later one.
        Bench b(c.plugged);
        ComOpen(b.m, c.settings);
        // Read before anything else is called: ComResult reports on the latest operation, and the
        // ComWaiting calls below replace the code that ComOpen left.
        EXPECT_EQ(ComResult(b.m), c.code) << c.settings;
        // Slot 1, at index 0, is the current slot until ComSelect changes it.
        const ComSlot& slot = b.m.slots[0];
        if (c.code != kComOk) {
            EXPECT_EQ(slot.open, 0) << c.settings << ": left closed";
            EXPECT_EQ(b.m.claimedIrq[0], 0) << c.settings << ": nothing claimed";
            EXPECT_TRUE(slot.buffer.empty()) << c.settings;
            // Called only for the result it sets: on a slot that is not open that is kComNotOpen,
            // which shows through the interface that the failed open left nothing usable.
            ComWaiting(b.m);
            EXPECT_EQ(ComResult(b.m), kComNotOpen) << c.settings;
            continue;
        }
        // Taken from the slot so that the COM3 row checks the third UART and line rather than
        // COM1's.
        const int port = slot.port;
        // Flags in the slot are -1 for true and 0 for false, so a comparison with 1 would fail.
        EXPECT_EQ(slot.open, -1) << c.settings;
        EXPECT_EQ(b.uart(port).divisor(), c.divisor) << c.settings;
        EXPECT_EQ(Hex(b.uart(port).lcr().bits), Hex(c.lineControl)) << c.settings;
        EXPECT_EQ(b.line(port).divisor, c.divisor) << c.settings << ": the device got it";
        // 0Bh is DTR (01h), RTS (02h) and OUT2 (08h). On a PC, OUT2 connects the UART's interrupt
        // output to the interrupt controller; without it no receive interrupt would get through.
        EXPECT_EQ(Hex(b.uart(port).mcr().bits), Hex(0x0B)) << c.settings;
        EXPECT_TRUE(b.line(port).dtr && b.line(port).rts) << c.settings;
        EXPECT_EQ(slot.bufferSize, c.bufferSize) << c.settings;
        EXPECT_EQ(static_cast<int32_t>(slot.buffer.size()), c.bufferSize) << c.settings;
        EXPECT_EQ(slot.highWater, c.highWater) << c.settings;
        EXPECT_EQ(slot.lowWater, 32) << c.settings;
        EXPECT_EQ(slot.handshake, c.handshake) << c.settings;
        EXPECT_EQ(ComWaiting(b.m), 0) << c.settings;
        EXPECT_EQ(ComResult(b.m), kComOk) << c.settings;
    }
}

TEST(SerialOpen, NoRoomForTheBufferIsCode7) {
    Bench b;
    // Less than the 128-byte buffer a new slot asks for, so the settings are good and the
    // allocation alone fails.
    b.pc.freeFarMemory = 100;
    ComOpen(b.m, "COM1:2400,N,8,1");
    EXPECT_EQ(ComResult(b.m), kComNoMemory);
    // A claim left behind by the failed open would make a later open on the same interrupt line
    // look like a clash.
    EXPECT_EQ(b.m.claimedIrq[0], 0);
}

TEST(SerialOpen, WithoutAnRbFieldTheSlotKeepsItsSizeAndTheHandshakeWordItsWord) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1,RB600,XON");
    // Closing releases the port but leaves the slot's size and handshake in place, and the next
    // open builds on them.
    ComClose(b.m);
    ComOpen(b.m, "COM1:2400,N,8,1");
    EXPECT_EQ(b.m.slots[0].bufferSize, 600);
    EXPECT_EQ(b.m.slots[0].handshake, Handshake::Software);
    ComClose(b.m);
    // NON has to be given to get rid of an earlier XON; leaving the word out keeps software
    // handshake on.
    ComOpen(b.m, "COM1:2400,N,8,1,NON");
    EXPECT_EQ(b.m.slots[0].handshake, Handshake::None);
}

TEST(SerialOpen, AnOpenSlotIsNotOpenedAgain) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1");
    // With no ComSelect in between, this goes to slot 1 again although it names another port. The
    // refusal uses kComNotOpen, the same code as an operation on a closed slot.
    ComOpen(b.m, "COM2:9600,N,8,1");
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
    EXPECT_EQ(b.m.slots[0].port, 1) << "the open slot is not touched";
    EXPECT_EQ(b.uart(1).divisor(), 48);
}

TEST(SerialOpen, TwoSlotsOnOneInterruptLineClash) {
    Bench b(0b0101); // COM1 and COM3, both on IRQ 4
    // Slot 2 goes first, so the later open from slot 1 shows that the check looks at the other
    // slot's claim and not just at lower-numbered ones.
    ComSelect(b.m, 2);
    ComOpen(b.m, "COM3:2400,N,8,1");
    ASSERT_EQ(ComResult(b.m), kComOk);
    ComSelect(b.m, 1);
    ComOpen(b.m, "COM1:2400,N,8,1");
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
    EXPECT_EQ(b.m.slots[0].open, 0);
    EXPECT_EQ(b.m.claimedIrq[0], 0) << "slot 1 claims nothing";
    // claimedIrq is indexed by slot number less one and holds the IRQ number, 0 meaning none. The
    // holder's claim must survive the refusal, since its port is still open.
    EXPECT_EQ(b.m.claimedIrq[1], 4) << "slot 2 keeps its line";
    EXPECT_EQ(b.line(1).opens, 0) << "COM1's UART was never touched";
}

TEST(SerialOpen, Com1At2F8hUsesIrq3) {
    Bench b(0b0010); // the UART at 2F8h
    // Puts COM1's entry in the address table on the UART that is plugged in as COM2. The interrupt
    // line must follow from the address, not from the COM number.
    b.pc.io().comBase[0] = 0x2F8;
    const InterruptHandler before0B = b.pc.io().Vector(0x0B);
    ComOpen(b.m, "COM1:2400,N,8,1");
    ASSERT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(b.m.claimedIrq[0], 3);
    // Hardware interrupts 0 to 7 use vectors 08h to 0Fh, so IRQ 3 is 08h + 3 = 0Bh and IRQ 4 is
    // 0Ch.
    EXPECT_EQ(b.m.slots[0].vector, 0x0B);
    EXPECT_NE(b.pc.io().Vector(0x0B), before0B) << "the handler sits on vector 0Bh";
    EXPECT_EQ(b.pc.io().Vector(0x0C), InterruptHandler{});
    // In the controller's mask a set bit blocks its line. 18h picks bits 3 and 4, so 10h means
    // that bit 3 is clear and bit 4 is set.
    EXPECT_EQ(b.pc.io().pic().mask() & 0x18, 0x10) << "IRQ 3 unmasked, IRQ 4 still masked";
}

TEST(SerialClose, PutsTheUartTheMaskAndTheVectorBack) {
    Bench b;
    Uart& uart = b.uart(1);
    // Register values a previous program left.
    b.pc.io().Out(0x3FB, 0x1A);
    // Modem control with DTR alone. It differs from the 0Bh that opening sets, so a close that put
    // nothing back would show.
    b.pc.io().Out(0x3FC, 0x01);
    // 3F9h is the interrupt enable register only while bit 7 of line control is clear, as it is in
    // the 1Ah written above; with the bit set, this write would go to the divisor's high byte.
    b.pc.io().Out(0x3F9, 0x00);
    // A recognisable handler that is not empty, so that putting the old vector back can be told
    // from merely clearing it.
    const InterruptHandler previous{[](void*) {}, nullptr};
    b.pc.io().SetVector(0x0C, previous);
    // Taken after the vector is set and before the open, so it is the state that closing must
    // return to.
    const uint8_t maskBefore = b.pc.io().pic().mask();

    ComOpen(b.m, "COM1:2400,N,8,1");
    ASSERT_EQ(ComResult(b.m), kComOk);
    // Bit 4 is IRQ 4. Checked while the port is open, because the comparison after the close would
    // also pass if the line had never been unmasked.
    EXPECT_EQ(b.pc.io().pic().mask() & 0x10, 0);
    ComClose(b.m);
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(Hex(uart.lcr().bits), Hex(0x1A));
    EXPECT_EQ(Hex(uart.mcr().bits), Hex(0x01));
    // Reaches interrupt enable again only because the restored line control has bit 7 clear.
    EXPECT_EQ(b.pc.io().In(0x3F9), 0x00);
    EXPECT_EQ(b.pc.io().pic().mask(), maskBefore);
    EXPECT_EQ(b.pc.io().Vector(0x0C), previous);
    EXPECT_FALSE(b.line(1).rts) << "RTS back off: the saved modem control had DTR alone";
    EXPECT_EQ(b.m.claimedIrq[0], 0);
    // The successful close left kComOk, so another operation is needed to show that the slot
    // really is closed.
    ComWaiting(b.m);
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
}

TEST(SerialClose, AnUnmaskedLineStaysUnmaskedAndClosedSlotsAreNoError) {
    Bench b;
    ComClose(b.m);
    EXPECT_EQ(ComResult(b.m), kComOk) << "never opened";
    // Clears bit 4 in advance, as if another program already used IRQ 4. Closing must restore the
    // bit it found; masking the line regardless would cut that program off.
    b.pc.io().Out(pic_port::kData, Pic::kBiosMask & ~0x10);
    ComOpen(b.m, "COM1:2400,N,8,1");
    ComClose(b.m);
    EXPECT_EQ(b.pc.io().pic().mask() & 0x10, 0);
    // The second close must neither report an error nor restore the saved state again over what is
    // there now.
    ComClose(b.m);
    EXPECT_EQ(ComResult(b.m), kComOk) << "closed twice";
}

// Built without Bench, since the module has to end while the machine lives on to be examined.
TEST(SerialClose, TheModuleClosesEverythingAtTheEnd) {
    HeadlessMachine pc(kStart);
    auto owned = std::make_unique<ScriptedLine>();
    ScriptedLine* line = owned.get();
    pc.io().AttachComPort(1, std::move(owned));
    {
        // The inner scope ends the module without a ComClose, so its destructor has to do the
        // closing.
        SerialModule m(pc);
        ComOpen(m, "COM1:2400,N,8,1");
        ASSERT_TRUE(line->dtr);
    }
    // The pointer is still good here: the machine owns the line, not the module that has just
    // gone.
    EXPECT_FALSE(line->dtr);
    EXPECT_EQ(pc.io().Vector(0x0C), InterruptHandler{});
    EXPECT_EQ(pc.io().pic().mask(), Pic::kBiosMask);
}

TEST(SerialSelect, SlotNumbers) {
    Bench b;
    struct Case {
        int16_t slot;
        int16_t code;
        int16_t current;
    };
    // The rows run in order on one module, so `current` carries over: 0 and 3 are refused and
    // leave slot 2 selected, then -1 leaves slot 1 selected. Only 1 and 2 are slot numbers.
    static const Case kCases[] = {{2, kComOk, 2},
                                  {0, kComBadArgument, 2},
                                  {3, kComBadArgument, 2},
                                  {1, kComOk, 1},
                                  {-1, kComBadArgument, 1}};
    for (const Case& c : kCases) {
        ComSelect(b.m, c.slot);
        EXPECT_EQ(ComResult(b.m), c.code) << c.slot;
        EXPECT_EQ(b.m.currentSlot, c.current) << c.slot;
    }
    // One entry for each COM port, with 0 for the two that have nothing plugged in.
    EXPECT_EQ(ComPorts(b.m), (std::array<uint16_t, 4>{0x3F8, 0x2F8, 0, 0}));
}

// An open COM1 at 115,200 bit/s without handshake: a tick brings over 600 bytes.
struct OpenPort : ::testing::Test {
    OpenPort() {
        // RB256 fixes the ring's size, on which the wrap and overflow counts below depend.
        ComOpen(b.m, "COM1:115200,N,8,1,RB256");
        EXPECT_EQ(ComResult(b.m), kComOk);
    }
    // Bytes that reach the port now; they are in the buffer once a service point has passed.
    void Receive(const std::string& bytes) {
        b.line(1).Arrive(bytes);
        // At 10 bits a byte the line carries 11,520 bytes a second, about 632 in a tick, so one
        // tick is enough for the 270 bytes of the largest call.
        b.Pass(1);
    }
    Bench b;
};

TEST_F(OpenPort, ReadsTakeWhatIsThereWithinTheirBounds) {
    Receive("hello");
    EXPECT_EQ(ComWaiting(b.m), 5);
    struct Step {
        int32_t n;
        const char* text;
        int16_t code;
        int32_t left;
    };
    // The steps work on the same five bytes in turn: 3 leaves 2, then a request for 10 takes just
    // those 2 and still counts as success. Only a positive request on an empty buffer gives
    // kComNothingToRead; zero and negative counts take nothing and are no error.
    static const Step kSteps[] = {
        {0, "", kComOk, 5},    {-3, "", kComOk, 5},           {3, "hel", kComOk, 2},
        {10, "lo", kComOk, 0}, {4, "", kComNothingToRead, 0},
    };
    for (const Step& s : kSteps) {
        EXPECT_EQ(ComRead(b.m, s.n), s.text) << "n " << s.n;
        // Must come before ComWaiting, which sets a result of its own.
        EXPECT_EQ(ComResult(b.m), s.code) << "n " << s.n;
        EXPECT_EQ(ComWaiting(b.m), s.left) << "n " << s.n;
    }
    ComClose(b.m);
    EXPECT_EQ(ComRead(b.m, 4), "");
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
}

TEST_F(OpenPort, TheRingWrapsAndAFullBufferDropsTheRest) {
    Receive(std::string(200, 'a'));
    // Emptying the buffer leaves the ring's positions at 200 of 256, so the next bytes have to run
    // past the end and go on at the start.
    EXPECT_EQ(ComRead(b.m, 200), std::string(200, 'a'));
    // 270 bytes for 256 places: the 250 b's and 6 c's fit, and the other 14 c's are dropped. Bytes
    // already stored are not overwritten.
    Receive(std::string(250, 'b') + std::string(20, 'c'));
    EXPECT_EQ(ComWaiting(b.m), 256);
    EXPECT_EQ(ComRead(b.m, 300), std::string(250, 'b') + std::string(6, 'c'));
    EXPECT_EQ(b.line(1).incoming.size(), 0u) << "the UART took every byte; the ring lost 14";
}

TEST_F(OpenPort, FlushDiscardsWhatIsUnread) {
    Receive("stale");
    ComFlush(b.m);
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(ComWaiting(b.m), 0);
    Receive("new");
    // Asking for more than the three new bytes shows that nothing of the flushed text comes back.
    EXPECT_EQ(ComRead(b.m, 10), "new");
}

TEST_F(OpenPort, LinesEndAtCrWithALfThatFollowsInTime) {
    struct Case {
        const char* what;
        std::string first;  // arrives at once
        int64_t laterTicks; // when `second` arrives after the first part, 0 for never
        std::string second;
        std::vector<std::string> lines; // read one after another, time-out 1
        std::vector<int16_t> codes;
    };
    // In the echo row the first CR ends "ATH". The byte after it is another CR, not an LF, so it
    // stays and ends an empty line, taking the LF with it; "OK" is the third line. The two late
    // rows place the limit for an LF between 8 and 11 ticks after its CR: at 8 it is swallowed, at
    // 11 it is the first character of the next line.
    const Case kCases[] = {
        {"CR LF", "OK\r\n", 0, "", {"OK"}, {kComOk}},
        {"CR alone", "OK\r", 0, "", {"OK"}, {kComOk}},
        {"echo, then OK", "ATH\r\r\nOK\r\n", 0, "", {"ATH", "", "OK"}, {kComOk, kComOk, kComOk}},
        {"LF 8 ticks late is still the line's",
         "AB\r",
         8,
         "\nCD\r",
         {"AB", "CD"},
         {kComOk, kComOk}},
        {"LF 11 ticks late starts the next line",
         "AB\r",
         11,
         "\nCD\r",
         {"AB", "\nCD"},
         {kComOk, kComOk}},
        {"no CR within the time-out", "part", 0, "", {"part"}, {kComTimeOut}},
        {"nothing at all", "", 0, "", {""}, {kComTimeOut}},
    };
    for (const Case& c : kCases) {
        // Used in place of the fixture's port, so that bytes or a late arrival from one row cannot
        // reach the next.
        Bench fresh;
        ComOpen(fresh.m, "COM1:2400,N,8,1");
        fresh.line(1).Arrive(c.first);
        if (c.laterTicks != 0) {
            // Counted from the machine's present time, before the first read starts, so the delay
            // includes the time the first part takes to come in.
            fresh.line(1).ArriveAt(fresh.Now() + c.laterTicks * kTickMicros, c.second);
        }
        for (size_t k = 0; k < c.lines.size(); ++k) {
            // Filled beforehand to show that a time-out also stores its outcome: the part received
            // so far, or an empty string if nothing came.
            std::string line = "untouched";
            ComReadLine(fresh.m, line, 1);
            EXPECT_EQ(line, c.lines[k]) << c.what << ", line " << k + 1;
            EXPECT_EQ(ComResult(fresh.m), c.codes[k]) << c.what << ", line " << k + 1;
        }
    }
}

TEST(SerialLines, ALineStopsAt256BytesAndTheTimeOutCountsIn16Ticks) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1,RB1024");
    // 300 characters and a CR need two reads: 256 without reaching the CR, then the remaining 44,
    // ended by it.
    b.line(1).Arrive(std::string(300, 'x') + "\r");
    std::string line;
    ComReadLine(b.m, line, 1);
    EXPECT_EQ(line, std::string(256, 'x'));
    ComReadLine(b.m, line, 1);
    EXPECT_EQ(line, std::string(44, 'x'));

    const int64_t start = b.Now();
    // Time-out 2 means 2 x 16 = 32 ticks. The upper bound leaves about two ticks for the wait to
    // begin and end between ticks.
    ComReadLine(b.m, line, 2);
    EXPECT_EQ(ComResult(b.m), kComTimeOut);
    const double waited = static_cast<double>(b.Now() - start) / kTickMicros;
    EXPECT_GE(waited, 32.0);
    EXPECT_LE(waited, 34.1);

    ComClose(b.m);
    line = "kept";
    // Unlike a time-out, a closed port leaves the caller's string alone, so callers must look at
    // ComResult before using it.
    ComReadLine(b.m, line, 1);
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
    EXPECT_EQ(line, "kept");
}

TEST_F(OpenPort, SendingWaitsForTheTransmitterAndResumesAfterATimeOut) {
    ComSend(b.m, "ATH\r");
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(b.line(1).sent, "ATH\r");

    b.line(1).sent.clear();
    ComSend(b.m, "AB");
    b.line(1).ready = false;
    const int64_t start = b.Now();
    // Nothing of this text gets out, so the resume position stays at 1. Positions count from 1,
    // and 1 means the whole text is still to be sent.
    ComSend(b.m, "CDEF");
    EXPECT_EQ(ComResult(b.m), kComTimeOut);
    const double waited = static_cast<double>(b.Now() - start) / kTickMicros;
    EXPECT_GE(waited, 90.0) << "the transmit time-out is 90 ticks";
    EXPECT_LE(waited, 92.0);
    EXPECT_EQ(b.m.resumePosition, 1) << "stopped at its first character";
    b.line(1).ready = true;
    // To finish after a time-out, the caller sends the same text again; the module skips what has
    // already gone out.
    ComSend(b.m, "CDEF");
    EXPECT_EQ(b.line(1).sent, "ABCDEF");

    // A time-out in the middle: the next send goes on from that character when its text is
    // long enough, and starts afresh when it is shorter.
    ScriptedLine& line = b.line(1);
    line.sent.clear();
    // stopAfter is compared with everything in `sent`, which is why that is cleared first: 2 lets
    // "12" through, and 6 further down lets just one more character follow "12345".
    line.stopAfter = 2;
    ComSend(b.m, "12345");
    EXPECT_EQ(ComResult(b.m), kComTimeOut);
    EXPECT_EQ(line.sent, "12");
    EXPECT_EQ(b.m.resumePosition, 3);
    line.stopAfter.reset();
    // Position 3 is within the five characters, so only "345" goes out. Sending from the start
    // would have left "1212345".
    ComSend(b.m, "12345");
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(line.sent, "12345") << "resumed at the third character";
    EXPECT_EQ(b.m.resumePosition, 1);
    line.stopAfter = 6;
    ComSend(b.m, "abc");
    EXPECT_EQ(line.sent, "12345a");
    EXPECT_EQ(b.m.resumePosition, 2);
    line.stopAfter.reset();
    // One character against a resume position of 2: there is nothing to resume, so the text is
    // sent whole.
    ComSend(b.m, "z");
    EXPECT_EQ(line.sent, "12345az") << "shorter than the resume position: from its start";

    ComClose(b.m);
    ComSend(b.m, "x");
    EXPECT_EQ(ComResult(b.m), kComNotOpen);
}

TEST(SerialFlowControl, SoftwareHandshakeBothWays) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1,RB128,XON");
    ScriptedLine& line = b.line(1);
    // Receiving: past the high-water mark (128 - 64) the sender gets XOFF ...
    line.Arrive(std::string(64, 'a'));
    b.Pass(1);
    EXPECT_EQ(line.sent, "") << "at the mark, not past it";
    line.Arrive("b");
    b.Pass(1);
    // 13h is XOFF and 11h is XON. The 65th byte is the first past the mark of 64, and it alone
    // triggers the XOFF.
    EXPECT_EQ(line.sent, "\x13");
    EXPECT_EQ(b.m.slots[0].receiveStopped, -1);
    // ... and XON once reads bring the count down to the low-water mark, 32.
    ComRead(b.m, 32);
    EXPECT_EQ(line.sent, "\x13") << "33 left";
    // 65 bytes less 32 leaves 33, and this one brings the count to 32. The gap between the marks
    // keeps the port from switching the sender on and off with every byte.
    ComRead(b.m, 1);
    EXPECT_EQ(line.sent, "\x13\x11");
    EXPECT_EQ(b.m.slots[0].receiveStopped, 0);

    // Sending: an XOFF from the other side holds the next character until its XON; neither is
    // stored.
    ComFlush(b.m);
    // Handshake characters go out on the same line as data, so the earlier XOFF and XON must be
    // cleared before `sent` is compared with "go".
    line.sent.clear();
    line.Arrive("\x13");
    b.Pass(1);
    EXPECT_EQ(b.m.slots[0].transmitPaused, -1);
    // 20 ticks is well within the 90-tick transmit time-out, so the send has to wait and then
    // succeed.
    line.ArriveAt(b.Now() + 20 * kTickMicros, "\x11");
    ComSend(b.m, "go");
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(line.sent, "go");
    EXPECT_GE(b.Now(), line.now) << "it waited for the XON";
    EXPECT_EQ(ComWaiting(b.m), 0);
    // An XON while not paused is data; any other byte also ends a pause.
    line.Arrive("\x11");
    b.Pass(1);
    EXPECT_EQ(ComRead(b.m, 5), "\x11");
    line.Arrive("\x13z");
    b.Pass(1);
    EXPECT_EQ(b.m.slots[0].transmitPaused, 0);
    // The byte that ended the pause is kept as data, while the XOFF before it is not.
    EXPECT_EQ(ComRead(b.m, 5), "z");
    // Paused for good: the send times out.
    line.Arrive("\x13");
    b.Pass(1);
    ComSend(b.m, "x");
    EXPECT_EQ(ComResult(b.m), kComTimeOut);
}

// A sender that ignores XOFF: every byte past the mark is answered with XOFF, those that
// find the buffer full too, and those are lost.
TEST(SerialFlowControl, ASenderThatGoesOnFillsTheBufferAndHearsXoffForEachByte) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1,RB128,XON");
    ScriptedLine& line = b.line(1);
    // 64 bytes up to the mark, 64 more that fill the buffer, and 4 for which there is no room.
    line.Arrive(std::string(64, 'a') + std::string(64, 'b') + "lost");
    b.Pass(60); // 132 bytes at 2400 bit/s: 0.55 s
    EXPECT_TRUE(line.incoming.empty());
    // The first 64 bytes draw no XOFF. The 64 b's and the 4 lost bytes draw one each, 68 in all.
    EXPECT_EQ(line.sent, std::string(64 + 4, '\x13'));
    EXPECT_EQ(ComWaiting(b.m), 128);
    const std::string kept = ComRead(b.m, 128);
    EXPECT_EQ(kept, std::string(64, 'a') + std::string(64, 'b'));
}

TEST(SerialFlowControl, HardwareHandshakeBothWays) {
    Bench b;
    // RTS selects the hardware handshake here, as CTS does in the settings table. The high-water
    // mark is 256 - 64 = 192.
    ComOpen(b.m, "COM1:115200,N,8,1,RB256,RTS");
    ScriptedLine& line = b.line(1);
    // Receiving: past 192 bytes RTS goes off, and the sender (which honours it) holds the rest.
    // The byte already in the UART's receive buffer when RTS went off still comes in.
    line.Arrive(std::string(300, 'r'));
    // A tick at this speed could carry all 300 bytes, so what is still waiting afterwards was held
    // by RTS and not by lack of time.
    b.Pass(1);
    EXPECT_FALSE(line.rts);
    // The 193rd byte passes the mark and turns RTS off; the one already in the UART makes 194, and
    // 300 - 194 = 106 stay with the sender.
    EXPECT_EQ(ComWaiting(b.m), 194);
    EXPECT_EQ(line.incoming.size(), 106u) << "nothing lost: the rest waits with the sender";
    // 194 - 161 = 33, one above the low-water mark, so RTS must still be off.
    ComRead(b.m, 161);
    EXPECT_FALSE(line.rts) << "33 left";
    ComRead(b.m, 1);
    EXPECT_TRUE(line.rts) << "down to 32: RTS back on";
    b.Pass(1);
    EXPECT_EQ(ComWaiting(b.m), 32 + 106);
    std::string all = ComRead(b.m, 500);
    EXPECT_EQ(all, std::string(138, 'r'));

    // Sending waits for CTS.
    line.lines = Msr::kDsr | Msr::kDcd;
    ComSend(b.m, "x");
    EXPECT_EQ(ComResult(b.m), kComTimeOut);
    EXPECT_EQ(line.sent, "");
    line.lines = Msr::kCts | Msr::kDsr | Msr::kDcd;
    // The timed-out send stopped at its first character, so this one sends the text from its
    // start, and "x" goes out once.
    ComSend(b.m, "x");
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(line.sent, "x");
}

TEST(SerialFlowControl, WithoutHandshakeNothingIsSentAndCtsIsIgnored) {
    Bench b;
    ComOpen(b.m, "COM1:2400,N,8,1,RB128,NON");
    ScriptedLine& line = b.line(1);
    // Twice the mark of 64 and exactly the buffer's size, an amount that would draw an XOFF or
    // drop RTS under either handshake.
    line.Arrive(std::string(128, 'n'));
    b.Pass(1);
    EXPECT_EQ(line.sent, "");
    EXPECT_TRUE(line.rts);
    // Turns off every modem status signal, CTS included, which would hold this send under the
    // hardware handshake.
    line.lines = 0;
    ComSend(b.m, "y");
    EXPECT_EQ(ComResult(b.m), kComOk);
    EXPECT_EQ(line.sent, "y");
}

} // namespace
} // namespace qb
