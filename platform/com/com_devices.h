// What a `com1` ... `com4` setting plugs into a COM port: a host terminal line by its path, or
// the simulated modem.
#pragma once

#include "com/uart.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct ComDevice {
    enum class Kind { None, Line, SimModem };
    Kind kind = Kind::None;
    std::string path; // the terminal line, for Kind::Line
};

// "sim" (any case) for the simulated modem, "none" or "" for no device, a path starting
// with "/" for a terminal line; nullopt for anything else.
std::optional<ComDevice> ParseComDevice(std::string_view text);

// The device for a setting that ParseComDevice accepts; null for none.
std::unique_ptr<SerialDevice> MakeComDevice(const ComDevice& device);

} // namespace qb
