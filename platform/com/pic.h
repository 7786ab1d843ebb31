// The PC's 8259 interrupt controller, as much of it as programs touch after the BIOS has set
// it up: the mask register at port 21h, the in-service register, and the end-of-interrupt
// commands at port 20h. IRQ n arrives on interrupt vector 08h + n; a lower line number has the
// higher priority. Devices present their request lines on every look; a line is taken while
// it is requested, not masked and no line of equal or higher priority is in service.
#pragma once

#include <cstdint>
#include <optional>

namespace qb {

namespace pic_port {
inline constexpr uint16_t kCommand = 0x20; // OCW2 (end of interrupt), OCW3; reads IRR or ISR
inline constexpr uint16_t kData = 0x21;    // OCW1: the interrupt mask register
} // namespace pic_port

namespace pic_command {
inline constexpr uint8_t kEndOfInterrupt = 0x20; // non-specific: the highest line in service
inline constexpr uint8_t kSpecificEoi = 0x60;    // + the line number
inline constexpr uint8_t kReadIrr = 0x0A;        // OCW3: port 20h reads the request register
inline constexpr uint8_t kReadIsr = 0x0B;        // OCW3: port 20h reads the in-service register
} // namespace pic_command

// Vector of IRQ 0 on the master controller.
inline constexpr uint8_t kIrqVectorBase = 0x08;

class Pic {
public:
    // As the BIOS leaves it: timer, keyboard, cascade and the disk controller unmasked; the
    // COM ports (IRQ 3 and 4), LPT2 (5) and LPT1 (7) masked.
    static constexpr uint8_t kBiosMask = 0xB8;

    uint8_t Read(uint16_t port) const;
    void Write(uint16_t port, uint8_t value);

    // The line to take now, given the request lines (bit n = IRQ n).
    std::optional<int> Pending(uint8_t requests) const;
    // The processor takes line `irq`: it goes in service until its end of interrupt.
    void Acknowledge(int irq) { inService_ |= static_cast<uint8_t>(1u << irq); }

    uint8_t mask() const { return mask_; }
    uint8_t inService() const { return inService_; }
    // What the last look saw requested, for reads of the request register.
    void NoteRequests(uint8_t requests) { requests_ = requests; }

private:
    uint8_t mask_ = kBiosMask;
    uint8_t inService_ = 0;
    uint8_t requests_ = 0;
    bool readIsr_ = false;
};

} // namespace qb
