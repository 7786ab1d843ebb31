// The 8259's mask, in-service register and end-of-interrupt commands.
#include "com/pic.h"

namespace qb {

uint8_t Pic::Read(uint16_t port) const {
    if (port == pic_port::kData) {
        return mask_;
    }
    return readIsr_ ? inService_ : requests_;
}

void Pic::Write(uint16_t port, uint8_t value) {
    if (port == pic_port::kData) {
        mask_ = value;
        return;
    }
    if (value == pic_command::kEndOfInterrupt) {
        for (int irq = 0; irq < 8; ++irq) {
            const auto bit = static_cast<uint8_t>(1u << irq);
            if ((inService_ & bit) != 0) {
                inService_ = static_cast<uint8_t>(inService_ & ~bit);
                return;
            }
        }
        return;
    }
    if ((value & 0xF8) == pic_command::kSpecificEoi) {
        inService_ = static_cast<uint8_t>(inService_ & ~(1u << (value & 0x07)));
        return;
    }
    if (value == pic_command::kReadIrr || value == pic_command::kReadIsr) {
        readIsr_ = value == pic_command::kReadIsr;
    }
    // Initialisation words and the rest of OCW3 (special mask, poll) are not modelled: the
    // BIOS has set the controller up and programs leave it so.
}

std::optional<int> Pic::Pending(uint8_t requests) const {
    for (int irq = 0; irq < 8; ++irq) {
        const auto bit = static_cast<uint8_t>(1u << irq);
        if ((inService_ & bit) != 0) {
            // This line or one of higher priority is being served.
            return std::nullopt;
        }
        if ((requests & bit) != 0 && (mask_ & bit) == 0) {
            return irq;
        }
    }
    return std::nullopt;
}

} // namespace qb
