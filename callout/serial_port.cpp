// The serial port module: opening and closing a slot, the receive interrupt, reads, lines,
// sends and the flow control.
#include "serial_port.h"

#include "com/pic.h"
#include "com/uart.h"
#include "support.h"

#include <cstdlib>

namespace qb {

namespace {

// Runs PC serial ports by direct register access, with a ring buffer per slot between the receive
// interrupt and the foreground. ComOpen parses the settings, claims an interrupt line, programs
// the UART and installs ReceiveInterrupt, which fills the ring. ComRead and ComReadLine empty it
// and let ResumeCheck restart a sender that was told to stop. ComSend polls the UART and waits
// while flow control forbids sending. The operations work on the slot that ComSelect made current,
// so that call comes first when the other slot is meant.
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
// A line ends at its CR; a LF this soon after it belongs to the same line end.
constexpr int32_t kLateLfTicks = 9;
// ComReadLine's time-out counts in units of this many ticks.
constexpr int32_t kReadTimeoutUnitTicks = 16;
// A longer line is returned in pieces: the bytes after the 256th stay in the ring for the next
// call.
constexpr size_t kMaxLineBytes = 256;

// What ComOpen programs: DTR, RTS and OUT2 on; the received-data interrupt alone.
constexpr uint8_t kOpenModemControl = Mcr::kDtr | Mcr::kRts | Mcr::kOut2;
constexpr uint8_t kOpenInterruptEnable = Ier::kReceivedData;

// Where COM3 and COM4 are when the BIOS does not say.
constexpr uint16_t kDefaultCom3Base = 0x3E8;
constexpr uint16_t kDefaultCom4Base = 0x2E8;
constexpr uint16_t kCom2Base = 0x2F8;

constexpr uint8_t kIrq3 = 3;
constexpr uint8_t kIrq4 = 4;

uint8_t In(SerialModule& m, uint16_t port) {
    return m.pc.io().In(port);
}

void Out(SerialModule& m, uint16_t port, uint8_t value) {
    m.pc.io().Out(port, value);
}

void Cli(SerialModule& m) {
    m.pc.io().DisableInterrupts();
}

void Sti(SerialModule& m) {
    m.pc.io().EnableInterrupts();
}

// The module has a single start value, so each call ends the measurement before it and waits
// cannot be nested.
void StartTimer(SerialModule& m) {
    m.timerStart = static_cast<uint16_t>(TickCount(m.pc) & 0xFFFF);
}

// Ticks since StartTimer, as the absolute difference of the low 16 bits.
int32_t TimerTicks(SerialModule& m) {
    const auto now = static_cast<int32_t>(TickCount(m.pc) & 0xFFFF);
    return std::abs(now - static_cast<int32_t>(m.timerStart));
}

bool IsOpen(const ComSlot& slot) {
    return slot.open != 0;
}

// The receive interrupt of one slot: takes every byte the UART holds before it ends the
// interrupt, and per byte only stores, counts and compares.
void ReceiveInterrupt(void* context) {
    ComSlot& slot = *static_cast<ComSlot*>(context);
    SerialModule& m = *slot.module;
    // The PC's 8259 reacts to the edge of a request. A byte left in the UART would keep the
    // request line up, and no further interrupt would come.
    while ((In(m, slot.lineStatus) & Lsr::kDataReady) != 0) {
        const uint8_t byte = In(m, slot.data);
        // The byte has been read by now even for a closed slot, because reading is what clears the
        // UART's request; it is then dropped.
        if (!IsOpen(slot)) {
            continue;
        }
        if (slot.handshake == Handshake::Software) {
            // XOFF is taken out of the data here and only sets the flag that ComSend polls.
            if (byte == kXoff) {
                slot.transmitPaused = -1;
                continue;
            }
            // XON is taken out only while sending is paused; otherwise it is stored like data.
            if (byte == kXon && slot.transmitPaused != 0) {
                slot.transmitPaused = 0;
                continue;
            }
            // With the software handshake, a byte other than XOFF also ends a pause.
            slot.transmitPaused = 0;
        }
        // Full: the byte is lost, and the sender is told to pause once more.
        if (slot.count < slot.bufferSize) {
            slot.buffer[static_cast<size_t>(slot.writePosition)] = byte;
            // The position wraps at the end of the ring: in a buffer of 128 bytes, 127 is followed
            // by 0.
            slot.writePosition = (slot.writePosition + 1) % slot.bufferSize;
            ++slot.count;
        }
        // The count already includes the new byte. With a buffer of 128 the mark is 64, so the
        // 65th unread byte stops the sender and 63 places remain for bytes already on their way.
        // Each further byte above the mark repeats the request.
        if (slot.handshake != Handshake::None && slot.count > slot.highWater) {
            slot.receiveStopped = -1;
            if (slot.handshake == Handshake::Software) {
                Out(m, slot.data, kXoff);
            } else {
                Out(m, slot.modemControl,
                    static_cast<uint8_t>(In(m, slot.modemControl) & ~Mcr::kRts));
            }
        }
    }
    // Without this command the 8259 would hold back further interrupts of this line and of those
    // with lower priority.
    Out(m, pic_port::kCommand, pic_command::kEndOfInterrupt);
}

// After every read and flush: a sender asked to pause may go on once the buffer has drained
// to the low-water mark.
void ResumeCheck(SerialModule& m, ComSlot& slot) {
    // The two marks lie apart so that the sender is not stopped and restarted at every byte: with
    // a buffer of 128 it stops above 64 and resumes at 32 or fewer.
    if (slot.handshake == Handshake::None || slot.receiveStopped == 0 ||
        slot.count > slot.lowWater) {
        return;
    }
    if (slot.handshake == Handshake::Software) {
        Out(m, slot.data, kXon);
    } else {
        Out(m, slot.modemControl, static_cast<uint8_t>(In(m, slot.modemControl) | Mcr::kRts));
    }
    slot.receiveStopped = 0;
}

// Takes the oldest unread byte; the count must be above 0.
uint8_t TakeByte(SerialModule& m, ComSlot& slot) {
    const uint8_t byte = slot.buffer[static_cast<size_t>(slot.readPosition)];
    slot.readPosition = (slot.readPosition + 1) % slot.bufferSize;
    // The handler increments the same count; an increment falling between the read and the write
    // of this subtraction would be lost.
    Cli(m);
    --slot.count;
    Sti(m);
    return byte;
}

uint8_t IrqBit(uint8_t irq) {
    return static_cast<uint8_t>(1u << irq);
}

// Leaves a slot that failed to open closed, with nothing claimed and no buffer.
void AbandonOpen(SerialModule& m, ComSlot& slot, int16_t code) {
    m.result = code;
    slot.open = 0;
    slot.buffer.clear();
    slot.buffer.shrink_to_fit();
    m.claimedIrq[static_cast<size_t>(m.currentSlot - 1)] = 0;
}

// The interrupt line a slot's vector belongs to.
uint8_t IrqOf(const ComSlot& slot) {
    return static_cast<uint8_t>(slot.vector - kIrqVectorBase);
}

// What an open keeps of its settings text, whether or not the open then succeeds: the line
// format module-wide, a handshake word and a buffer size only when the text has them.
void KeepSettings(SerialModule& m, ComSlot& slot, const ComSettings& parsed) {
    m.speed = parsed.speed;
    m.parity = parsed.parity;
    m.dataBits = parsed.dataBits;
    m.stopBits = parsed.stopBits;
    if (parsed.handshakeWord) {
        m.handshakeWord = *parsed.handshakeWord;
    }
    if (parsed.bufferSize) {
        slot.bufferSize = *parsed.bufferSize;
    }
}

// The port's base address from the BIOS words (COM3 and COM4 where they usually are when the
// BIOS does not say) and its interrupt line: IRQ 4 for COM1 and COM3, IRQ 3 for COM2 and COM4,
// and IRQ 3 for a COM1 the BIOS has at COM2's address. A port out of range refuses the open
// (code 5), and so does a line another slot holds (code 52); otherwise the slot claims the
// line, and a port the BIOS has not got gives it back (code 5). The slot then gets the port's
// vector and register addresses. False when the open ends here.
bool ChoosePortAndInterrupt(SerialModule& m, ComSlot& slot, int port) {
    std::array<uint16_t, 4> bases = m.pc.io().comBase;
    if (bases[2] == 0) {
        bases[2] = kDefaultCom3Base;
    }
    if (bases[3] == 0) {
        bases[3] = kDefaultCom4Base;
    }
    if (port < 1 || port > 4) {
        m.result = kComBadArgument;
        return false;
    }
    const uint16_t base = bases[static_cast<size_t>(port - 1)];
    uint8_t irq = (port == 1 || port == 3) ? kIrq4 : kIrq3;
    if (port == 1 && base == kCom2Base) {
        irq = kIrq3;
    }
    for (const uint8_t claimed : m.claimedIrq) {
        if (claimed == irq) {
            m.result = kComNotOpen;
            return false;
        }
    }
    m.claimedIrq[static_cast<size_t>(m.currentSlot - 1)] = irq;
    if (base == 0) {
        AbandonOpen(m, slot, kComBadArgument);
        return false;
    }

    slot.port = static_cast<int16_t>(port);
    slot.vector = static_cast<uint8_t>(kIrqVectorBase + irq);
    slot.data = static_cast<uint16_t>(base + uart_reg::kData);
    slot.interruptEnable = static_cast<uint16_t>(base + uart_reg::kInterruptEnable);
    slot.lineControl = static_cast<uint16_t>(base + uart_reg::kLineControl);
    slot.modemControl = static_cast<uint16_t>(base + uart_reg::kModemControl);
    slot.lineStatus = static_cast<uint16_t>(base + uart_reg::kLineStatus);
    slot.modemStatus = static_cast<uint16_t>(base + uart_reg::kModemStatus);
    return true;
}

// The receive buffer and its flow control: at least kMinReceiveBuffer bytes, at most one
// segment and what far memory has (else code 7), with its high- and low-water marks and the
// slot's handshake. False when the open ends here.
bool SetUpBuffer(SerialModule& m, ComSlot& slot) {
    if (slot.bufferSize < kMinReceiveBuffer) {
        slot.bufferSize = kMinReceiveBuffer;
    }
    if (slot.bufferSize > kMaxReceiveBuffer || slot.bufferSize > m.pc.freeFarMemory) {
        AbandonOpen(m, slot, kComNoMemory);
        return false;
    }
    slot.buffer.assign(static_cast<size_t>(slot.bufferSize), 0);
    slot.highWater = slot.bufferSize - kHighWaterGap;
    slot.lowWater = kLowWater;

    slot.handshake = HandshakeOf(m.handshakeWord);
    return true;
}

// Keeps the UART's interrupt enable, line control and modem control for the close, opens the
// slot with an empty buffer and no flow-control state of an earlier open, then programs the
// divisor and the line format. A line format the settings cannot have gives code 5, a divisor
// that does not read back (nothing answers at that address) code 54. False when the open
// ends here.
bool ProgramUart(SerialModule& m, ComSlot& slot, const ComSettings& parsed) {
    slot.savedInterruptEnable = In(m, slot.interruptEnable);
    slot.savedLineControl = In(m, slot.lineControl);
    slot.savedModemControl = In(m, slot.modemControl);

    slot.open = -1;
    slot.receiveStopped = 0;
    slot.transmitPaused = 0;
    ComFlush(m);

    if (!ValidLine(parsed)) {
        AbandonOpen(m, slot, kComBadArgument);
        return false;
    }
    const uint16_t divisor = DivisorFor(m.speed);
    const uint8_t lineControl = LineControlFor(m.parity, m.dataBits, m.stopBits);
    Cli(m);
    Out(m, slot.lineControl, static_cast<uint8_t>(lineControl | Lcr::kDivisorLatch));
    Out(m, slot.data, static_cast<uint8_t>(divisor & 0xFF));
    if (In(m, slot.data) != static_cast<uint8_t>(divisor & 0xFF)) {
        // The processor gets its interrupts back; the registers are left as they are, there
        // is no UART to put back.
        Sti(m);
        AbandonOpen(m, slot, kComNoUart);
        return false;
    }
    Out(m, slot.interruptEnable, static_cast<uint8_t>(divisor >> 8));
    Out(m, slot.lineControl, lineControl);
    Sti(m);
    return true;
}

// Puts the receive interrupt on the slot's vector (keeping the one that was there), turns on
// DTR, RTS and OUT2, reads away a pending status and byte, unmasks the line at the 8259
// (keeping whether it was masked) and enables the received-data interrupt.
void HookInterrupt(SerialModule& m, ComSlot& slot) {
    slot.previousVector = m.pc.io().Vector(slot.vector);
    m.pc.io().SetVector(slot.vector, InterruptHandler{ReceiveInterrupt, &slot});

    const uint8_t irq = IrqOf(slot);
    Cli(m);
    Out(m, slot.modemControl, kOpenModemControl);
    In(m, slot.lineStatus);
    In(m, slot.data);
    const uint8_t mask = In(m, pic_port::kData);
    slot.picMaskBitBefore = mask & IrqBit(irq);
    Out(m, pic_port::kData, static_cast<uint8_t>(mask & ~IrqBit(irq)));
    Out(m, slot.interruptEnable, kOpenInterruptEnable);
    Sti(m);
}

} // namespace

// Each slot points back to this object, so the module has to stay at one address for its whole
// life.
SerialModule::SerialModule(Machine& machine) : pc(machine) {
    for (ComSlot& slot : slots) {
        slot.module = this;
    }
}

SerialModule::~SerialModule() {
    // ComOpen sets the flag once an open has succeeded. Slots closed in the meantime are skipped
    // by ComClose, so a UART is not put back twice.
    if (closeAllAtEnd) {
        ComCloseAll(*this);
    }
}

void ComSelect(SerialModule& m, int16_t slot) {
    if (slot < 1 || slot > SerialModule::kSlotCount) {
        m.result = kComBadArgument;
        return;
    }
    m.result = kComOk;
    m.currentSlot = slot;
}

void ComOpen(SerialModule& m, const std::string& settings) {
    m.result = kComOk;
    ComSlot& slot = m.current();
    if (IsOpen(slot)) {
        m.result = kComNotOpen;
        return;
    }
    if (settings.empty()) {
        m.result = kComBadArgument;
        return;
    }
    const std::optional<ComSettings> parsed = ParseComSettings(settings);
    if (!parsed) {
        m.result = kComBadArgument;
        return;
    }
    KeepSettings(m, slot, *parsed);
    if (!ChoosePortAndInterrupt(m, slot, parsed->port) || !SetUpBuffer(m, slot) ||
        !ProgramUart(m, slot, *parsed)) {
        return;
    }
    HookInterrupt(m, slot);
    m.closeAllAtEnd = true;
}

void ComClose(SerialModule& m) {
    m.result = kComOk;
    ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        return;
    }
    const uint8_t irq = IrqOf(slot);
    Cli(m);
    if (slot.picMaskBitBefore != 0) {
        Out(m, pic_port::kData, static_cast<uint8_t>(In(m, pic_port::kData) | IrqBit(irq)));
    }
    Out(m, slot.interruptEnable, slot.savedInterruptEnable);
    Out(m, slot.lineControl, slot.savedLineControl);
    Out(m, slot.modemControl, slot.savedModemControl);
    Sti(m);
    m.pc.io().SetVector(slot.vector, slot.previousVector);
    slot.open = 0;
    m.claimedIrq[static_cast<size_t>(m.currentSlot - 1)] = 0;
    slot.buffer.clear();
    slot.buffer.shrink_to_fit();
}

