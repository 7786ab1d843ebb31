// A COM port's device on a host terminal line: a serial device (/dev/ttyS0, /dev/ttyUSB0,
// /dev/ttyACM0, /dev/serial/by-id/...) or a pseudo-terminal. The line is opened non-blocking
// and without becoming the controlling terminal, locked with flock so that one program at a
// time has it, and set to raw mode; the speed follows the UART's divisor and the data bits,
// parity and stop bits its line control. DTR and RTS go out with TIOCMSET, CTS, DSR, RI and DCD
// come in with TIOCMGET; a line without modem lines (a pty answers ENOTTY) reads as CTS, DSR
// and DCD on and nothing fails. The terminal settings the line had are put back when the
// device closes, at the program's end and on the signals that end it; until then HUPCL is on,
// so that the kernel drops DTR at the last close of a program that ended without putting
// anything back.
//
// Flow control is the program's: the kernel's own (CRTSCTS, IXON, IXOFF) stays off. While the
// program holds RTS off, bytes that have reached the host wait there instead of reaching the
// UART, as a sender that honours RTS would hold them.
//
// A line hung up under the program (a pty whose master closed, a USB adapter pulled out: the
// kernel hangs the line up, and it then reads as empty or fails with EIO, and refuses writes
// with EIO) is lost (LineLoss), found at the next look or send.
//
// Input is read in chunks as large as the host has, into a buffer that the UART takes from at
// its own pace. A look at a quiet line costs a system call, and a program polls its port far
// more often than bytes arrive: once a look has found the host drained, the next one waits
// until kQuietLookMicros of machine time have passed, or until the machine has rested (its
// rest ends on this line's descriptor, so what ended it is read at once).
#pragma once

#include "com/uart.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <termios.h>

namespace qb {

class TermiosLine : public SerialDevice {
public:
    explicit TermiosLine(std::string path);
    ~TermiosLine() override;
    TermiosLine(const TermiosLine&) = delete;
    TermiosLine& operator=(const TermiosLine&) = delete;

    bool Open(std::string& reason) override;
    void SetLine(uint16_t divisor, Lcr lcr) override;
    void SetModemControl(bool dtr, bool rts) override;
    uint8_t ModemLines() override;
    bool ReadyToSend() override;
    void Send(uint8_t byte) override;
    std::optional<uint8_t> Receive() override;
    void Service(int64_t nowMicros) override;
    void AwaitInput(int64_t micros) override;
    void InputMayHaveArrived() override {
        lookDue_ = true;
        linesDue_ = true;
    }
    int InputWakeFd() const override;
    std::string LineLoss() const override { return loss_; }

    // How long after a look that found the host drained the next one waits, at the most, while
    // the machine does not rest: bytes that arrive meanwhile wait on the host, nothing is lost.
    // The modem lines are asked of the host as often.
    static constexpr int64_t kQuietLookMicros = 1000;
    // The most bytes one look takes from the host.
    static constexpr size_t kReadChunk = 4096;

    const std::string& path() const { return path_; }
    bool hasModemLines() const { return hasModemLines_; }

    // The standard host speed nearest to `bitsPerSecond` (B50 ... B115200).
    static speed_t HostSpeed(uint32_t bitsPerSecond);
    // Puts a UART's line format into terminal settings: the speed of the divisor, the data
    // bits, parity (mark and space as stick parity) and stop bits; the rest stays.
    static void ApplyLineFormat(termios& settings, uint16_t divisor, Lcr lcr);

private:
    void Close();
    // Hands pending output to the host as far as it takes it.
    void Flush();
    void ReadHost();
    // Notes that the line went away; the first reason stays.
    void Lose();

    std::string path_;
    int fd_ = -1;
    termios saved_{};
    bool hasModemLines_ = true;
    bool rts_ = false;
    int restoreId_ = 0;
    // Bytes taken in from the host by the last look, up to inputEnd_; the UART has had those
    // before inputAt_.
    std::array<char, kReadChunk> input_{};
    size_t inputAt_ = 0;
    size_t inputEnd_ = 0;
    // Whether the next look reads the host, and the machine time of the last look.
    bool lookDue_ = true;
    int64_t now_ = 0;
    int64_t lookedAt_ = 0;
    // The modem lines as last asked of the host, whether to ask again, and when it was.
    uint8_t lines_ = Msr::kCts | Msr::kDsr | Msr::kDcd;
    bool linesDue_ = true;
    int64_t linesReadAt_ = 0;
    std::string output_;
    std::string loss_; // empty while the line holds
};

} // namespace qb
