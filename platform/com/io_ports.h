// The PC's I/O space and interrupt system as programs program it directly: port reads and
// writes (the 8259 at 20h-21h, the UARTs of the COM ports at their base addresses), the
// interrupt vectors that a program installs its handlers on, the processor's interrupt flag,
// and the BIOS data area's COM base words at 0040:0000.
//
// Interrupts run only at the machine's service points: every port read or write, every clock,
// key or mouse read, every pause. There is no other thread, so code between a service point and
// the next one runs as if interrupts were off, and a section that a program brackets with
// DisableInterrupts / EnableInterrupts holds even across service points.
//
// Ownership: IoPorts owns the controller, the UARTs and their devices; the machine owns it.
#pragma once

#include "com/pic.h"
#include "com/uart.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

// An interrupt vector's content: the entry of a handler and the data it works on, as a far
// address names both. The empty handler stands for the BIOS's own, which masks a line that
// nobody serves and ends its interrupt.
struct InterruptHandler {
    void (*entry)(void* context) = nullptr;
    void* context = nullptr;
    bool operator==(const InterruptHandler&) const = default;
};

// Where the BIOS finds COM1-COM4 on a PC, and their interrupt lines.
inline constexpr std::array<uint16_t, 4> kStandardComBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<uint8_t, 4> kStandardComIrq = {4, 3, 4, 3};

class IoPorts {
public:
    // `clock`: the machine's monotonic microseconds, the time devices run on.
    explicit IoPorts(std::function<int64_t()> clock);

    // Plugs a device into COM `port` (1-4): a UART at the port's standard address and
    // interrupt line, and its base address in the BIOS data area.
    void AttachComPort(int port, std::unique_ptr<SerialDevice> device);
    // The UART of COM `port`, or null when the port has none.
    Uart* comPort(int port);

    // Port I/O; each is a service point, except in an interrupt handler, whose accesses belong
    // to the service point that runs it. A port with nothing behind it reads FFh.
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);

    InterruptHandler Vector(uint8_t number) const { return vectors_[number]; }
    void SetVector(uint8_t number, InterruptHandler handler) { vectors_[number] = handler; }

    // The processor's interrupt flag (CLI / STI).
    void DisableInterrupts() { interruptsEnabled_ = false; }
    void EnableInterrupts() { interruptsEnabled_ = true; }
    bool interruptsEnabled() const { return interruptsEnabled_; }

    // A service point: the devices move on and pending interrupts run.
    void Service();

    // For a machine whose clock runs ahead of real time: gives each host device that has
    // been sent something, has not answered yet and is no longer being sent to its remaining
    // real-time grace to answer (see SetReplyBudget). Nothing waits when no budget is set.
    void AwaitHostReplies();
    // Real time that a host device is given to answer each burst of output; 0 for none.
    void SetReplyBudget(int64_t micros);

    // After every rest of the machine: a host line looks for input at once (Uart::Rested).
    void Rested();

    // The earliest machine time at which a device has something by itself, if any knows.
    std::optional<int64_t> NextDeviceEventMicros() const;
    // Descriptors on which a host line's next character arrives (Uart::ReceiveWakeFd): a rest
    // ends as soon as one is readable.
    std::vector<int> ReceiveWakeFds() const;

    Pic& pic() { return pic_; }

    // The BIOS data area's words at 0040:0000, 0002, 0004, 0006: the base addresses of
    // COM1-COM4 that the BIOS found, 0 for none. Programs may read and change them.
    std::array<uint16_t, 4> comBase{};

private:
    void DispatchInterrupts();

    std::function<int64_t()> clock_;
    Pic pic_;
    std::array<std::unique_ptr<Uart>, 4> uarts_;
    std::array<InterruptHandler, 256> vectors_{};
    bool interruptsEnabled_ = true;
    bool dispatching_ = false;
    int64_t replyBudgetMicros_ = 0;
};

} // namespace qb