void ComCloseAll(SerialModule& m) {
    for (int16_t k = 1; k <= SerialModule::kSlotCount; ++k) {
        ComSelect(m, k);
        ComClose(m);
    }
}

int32_t ComWaiting(SerialModule& m) {
    ComSlot& slot = m.current();
    m.result = IsOpen(slot) ? kComOk : kComNotOpen;
    return slot.count;
}

std::string ComRead(SerialModule& m, int32_t n) {
    ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        m.result = kComNotOpen;
        return {};
    }
    m.result = kComOk;
    if (n <= 0) {
        return {};
    }
    if (slot.count == 0) {
        m.result = kComNothingToRead;
        return {};
    }
    // Fixed once: bytes that arrive during the copy raise the count and wait for the next call.
    const int32_t take = n < slot.count ? n : slot.count;
    std::string text;
    text.reserve(static_cast<size_t>(take));
    for (int32_t k = 0; k < take; ++k) {
        text.push_back(static_cast<char>(slot.buffer[static_cast<size_t>(slot.readPosition)]));
        slot.readPosition = (slot.readPosition + 1) % slot.bufferSize;
    }
    // The count drops only after the copy. Until then the handler regards these places as occupied
    // and cannot overwrite them.
    Cli(m);
    slot.count -= take;
    Sti(m);
    ResumeCheck(m, slot);
    return text;
}

