// A COM port device for tests: what the UART sends is collected, bytes arrive when the test
// says (at once, or at a machine time), the modem lines and the transmitter's readiness are
// the test's to set, and the line format and DTR/RTS outputs are recorded as the UART hands
// them over. Like a sender that honours RTS, it holds its bytes while RTS is off, unless told
// to ignore it.
#pragma once

#include "com/uart.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb::testing {

class ScriptedLine : public SerialDevice {
public:
    bool Open(std::string& reason) override {
        ++opens;
        if (!openFailure.empty()) {
            reason = openFailure;
            return false;
        }
        return true;
    }
    void SetLine(uint16_t d, Lcr lcr) override {
        divisor = d;
        lineControl = lcr.bits;
        ++lineChanges;
    }
    void SetModemControl(bool d, bool r) override {
        dtr = d;
        rts = r;
        rtsHistory.push_back(r);
    }
    uint8_t ModemLines() override { return lines; }
    int InputWakeFd() const override { return wakeFd; }
    bool ReadyToSend() override { return ready && (!stopAfter || sent.size() < *stopAfter); }
    void Send(uint8_t byte) override {
        sent.push_back(static_cast<char>(byte));
        if (byte == '\r' && !replies.empty()) {
            Arrive(replies.front());
            replies.pop_front();
        }
    }
    std::optional<uint8_t> Receive() override {
        if (incoming.empty() || (!rts && honoursRts)) {
            return std::nullopt;
        }
        const uint8_t byte = incoming.front();
        incoming.pop_front();
        ++delivered;
        return byte;
    }
    void AwaitInput(int64_t micros) override { awaits.push_back(micros); }
    void Service(int64_t nowMicros) override {
        now = nowMicros;
        while (!timed.empty() && timed.front().first <= nowMicros) {
            Arrive(timed.front().second);
            timed.erase(timed.begin());
        }
    }

    // Bytes that have reached the line now, or that reach it at a machine time (in order).
    void Arrive(const std::string& bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }
    void ArriveAt(int64_t micros, const std::string& bytes) { timed.emplace_back(micros, bytes); }

    std::string openFailure; // non-empty: Open fails with this reason
    // What the line answers to each CR it is sent, in turn, at once.
    std::deque<std::string> replies;
    uint8_t lines = Msr::kCts | Msr::kDsr | Msr::kDcd;
    bool ready = true;
    int wakeFd = -1;                 // what InputWakeFd says, a number no test opens
    std::optional<size_t> stopAfter; // not ready once this many bytes have been sent
    bool honoursRts = true;

    std::string sent;
    std::deque<uint8_t> incoming;
    std::vector<std::pair<int64_t, std::string>> timed;
    int opens = 0;
    int delivered = 0;
    uint16_t divisor = 0;
    uint8_t lineControl = 0;
    int lineChanges = 0;
    bool dtr = false;
    bool rts = false;
    std::vector<bool> rtsHistory;
    std::vector<int64_t> awaits; // the real-time waits asked of it
    int64_t now = 0;
};

} // namespace qb::testing
