// Serial settings texts given to ComOpen: the bytes split at zero bytes into up to eight texts,
// opened in turn on slot 1 and slot 2 (a slot still open from its last text is closed first),
// on a machine whose COM1 is the simulated modem and again on one with nothing in COM1. Every
// open either opens with the UART set as the text says or fails with one of the open's codes
// and leaves the slot closed and the machine as it was; every close puts the machine back.
#include "com/pic.h"
#include "com/uart.h"
#include "fuzz_support.h"
#include "headless_machine.h"
#include "serial_port.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qb;

constexpr LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};
constexpr size_t kMaxTexts = 8;
constexpr int64_t kFastestSpeed = 115200;

// What the machine's interrupt system and COM1's UART look like, as far as an open changes
// them and a close must put them back.
struct MachineState {
    InterruptHandler irq3;
    InterruptHandler irq4;
    uint8_t mask = 0;
    std::optional<uint8_t> com1Lcr;
    std::optional<uint8_t> com1Mcr;
    bool operator==(const MachineState&) const = default;
};

MachineState StateOf(Machine& pc) {
    MachineState s;
    s.irq3 = pc.io().Vector(kIrqVectorBase + 3);
    s.irq4 = pc.io().Vector(kIrqVectorBase + 4);
    s.mask = pc.io().pic().mask();
    if (const Uart* com1 = pc.io().comPort(1)) {
        s.com1Lcr = com1->lcr().bits;
        s.com1Mcr = com1->mcr().bits;
    }
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The code a fresh module's open must give for a text of the plain form COMp:speed,P,d,s (a
// decimal speed of up to six digits, nothing else in the text), or nullopt for any other
// text. Only COM1 may have a UART, and only COM3 and COM4 have addresses without the BIOS.
std::optional<int16_t> PlainTextCode(const std::string& text, bool com1Plugged) {
    const size_t colon = text.find(':');
    if (text.size() < 5 || text.compare(0, 3, "COM") != 0 || colon != 4 || !IsDigit(text[3])) {
        return std::nullopt;
    }
    size_t i = 5;
    int64_t speed = 0;
    for (; i < text.size() && IsDigit(text[i]) && i < 11; ++i) {
        speed = speed * 10 + (text[i] - '0');
    }
    if (i == 5 || text.size() != i + 6 || text[i] != ',' || text[i + 2] != ',' ||
        text[i + 4] != ',') {
        return std::nullopt;
    }
    const char parity = Upper(text[i + 1]);
    const char dataBits = text[i + 3];
    const char stopBits = text[i + 5];
    const bool line = (parity == 'N' || parity == 'E' || parity == 'O') && dataBits >= '5' &&
                      dataBits <= '8' && (stopBits == '1' || stopBits == '2') && speed >= 2 &&
                      speed <= kFastestSpeed;
    switch (text[3]) {
    case '1':
        return com1Plugged && line ? kComOk : kComBadArgument;
    case '3':
    case '4':
        // Nothing answers there, so the divisor's low byte reads back as an empty socket's
        // FFh: only a divisor that ends in FFh gets through.
        if (!line) {
            return kComBadArgument;
        }
        return (kFastestSpeed / speed) % 256 == 255 ? kComOk : kComNoUart;
    default:
        return kComBadArgument;
    }
}

void CheckOpened(HeadlessMachine& pc, SerialModule& m, const MachineState& before) {
    const ComSlot& slot = m.current();
    const size_t index = static_cast<size_t>(m.currentSlot - 1);
    const uint8_t irq = m.claimedIrq[index];
    fuzz::Require(slot.open == -1, "an opened slot is open");
    fuzz::Require(slot.port >= 1 && slot.port <= 4, "an open port is COM1-COM4");
    fuzz::Require(irq == 3 || irq == 4, "an open slot holds IRQ 3 or IRQ 4");
    fuzz::Require(m.claimedIrq[1 - index] != irq, "no two slots hold one line");
    fuzz::Require(slot.vector == kIrqVectorBase + irq, "the slot's vector is its line's");
    fuzz::Require(pc.io().Vector(slot.vector) != (irq == 3 ? before.irq3 : before.irq4),
                  "the slot's handler is on its vector");
    fuzz::Require((pc.io().pic().mask() & (1u << irq)) == 0, "the slot's line is unmasked");
    fuzz::Require(m.speed >= 2 && m.speed <= kFastestSpeed, "the speed fits the UART");
    fuzz::Require(slot.bufferSize >= kMinReceiveBuffer && slot.bufferSize <= kMaxReceiveBuffer,
                  "the buffer is 128 bytes to a segment");
    fuzz::Require(static_cast<int32_t>(slot.buffer.size()) == slot.bufferSize,
                  "the buffer has its size");
    fuzz::Require(slot.highWater == slot.bufferSize - kHighWaterGap, "64 bytes above high water");
    fuzz::Require(ComWaiting(m) == 0 && ComResult(m) == kComOk, "an opened slot starts empty");
    const Uart* uart = pc.io().comPort(slot.port);
    if (uart == nullptr) {
        return;
    }
    const int64_t divisor = uart->divisor();
    fuzz::Require(divisor * m.speed <= kFastestSpeed && (divisor + 1) * m.speed > kFastestSpeed,
                  "the divisor is the largest that the speed allows");
    const Lcr lcr = uart->lcr();
    fuzz::Require(!lcr.DivisorLatch() && !lcr.Break(), "the line is left for data");
    fuzz::Require(lcr.DataBits() == m.dataBits && lcr.StopBits() == m.stopBits,
                  "the UART has the text's data and stop bits");
    const Parity expected = m.parity == 'E'   ? Parity::Even
                            : m.parity == 'O' ? Parity::Odd
                                              : Parity::None;
    fuzz::Require(m.parity == 'N' || m.parity == 'E' || m.parity == 'O',
                  "an open line has parity N, E or O");
    fuzz::Require(lcr.parity() == expected, "the UART has the text's parity");
    const Mcr mcr = uart->mcr();
    fuzz::Require(mcr.Dtr() && mcr.Rts() && mcr.Out2() && !mcr.Loop(), "DTR, RTS and OUT2 are on");
}

void CheckRefused(HeadlessMachine& pc, SerialModule& m, int16_t code, const MachineState& before,
                  bool otherOpen, uint8_t otherIrq) {
    const ComSlot& slot = m.current();
    const size_t index = static_cast<size_t>(m.currentSlot - 1);
    fuzz::Require(code == kComBadArgument || code == kComNoMemory || code == kComNotOpen ||
                      code == kComNoUart,
                  "a refused open gives one of the open's codes");
    if (code == kComNotOpen) {
        fuzz::Require(otherOpen, "a closed slot clashes only with an open one");
    }
    if (code == kComNoUart) {
        fuzz::Require(pc.io().comPort(slot.port) == nullptr, "no UART only where there is none");
    }
    if (code == kComNoMemory) {
        fuzz::Require(slot.bufferSize > kMaxReceiveBuffer, "no room only for more than a segment");
    }
    fuzz::Require(slot.open == 0, "a refused slot stays closed");
    fuzz::Require(m.claimedIrq[index] == 0, "a refused slot holds no line");
    fuzz::Require(slot.buffer.empty(), "a refused slot has no buffer");
    fuzz::Require((m.slots[1 - index].open != 0) == otherOpen &&
                      m.claimedIrq[1 - index] == otherIrq,
                  "a refused open leaves the other slot alone");
    fuzz::Require(StateOf(pc) == before, "a refused open leaves the vectors, the mask and COM1");
    ComWaiting(m);
    fuzz::Require(ComResult(m) == kComNotOpen, "a refused slot reads as not open");
}

// Closes the current slot, which is open: its line's vector and mask bit, and COM1's registers
// when the slot had COM1, are as they were before its open.
void CloseAndCheck(HeadlessMachine& pc, SerialModule& m, const MachineState& beforeOpen) {
    const size_t index = static_cast<size_t>(m.currentSlot - 1);
    const uint8_t irq = m.claimedIrq[index];
    const bool com1 = m.current().port == 1;
    ComClose(m);
    fuzz::Require(ComResult(m) == kComOk, "a close succeeds");
    fuzz::Require(m.current().open == 0 && m.claimedIrq[index] == 0,
                  "a closed slot is closed and holds no line");
    fuzz::Require(m.current().buffer.empty(), "a closed slot has no buffer");
    const MachineState after = StateOf(pc);
    fuzz::Require(irq == 3 ? after.irq3 == beforeOpen.irq3 : after.irq4 == beforeOpen.irq4,
                  "a close puts its line's vector back");
    fuzz::Require(((after.mask ^ beforeOpen.mask) & (1u << irq)) == 0,
                  "a close puts its line's mask bit back");
    if (com1) {
        fuzz::Require(after.com1Lcr == beforeOpen.com1Lcr && after.com1Mcr == beforeOpen.com1Mcr,
                      "a close puts COM1's line and modem control back");
    }
    ComClose(m);
    fuzz::Require(ComResult(m) == kComOk, "closing a closed slot is no error");
}

void RunTexts(const std::vector<std::string>& texts, bool com1Plugged) {
    MachineSettings settings = HeadlessSettings();
    settings.com[0] = com1Plugged ? "sim" : "none";
    HeadlessMachine pc(kStart, settings);
    const MachineState start = StateOf(pc);
    // What the machine was like before each slot's open, for its close.
    MachineState beforeOpen[SerialModule::kSlotCount] = {start, start};
    {
        SerialModule m(pc);
        for (size_t t = 0; t < texts.size(); ++t) {
            const auto slot = static_cast<int16_t>(1 + t % 2);
            const size_t index = static_cast<size_t>(slot - 1);
            ComSelect(m, slot);
            fuzz::Require(ComResult(m) == kComOk && m.currentSlot == slot, "a slot is selected");
            if (m.current().open != 0) {
                CloseAndCheck(pc, m, beforeOpen[index]);
            }
            const MachineState before = StateOf(pc);
            const bool otherOpen = m.slots[1 - index].open != 0;
            const uint8_t otherIrq = m.claimedIrq[1 - index];
            ComOpen(m, texts[t]);
            const int16_t code = ComResult(m);
            if (t == 0) {
                const std::optional<int16_t> plain = PlainTextCode(texts[t], com1Plugged);
                fuzz::Require(!plain || *plain == code, "a plain text opens as it says");
            }
            if (code == kComOk) {
                beforeOpen[index] = before;
                CheckOpened(pc, m, before);
                ComOpen(m, texts[t]);
                fuzz::Require(ComResult(m) == kComNotOpen && m.current().open == -1,
                              "an open slot is not opened again");
            } else {
                CheckRefused(pc, m, code, before, otherOpen, otherIrq);
            }
        }
        ComCloseAll(m);
        fuzz::Require(m.slots[0].open == 0 && m.slots[1].open == 0,
                      "no slot is open after closing all");
        fuzz::Require(m.claimedIrq[0] == 0 && m.claimedIrq[1] == 0, "no line is held");
        fuzz::Require(StateOf(pc) == start, "closing all puts the machine back as it was");
    }
    fuzz::Require(StateOf(pc) == start, "the module leaves the machine as it found it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            texts.back() += static_cast<char>(data[i]);
        } else if (texts.size() < kMaxTexts) {
            texts.emplace_back();
        } else {
            break;
        }
    }
    RunTexts(texts, true);
    RunTexts(texts, false);
    return 0;
}
