// The first parallel printer, LPT1: takes bytes one at a time as the BIOS printer service does
// and answers with its status byte. Behind it sits one sink: a file that lines are appended
// to, a host printer device, or the system's print spooler, which gets each print job whole
// once output has paused.
#pragma once

#include "dos_files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
// Selected, but the byte was not taken in time.
inline constexpr uint8_t kTimedOut = kSelected | kTimeOut;
} // namespace printer_status

// Whether a status byte means the printer can print: busy and acknowledge do not count,
// everything else must read selected with no error, paper or time-out bit.
constexpr bool PrinterStatusGood(uint8_t status) {
    using namespace printer_status;
    return ((status | kNotBusy) & ~kAcknowledge & 0xFF) == kReady;
}

struct PrinterDestination {
    enum class Kind { File, Device, Spooler };
    Kind kind = Kind::File;
    // The file or device path, or the spooler destination ("" for the default one).
    std::string target;
};

// "file:PATH", "device:PATH", "lp" or "lp:DEST"; none for anything else.
std::optional<PrinterDestination> ParsePrinterDestination(std::string_view text);

// Quiet time after which collected spooler output goes out as one job.
inline constexpr int64_t kSpoolerIdleMicros = 2'000'000;

// Where output actually goes; one implementation per destination kind.
class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    // The status without sending anything.
    virtual uint8_t Status() = 0;
    // Sends one byte; the status after it.
    virtual uint8_t Put(uint8_t byte) = 0;
    // Output has paused for kSpoolerIdleMicros.
    virtual void Idle() = 0;
    // The program ends: everything pending goes out.
    virtual void Finish() = 0;
};

class PrinterPort {
public:
    // `destination` is the machine settings' LPT1 text; a relative file path is taken in the
    // directory of `files`. A destination that cannot be understood reads as not ready.
    PrinterPort(const std::string& destination, DosFiles& files);
    // Sends what is pending, as Finish does.
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // BIOS printer status (INT 17h function 2).
    uint8_t Status();
    // BIOS print character (function 0): the status after the byte.
    uint8_t PrintChar(uint8_t byte);
    // The text and CR LF, byte by byte; failures show in the next status.
    void PrintLine(const std::string& text);

    // Called from the machine's polls with a monotonic clock: once output has paused for
    // kSpoolerIdleMicros, a collected spooler job is submitted and an open device or file is
    // closed. The pause is measured from the first call that sees the new output.
    void Service(int64_t nowMicros);
    // Submits or closes whatever is pending; later output starts a new job.
    void Finish();

    // Bytes handed to the port so far.
    uint64_t bytesSent() const { return bytesSent_; }
    // When Service next has something to do: the end of the pause after the last output.
    std::optional<int64_t> DueMicros() const;

private:
    std::unique_ptr<PrinterSink> sink_;
    uint64_t bytesSent_ = 0;
    uint64_t bytesSeen_ = 0;
    std::optional<int64_t> lastOutputMicros_;
};

// The executable `name` found along $PATH, as execvp would find it.
std::optional<std::string> FindOnPath(std::string_view name);

} // namespace qb
