// A Hayes-compatible modem with no telephone line behind it, for the headless tests and for
// trying the dialer without a modem. It echoes what it is sent as a real modem does (each
// character as it arrives, the CR too), answers AT command lines with "OK" (or "ERROR" for a
// command it does not know), and dials: ATD with a dial string ending in ";" answers "OK" once
// the digits are dialled, one without ";" answers "NO CARRIER" after waiting for a carrier that
// never comes. A character sent while it dials stops the dialling with "NO CARRIER". ATH and DTR
// going off hang it up. It holds its replies while RTS is off.
//
// Timing runs on the machine's monotonic clock, so on the headless machine it is virtual and
// the same on every run.
#pragma once

#include "com/uart.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SimModem : public SerialDevice {
public:
    // Going off-hook and hearing the dial tone, each tone digit, the wait for a carrier.
    static constexpr int64_t kDialToneMicros = 300000;
    static constexpr int64_t kDigitMicros = 100000;
    static constexpr int64_t kCarrierWaitMicros = 5000000;

    void SetModemControl(bool dtr, bool rts) override;
    uint8_t ModemLines() override;
    void Send(uint8_t byte) override;
    std::optional<uint8_t> Receive() override;
    void Service(int64_t nowMicros) override;
    std::optional<int64_t> NextEventMicros() const override;

    // What a test can look at: every command line received (from its "AT"), whether the
    // modem is off-hook, and the dial string of the last ATD.
    const std::vector<std::string>& commands() const { return commands_; }
    bool offHook() const { return offHook_; }
    const std::string& lastDial() const { return lastDial_; }

private:
    enum class Result { Ok, NoCarrier, Error };
    // The letters of a command line after its "AT", read from the front.
    class CommandLetters;

    void Execute(const std::string& line);
    Result Dial(CommandLetters& letters);
    std::optional<Result> Command(char command, CommandLetters& letters);
    void Answer(Result result);
    void Output(const std::string& text);
    void Reset();

    int64_t now_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    bool offHook_ = false;
    std::string line_;
    std::deque<uint8_t> output_;
    std::vector<std::string> commands_;
    std::string lastDial_;
    // The result of a dial in progress and when it comes.
    std::optional<Result> dialResult_;
    int64_t dialDoneAt_ = 0;
};

} // namespace qb