void ComReadLine(SerialModule& m, std::string& target, int16_t timeout) {
    ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        m.result = kComNotOpen;
        return;
    }
    m.result = kComOk;
    // A timeout of 2 gives 32 ticks, and the wait ends once more than 32 have passed. The clock
    // starts once per line, not per byte, and is looked at only while the ring is empty.
    const int32_t limit = timeout * kReadTimeoutUnitTicks;
    StartTimer(m);
    std::string line;
    for (;;) {
        while (slot.count == 0) {
            // The tick read is where the receive interrupt gets its turn.
            const int32_t waited = TimerTicks(m);
            if (limit != 0 && waited > limit) {
                m.result = kComTimeOut;
                target = line;
                ResumeCheck(m, slot);
                return;
            }
        }
        const uint8_t byte = TakeByte(m, slot);
        if (byte == kCr) {
            StartTimer(m);
            // Each pass reads the clock, which lets a late LF come in. If another byte comes
            // first, it stays in the ring as the start of the next line.
            while (slot.count == 0 && TimerTicks(m) <= kLateLfTicks) {
            }
            if (slot.count > 0 && slot.buffer[static_cast<size_t>(slot.readPosition)] == kLf) {
                TakeByte(m, slot);
            }
            break;
        }
        line.push_back(static_cast<char>(byte));
        if (line.size() == kMaxLineBytes) {
            break;
        }
    }
    target = line;
    ResumeCheck(m, slot);
}

