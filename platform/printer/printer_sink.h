// What sits behind LPT1: a sink takes the port's bytes one at a time and answers each with the
// BIOS printer status byte, whose bits are named here. There is one sink per destination kind
// (file_sinks.h, spooler_sink.h); tests put their own behind the port to answer as they please.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

// Bits of the BIOS printer status byte.
namespace printer_status {
inline constexpr uint8_t kNotBusy = 0x80;
inline constexpr uint8_t kAcknowledge = 0x40;
inline constexpr uint8_t kOutOfPaper = 0x20;
inline constexpr uint8_t kSelected = 0x10;
inline constexpr uint8_t kIoError = 0x08;
inline constexpr uint8_t kTimeOut = 0x01;

// Selected and not busy: the destination takes output.
inline constexpr uint8_t kReady = kNotBusy | kSelected;
// Not selected, I/O error: the destination cannot be reached or written.
inline constexpr uint8_t kUnavailable = kIoError;
// Not selected: a spooler destination that does not exist or is stopped.
inline constexpr uint8_t kNotSelected = kNotBusy;
// Selected with an I/O error: a spooler destination that does not accept jobs.
inline constexpr uint8_t kRefusing = kNotBusy | kSelected | kIoError;
// Selected, but the byte was not taken in time.
inline constexpr uint8_t kTimedOut = kSelected | kTimeOut;
} // namespace printer_status

// Whether a status byte means the printer can print: busy and acknowledge do not count,
// everything else must read selected with no error, paper or time-out bit.
constexpr bool PrinterStatusGood(uint8_t status) {
    using namespace printer_status;
    return ((status | kNotBusy) & ~kAcknowledge & 0xFF) == kReady;
}

// The title of a job that was not given one.
inline constexpr const char* kDefaultJobTitle = "quillbook";

// Where output actually goes; one implementation per destination kind.
class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    // The status without sending anything.
    virtual uint8_t Status() = 0;
    // The printer-ready test asked of the destination instead of printed on it: its status,
    // asked afresh. None (the default) from a destination that takes the test's blank and
    // backspace as a parallel printer does.
    virtual std::optional<uint8_t> ReadyState() { return std::nullopt; }
    // Sends one byte; the status after it.
    virtual uint8_t Put(uint8_t byte) = 0;
    // The job is complete: everything pending goes out (the spooler gets the job under
    // `title`) and the destination is let go. Returns whether it all reached the destination.
    virtual bool EndJob(const std::string& title) = 0;
};

} // namespace qb
