// The dialer's serial port module: two port slots, each an interrupt-driven receiver that fills
// a ring buffer, a polled transmitter with flow control and a time-out, opened with a settings
// text such as COM1:2400,N,8,1. It programs the PC's UARTs, the 8259's mask and the interrupt
// vectors directly, through the machine's ports, and takes the port addresses from the BIOS
// data area. Every operation leaves a result code (ComResult); none of them stops the program.
//
// Two flows share a slot: the receive interrupt, which alone advances the write position and
// adds to the count, and the foreground, which alone advances the read position and takes from
// the count with interrupts disabled around the subtraction. The machine runs the interrupt
// only at its service points (port access, tick reads, input reads, pauses), so the sections
// marked "interrupts disabled" below hold twice over.
//
// The module is program-wide state: one SerialModule belongs to the program and lives for its
// whole run. Once a slot has been opened, every slot still open is closed when the module goes
// (ComCloseAll), so the machine's vectors and UART settings never outlive the program.
#pragma once

#include "com/io_ports.h"
#include "com_settings.h"
#include "machine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// Result codes.
inline constexpr int16_t kComOk = 0;
inline constexpr int16_t kComBadArgument = 5; // settings, port, slot number
inline constexpr int16_t kComNoMemory = 7;    // no room for the receive buffer
inline constexpr int16_t kComTimeOut = 24;    // a character not taken, or no line in time
inline constexpr int16_t kComNotOpen = 52;    // also: already open, interrupt line held
inline constexpr int16_t kComNoUart = 54;     // the divisor did not read back
inline constexpr int16_t kComNothingToRead = 62;

// Flow-control bytes.
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

// The smallest receive buffer, and the distance of the high-water mark below its end.
inline constexpr int32_t kMinReceiveBuffer = 128;
inline constexpr int32_t kHighWaterGap = 64;
inline constexpr int32_t kLowWater = 32;
// The largest receive buffer: one DOS memory segment.
inline constexpr int32_t kMaxReceiveBuffer = 65535;

struct SerialModule;

// One port slot.
struct ComSlot {
    SerialModule* module = nullptr; // for the interrupt handler, which gets the slot alone
    int16_t open = 0;               // -1 open, 0 closed
    std::vector<uint8_t> buffer;    // the ring, allocated at open
    int16_t port = 0;               // 1-4
    uint8_t vector = 0;             // 0Bh (IRQ 3) or 0Ch (IRQ 4)
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    int32_t count = 0;
    int32_t bufferSize = 0;
    Handshake handshake = Handshake::None;
    int16_t receiveStopped = 0; // -1 after the module asked the sender to pause
    int16_t transmitPaused = 0; // -1 after an XOFF came in (software handshake)
    // Register addresses.
    uint16_t data = 0;
    uint16_t interruptEnable = 0;
    uint16_t lineControl = 0;
    uint16_t modemControl = 0;
    uint16_t lineStatus = 0;
    uint16_t modemStatus = 0;
    int32_t highWater = 0;
    int32_t lowWater = kLowWater;
    InterruptHandler previousVector;
    uint8_t picMaskBitBefore = 0; // the slot's bit of the 8259 mask at open
    uint8_t savedInterruptEnable = 0;
    uint8_t savedLineControl = 0;
    uint8_t savedModemControl = 0;
};

struct SerialModule {
    static constexpr int16_t kSlotCount = 2;

    explicit SerialModule(Machine& machine);
    ~SerialModule();
    SerialModule(const SerialModule&) = delete;
    SerialModule& operator=(const SerialModule&) = delete;

    Machine& pc;
    int16_t currentSlot = 1;
    std::array<uint8_t, kSlotCount> claimedIrq{}; // per slot: 3 or 4 while open, 0 for none
    int16_t result = kComOk;
    int16_t transmitTimeoutTicks = 90; // per character; 0 waits without limit
    int16_t resumePosition = 1;        // where the next ComSend starts in its text (from 1)
    uint16_t timerStart = 0;           // low 16 bits of the tick count when a wait began
    // Filled by the settings parser, module-wide.
    int32_t speed = 0;
    char parity = 0;
    int dataBits = 0;
    int stopBits = 0;
    std::string handshakeWord;
    bool closeAllAtEnd = false;
    std::array<ComSlot, kSlotCount> slots;

    ComSlot& current() { return slots[static_cast<size_t>(currentSlot - 1)]; }
};

// Makes `slot` (1 ... kSlotCount) the current one; outside that range: code 5, and the current
// slot stays.
void ComSelect(SerialModule& m, int16_t slot);
// Opens the current slot with a settings text.
void ComOpen(SerialModule& m, const std::string& settings);
// Closes the current slot and puts the UART, the 8259 mask and the vector back as they were;
// a closed slot is no error.
void ComClose(SerialModule& m);
// Closes every slot; the current slot is then the last one.
void ComCloseAll(SerialModule& m);
// Unread bytes; a closed slot gives code 52 (and a meaningless count).
int32_t ComWaiting(SerialModule& m);
// Up to n unread bytes, oldest first, without waiting. n <= 0 gives "" (code 0); nothing to
// read gives "" and code 62; a closed slot "" and code 52.
std::string ComRead(SerialModule& m, int32_t n);
// One line into `target`: bytes up to a CR (a LF within 9 ticks after it is taken too; neither
// is part of the line), or 256 bytes. timeout is in units of 16 ticks, 0 for none; running out
// gives code 24 and what had come. A closed slot: code 52, target unchanged.
void ComReadLine(SerialModule& m, std::string& target, int16_t timeout);
// Sends the text, each character when the transmitter and the flow control allow, within the
// transmit time-out (else code 24: the next send resumes at that character if its text is long
// enough). A closed slot: code 52.
void ComSend(SerialModule& m, const std::string& text);
// Discards every unread byte, then lets a stopped sender go on.
void ComFlush(SerialModule& m);
// The BIOS words of COM1-COM4, as they are.
std::array<uint16_t, 4> ComPorts(SerialModule& m);
int16_t ComResult(const SerialModule& m);
// Why the current slot's line went away on the host side while the slot was open (its far end
// hung up, its device was pulled out), in words for the user; empty while it holds and for a
// closed slot. Not a result code, and no operation fails for it: over a lost line the module
// goes on as over a cable that nothing is plugged into.
std::string ComLineLoss(SerialModule& m);

} // namespace qb
