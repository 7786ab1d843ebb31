// The simulated Hayes modem's command interpreter.
#include "com/sim_modem.h"

#include <cctype>

namespace qb {

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kBackspace = 8;
// Hayes modems take command lines of up to 40 characters after "AT"; this one is lenient.
constexpr size_t kMaxLine = 255;

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of a dial string that dial something (the rest are modifiers and pauses).
bool IsDialDigit(char c) {
    return IsDigit(c) || c == '*' || c == '#' || (c >= 'A' && c <= 'D');
}

} // namespace

void SimModem::Reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    offHook_ = false;
    dialResult_.reset();
}

void SimModem::SetModemControl(bool dtr, bool rts) {
    if (dtr_ && !dtr) {
        // DTR dropped: hang up, and a dial in progress ends without a word.
        offHook_ = false;
        dialResult_.reset();
    }
    dtr_ = dtr;
    rts_ = rts;
}

uint8_t SimModem::ModemLines() {
    // Always ready to take data and switched on; never a carrier, there is no line.
    return Msr::kCts | Msr::kDsr;
}

void SimModem::Output(const std::string& text) {
    output_.insert(output_.end(), text.begin(), text.end());
}

void SimModem::Answer(Result result) {
    if (quiet_) {
        return;
    }
    const char* word = "OK";
    char code = '0';
    switch (result) {
    case Result::Ok:
        break;
    case Result::NoCarrier:
        word = "NO CARRIER";
        code = '3';
        break;
    case Result::Error:
        word = "ERROR";
        code = '4';
        break;
    }
    if (verbose_) {
        Output(std::string("\r\n") + word + "\r\n");
    } else {
        Output(std::string(1, code) + "\r");
    }
}

void SimModem::Send(uint8_t byte) {
    if (dialResult_) {
        // Anything typed while the modem dials stops it.
        dialResult_.reset();
        offHook_ = false;
        Answer(Result::NoCarrier);
        return;
    }
    if (echo_) {
        output_.push_back(byte);
    }
    if (byte == kCr) {
        const std::string line = line_;
        line_.clear();
        Execute(line);
        return;
    }
    if (byte == kLf) {
        return;
    }
    if (byte == kBackspace) {
        if (!line_.empty()) {
            line_.pop_back();
        }
        return;
    }
    if (line_.size() < kMaxLine) {
        line_.push_back(static_cast<char>(byte));
    }
}

void SimModem::Execute(const std::string& line) {
    // The command starts at "AT" (either case); what comes before it is noise.
    size_t at = std::string::npos;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T') {
            at = i;
            break;
        }
    }
    if (at == std::string::npos) {
        return;
    }
    commands_.push_back(line.substr(at));
    std::string rest;
    for (size_t i = at + 2; i < line.size(); ++i) {
        if (line[i] != ' ') {
            rest.push_back(Upper(line[i]));
        }
    }

    // A command letter's number: the digits after it (none counts as 0).
    size_t i = 0;
    const auto number = [&]() {
        int value = 0;
        while (i < rest.size() && IsDigit(rest[i])) {
            value = value * 10 + (rest[i] - '0');
            ++i;
        }
        return value;
    };
    std::optional<Result> dialling;
    while (i < rest.size()) {
        const char command = rest[i++];
        switch (command) {
        case 'D': {
            // The dial string runs to ";" (stay in command mode: "OK" once dialled) or to the
            // end of the line (wait for a carrier).
            size_t end = rest.find(';', i);
            const bool commandMode = end != std::string::npos;
            if (!commandMode) {
                end = rest.size();
            }
            lastDial_ = rest.substr(i, end - i);
            int digits = 0;
            for (const char c : lastDial_) {
                digits += IsDialDigit(c) ? 1 : 0;
            }
            offHook_ = true;
            dialling = commandMode ? Result::Ok : Result::NoCarrier;
            dialDoneAt_ = now_ + kDialToneMicros + digits * kDigitMicros +
                          (commandMode ? 0 : kCarrierWaitMicros);
            i = commandMode ? end + 1 : end;
            break;
        }
        case 'E':
            echo_ = number() != 0;
            break;
        case 'H':
            offHook_ = number() == 1;
            break;
        case 'Q':
            quiet_ = number() != 0;
            break;
        case 'V':
            verbose_ = number() != 0;
            break;
        case 'Z':
            number();
            Reset();
            break;
        case 'A':
        case 'O':
            // Answering or going on line needs a carrier, and there never is one.
            number();
            Answer(Result::NoCarrier);
            return;
        case 'I':
            number();
            Output("\r\nquillbook simulated modem\r\n");
            break;
        case 'S':
            number();
            if (i < rest.size() && rest[i] == '=') {
                ++i;
                number();
            } else if (i < rest.size() && rest[i] == '?') {
                ++i;
                Output("\r\n000\r\n");
            }
            break;
        case '&':
        case '\\':
        case '%':
            if (i >= rest.size()) {
                Answer(Result::Error);
                return;
            }
            ++i;
            number();
            break;
        case 'B':
        case 'C':
        case 'L':
        case 'M':
        case 'N':
        case 'P':
        case 'T':
        case 'X':
        case 'Y':
            // Speaker, dialling mode, result set and the like: taken and of no consequence.
            number();
            break;
        default:
            Answer(Result::Error);
            return;
        }
    }
    if (dialling) {
        dialResult_ = dialling;
        return;
    }
    Answer(Result::Ok);
}

std::optional<uint8_t> SimModem::Receive() {
    if (!rts_ || output_.empty()) {
        return std::nullopt;
    }
    const uint8_t byte = output_.front();
    output_.pop_front();
    return byte;
}

void SimModem::Service(int64_t nowMicros) {
    now_ = nowMicros;
    if (dialResult_ && now_ >= dialDoneAt_) {
        const Result result = *dialResult_;
        dialResult_.reset();
        if (result == Result::NoCarrier) {
            offHook_ = false;
        }
        Answer(result);
    }
}

std::optional<int64_t> SimModem::NextEventMicros() const {
    if (dialResult_) {
        return dialDoneAt_;
    }
    return std::nullopt;
}

} // namespace qb
