// The simulated Hayes modem's command interpreter.
#include "com/sim_modem.h"

#include <cctype>
#include <string_view>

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

// Upper-cased and without blanks, as the modem reads them.
class SimModem::CommandLetters {
public:
    explicit CommandLetters(std::string_view afterAt) {
        for (const char c : afterAt) {
            if (c != ' ') {
                letters_.push_back(Upper(c));
            }
        }
    }

    bool AtEnd() const { return next_ >= letters_.size(); }
    char Take() { return letters_[next_++]; }
    // Takes `c` when it comes next.
    bool TakeIf(char c) {
        if (AtEnd() || letters_[next_] != c) {
            return false;
        }
        ++next_;
        return true;
    }
    // A command letter's number: the digits that come next (none counts as 0).
    int Number() {
        int value = 0;
        while (!AtEnd() && IsDigit(letters_[next_])) {
            value = value * 10 + (letters_[next_] - '0');
            ++next_;
        }
        return value;
    }
    // A dial string: up to a ";", which is taken too and leaves `toSemicolon` set, or to the
    // end of the line.
    std::string TakeDialString(bool& toSemicolon) {
        size_t end = letters_.find(';', next_);
        toSemicolon = end != std::string::npos;
        if (!toSemicolon) {
            end = letters_.size();
        }
        std::string dial = letters_.substr(next_, end - next_);
        next_ = toSemicolon ? end + 1 : end;
        return dial;
    }

private:
    std::string letters_;
    size_t next_ = 0;
};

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
    CommandLetters letters(std::string_view(line).substr(at + 2));

    // The line's answer comes once every command has been taken, unless one ends it early; a
    // dial's comes when the dialling is done.
    std::optional<Result> dialling;
    while (!letters.AtEnd()) {
        const char command = letters.Take();
        if (command == 'D') {
            dialling = Dial(letters);
        } else if (const std::optional<Result> ending = Command(command, letters)) {
            Answer(*ending);
            return;
        }
    }
    if (dialling) {
        dialResult_ = dialling;
        return;
    }
    Answer(Result::Ok);
}

// Goes off-hook and dials: a dial string that runs to ";" stays in command mode and answers
// "OK" once dialled, one that runs to the end of the line waits for a carrier. Returns the
// result the dial will have; the time it comes is set.
SimModem::Result SimModem::Dial(CommandLetters& letters) {
    bool commandMode = false;
    lastDial_ = letters.TakeDialString(commandMode);
    int digits = 0;
    for (const char c : lastDial_) {
        digits += IsDialDigit(c) ? 1 : 0;
    }
    offHook_ = true;
    dialDoneAt_ =
        now_ + kDialToneMicros + digits * kDigitMicros + (commandMode ? 0 : kCarrierWaitMicros);
    return commandMode ? Result::Ok : Result::NoCarrier;
}

// Every command but the dial, with what follows it; nullopt when the line goes on, else the
// result that ends the line.
std::optional<SimModem::Result> SimModem::Command(char command, CommandLetters& letters) {
    switch (command) {
    case 'E':
        echo_ = letters.Number() != 0;
        return std::nullopt;
    case 'H':
        offHook_ = letters.Number() == 1;
        return std::nullopt;
    case 'Q':
        quiet_ = letters.Number() != 0;
        return std::nullopt;
    case 'V':
        verbose_ = letters.Number() != 0;
        return std::nullopt;
    case 'Z':
        letters.Number();
        Reset();
        return std::nullopt;
    case 'A':
    case 'O':
        // Answering or going on line needs a carrier, and there never is one.
        letters.Number();
        return Result::NoCarrier;
    case 'I':
        letters.Number();
        Output("\r\nquillbook simulated modem\r\n");
        return std::nullopt;
    case 'S':
        letters.Number();
        if (letters.TakeIf('=')) {
            letters.Number();
        } else if (letters.TakeIf('?')) {
            Output("\r\n000\r\n");
        }
        return std::nullopt;
    case '&':
    case '\\':
    case '%':
        if (letters.AtEnd()) {
            return Result::Error;
        }
        letters.Take();
        letters.Number();
        return std::nullopt;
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
        letters.Number();
        return std::nullopt;
    default:
        return Result::Error;
    }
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
