// Parsing of the serial settings text.
#include "com_settings.h"

#include <vector>

namespace qb {

namespace {

// Speeds whose divisor fits the UART's 16-bit divisor latch and is not 0.
constexpr int32_t kMinSpeed = 2;
// 115200 gives the smallest divisor, 1. Speed 2 gives 57600, which still fits in 16 bits, while
// speed 1 would need 115200, above the limit of 65535.
constexpr int32_t kMaxSpeed = 115200;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Upper(c);
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The fields of the text: up to the first ":", then from comma to comma, each with the blanks
// before it skipped. A text without ":" is one field.
std::vector<std::string_view> Fields(std::string_view text) {
    // The views point into the caller's text, so they are valid only as long as it is.
    std::vector<std::string_view> fields;
    size_t start = 0;
    char delimiter = ':';
    for (;;) {
        while (start < text.size() && IsBlank(text[start])) {
            ++start;
        }
        // A delimiter at the very end still yields one last, empty field: "COM1:" gives "COM1" and
        // "".
        const size_t end = text.find(delimiter, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
        // Only the first ":" separates; a later one stays part of its field.
        delimiter = ',';
    }
}

// Other characters give values outside 0-9 ('A' gives 17), which the range checks in ValidLine
// turn away for data and stop bits.
int DigitOf(char c) {
    return c - '0';
}

} // namespace

int32_t ComNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // Unsigned, so that too many digits wrap instead of overflowing a signed integer.
    uint32_t value = 0;
    if (i < text.size() && text[i] == '&') {
        // The character after "&" is skipped unseen: "&H1F" gives 1 * 16 + 15 = 31, and a lone "&"
        // ends the loop at once with 0.
        for (i += 2; i < text.size() && HexValue(text[i]) >= 0; ++i) {
            value = value * 16 + static_cast<uint32_t>(HexValue(text[i]));
        }
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

std::optional<ComSettings> ParseComSettings(std::string_view text) {
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() < 5) {
        return std::nullopt;
    }
    // front() and back() below need non-empty fields.
    for (size_t k = 0; k < 5; ++k) {
        if (fields[k].empty()) {
            return std::nullopt;
        }
    }
    ComSettings s;
    s.port = DigitOf(fields[0].back());
    s.speed = ComNumber(fields[1]);
    s.parity = Upper(fields[2].front());
    s.dataBits = DigitOf(fields[3].front());
    s.stopBits = DigitOf(fields[4].front());
    // The last word wins: in "COM1:2400,N,8,1,128,NON" the 128 is taken as the word, then replaced
    // by NON, and bufferSize stays unset.
    for (size_t k = 5; k < fields.size(); ++k) {
        const std::string_view field = fields[k];
        const bool rb = field.size() >= 2 && Upper(field[0]) == 'R' && Upper(field[1]) == 'B';
        if (rb && field.size() == 2) {
            // RB with no size after it.
            return std::nullopt;
        }
        if (rb) {
            s.bufferSize = ComNumber(field.substr(2));
        } else {
            s.handshakeWord = std::string(field);
        }
    }
    return s;
}

Handshake HandshakeOf(std::string_view word) {
    const char first = word.empty() ? '\0' : Upper(word.front());
    if (first == 'C' || first == 'R') {
        return Handshake::Hardware;
    }
    if (first == 'X') {
        return Handshake::Software;
    }
    return Handshake::None;
}

uint16_t DivisorFor(int32_t speed) {
    return static_cast<uint16_t>(115200 / speed);
}

uint8_t LineControlFor(char parity, int dataBits, int stopBits) {
    // The mask keeps the data bits out of the stop and parity bits. 8,N,1 gives 03h; 7,E,2 gives
    // 02h + 04h + 18h = 1Eh.
    int lcr = (dataBits - 5) & 0x03;
    if (stopBits == 2) {
        lcr |= 0x04;
    }
    if (parity == 'O') {
        lcr |= 0x08;
    } else if (parity == 'E') {
        lcr |= 0x18;
    }
    return static_cast<uint8_t>(lcr);
}

bool ValidLine(const ComSettings& s) {
    // Parsing accepts any characters here, so this check must come before DivisorFor, which would
    // divide by a speed of 0. The port and buffer size are not looked at.
    const bool parity = s.parity == 'N' || s.parity == 'E' || s.parity == 'O';
    return parity && s.dataBits >= 5 && s.dataBits <= 8 && s.stopBits >= 1 && s.stopBits <= 2 &&
           s.speed >= kMinSpeed && s.speed <= kMaxSpeed;
}

} // namespace qb