void ComSend(SerialModule& m, const std::string& text) {
    ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        m.result = kComNotOpen;
        return;
    }
    m.result = kComOk;
    // Only the length is compared. After a time-out at character 5, a text of four characters
    // starts again at 1, while one of five or more starts at its fifth character.
    if (static_cast<int32_t>(text.size()) < m.resumePosition) {
        m.resumePosition = 1;
    }
    // Every look at the clock is also where the interrupt that ends a pause gets its turn.
    const auto timedOut = [&] {
        const int32_t waited = TimerTicks(m);
        return m.transmitTimeoutTicks != 0 && waited > m.transmitTimeoutTicks;
    };
    // The loop counts in the module's own field, so a return on time-out leaves it at the
    // character not yet sent. Restarting the timer gives each character the full time, shared by
    // its two waits.
    for (; m.resumePosition <= static_cast<int32_t>(text.size()); ++m.resumePosition) {
        StartTimer(m);
        while ((In(m, slot.lineStatus) & Lsr::kTransmitterEmpty) == 0) {
            if (timedOut()) {
                m.result = kComTimeOut;
                return;
            }
        }
        if (slot.handshake == Handshake::Hardware) {
            while ((In(m, slot.modemStatus) & Msr::kCts) == 0) {
                if (timedOut()) {
                    m.result = kComTimeOut;
                    return;
                }
            }
        } else {
            // The handler sets this flag only with the software handshake, so without a handshake
            // the wait ends at once.
            while (slot.transmitPaused != 0) {
                if (timedOut()) {
                    m.result = kComTimeOut;
                    return;
                }
            }
        }
        Out(m, slot.data, static_cast<uint8_t>(text[static_cast<size_t>(m.resumePosition - 1)]));
    }
    m.resumePosition = 1;
}

void ComFlush(SerialModule& m) {
    ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        m.result = kComNotOpen;
        return;
    }
    m.result = kComOk;
    // The handler must see all three resets or none: a byte stored at the old write position after
    // the read position went to 0 would be missed by the reader.
    Cli(m);
    slot.readPosition = 0;
    slot.writePosition = 0;
    slot.count = 0;
    Sti(m);
    ResumeCheck(m, slot);
}

std::array<uint16_t, 4> ComPorts(SerialModule& m) {
    m.result = kComOk;
    return m.pc.io().comBase;
}

int16_t ComResult(const SerialModule& m) {
    return m.result;
}

std::string ComLineLoss(SerialModule& m) {
    const ComSlot& slot = m.current();
    if (!IsOpen(slot)) {
        return {};
    }
    const Uart* uart = m.pc.io().comPort(slot.port);
    return uart == nullptr ? std::string() : uart->lineLoss();
}

} // namespace qb
