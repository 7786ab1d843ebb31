// The dial log.
#include "dial_log.h"

#include "host/host_log.h"
#include "support.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace qb {

namespace {

// Appends time-stamped lines to the dial log and filters what the modem sends down to its result
// lines. ModemBytes gathers raw bytes into lines for ModemLine, which passes on only what
// IsModemResultLine accepts. Events and accepted lines meet in Write, the one place that touches
// the file.
constexpr std::array<std::string_view, 11> kResultWords = {
    "OK",           "CONNECT", "RING",      "NO CARRIER", "ERROR", "NO DIALTONE",
    "NO DIAL TONE", "BUSY",    "NO ANSWER", "RINGING",    "VOICE",
};

} // namespace

bool IsModemResultLine(const std::string& line) {
    std::string text = TrimBlanks(line);
    UpperCase(text);
    for (const std::string_view word : kResultWords) {
        // The word must be the whole line or be followed by a blank: "CONNECT 2400" matches,
        // "CONNECTED" does not. This is also why RINGING needs its own entry beside RING.
        if (text == word || (text.starts_with(word) && text[word.size()] == ' ')) {
            return true;
        }
    }
    return false;
}

DialLog::DialLog(Machine& machine, std::string path, std::ostream& warnings)
    : pc_(machine), path_(std::move(path)), warnings_(warnings) {}

void DialLog::Write(const std::string& text) {
    if (path_.empty() || failed_) {
        return;
    }
    const LocalTime t = pc_.Now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    const HostStatus status = AppendLogLine(path_, stamp + text);
    if (!status.ok()) {
        // Stops further attempts, so the warning appears once.
        failed_ = true;
        warnings_ << "callout: dial log " << path_ << ": " << status.Reason() << "\n";
    }
}

void DialLog::Event(const std::string& text) {
    Write(text);
}

void DialLog::ModemLine(const std::string& line) {
    if (IsModemResultLine(line)) {
        Write("modem: " + TrimBlanks(line));
    }
}

void DialLog::ModemBytes(const std::string& bytes) {
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            // CR LF ends two lines; the second is empty, matches no result word and is not logged.
            ModemLine(partial_);
            partial_.clear();
        } else if (partial_.size() < 256) {
            partial_.push_back(c);
        }
    }
}

} // namespace qb
