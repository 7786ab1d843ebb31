// The serial settings text, as in COM1:2400,N,8,1,RB512,XON, taken apart without touching any
// port: the port digit, the speed, the parity letter, the data and stop bits, a receive buffer
// size and the handshake word. And the rules that turn them into what the UART is programmed
// with: the divisor and the line control byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct ComSettings {
    int port = 0;      // the first field's last character as a digit (anything else: not 1-4)
    int32_t speed = 0; // bit/s
    char parity = 0;   // first character of its field, upper-cased
    int dataBits = 0;  // first character of its field as a digit
    int stopBits = 0;  // likewise
    std::optional<int32_t> bufferSize;        // from an RB field
    std::optional<std::string> handshakeWord; // the last further field that is not an RB field
};

// Fields: the first ends at ":", every later one at ","; blanks and tabs before a field are
// skipped. A missing or empty port, speed, parity, data or stop field, or an RB field with
// nothing after RB, gives nullopt: the open's bad-argument code.
std::optional<ComSettings> ParseComSettings(std::string_view text);

// A number of the settings text: leading blanks skipped; "&" and the character after it
// (normally H) start a hexadecimal number; "-" a negative one; otherwise the run of decimal
// digits at the start. Nothing readable gives 0. Wraps as a 32-bit integer.
int32_t ComNumber(std::string_view text);

enum class Handshake : int16_t { None = 0, Hardware = 1, Software = 2 };

// By the word's first letter, upper-cased: C or R (CTS, RTS) hardware, X (XON) software,
// anything else (N of NON, or no word at all) none.
Handshake HandshakeOf(std::string_view word);

// The UART's divisor for a speed: 115,200 / speed (integer division); the speed must be one
// that ValidLine takes.
uint16_t DivisorFor(int32_t speed);

// Line control: data bits - 5 in bits 0-1, bit 2 for two stop bits, parity N 00h, O 08h,
// E 18h. The arguments must be valid (ValidLine).
uint8_t LineControlFor(char parity, int dataBits, int stopBits);

// Parity N, E or O, 5 to 8 data bits, 1 or 2 stop bits, and a speed whose divisor the UART
// can hold: 2 to 115,200 bit/s (0, a negative or unreadable speed, and one above 115,200,
// whose divisor would be 0, are refused).
bool ValidLine(const ComSettings& settings);

} // namespace qb
