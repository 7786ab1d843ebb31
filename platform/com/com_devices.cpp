// COM port devices by setting.
#include "com/com_devices.h"

#include "com/sim_modem.h"
#include "com/termios_line.h"

namespace qb {

std::optional<ComDevice> ParseComDevice(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    if (lower.empty() || lower == "none") {
        return ComDevice{};
    }
    if (lower == "sim") {
        return ComDevice{.kind = ComDevice::Kind::SimModem, .path = {}};
    }
    if (text.front() == '/') {
        return ComDevice{.kind = ComDevice::Kind::Line, .path = std::string(text)};
    }
    return std::nullopt;
}

std::unique_ptr<SerialDevice> MakeComDevice(const ComDevice& device) {
    switch (device.kind) {
    case ComDevice::Kind::Line:
        return std::make_unique<TermiosLine>(device.path);
    case ComDevice::Kind::SimModem:
        return std::make_unique<SimModem>();
    case ComDevice::Kind::None:
        break;
    }
    return nullptr;
}

} // namespace qb
