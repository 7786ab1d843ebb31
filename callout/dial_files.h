// The dialer's files in the current directory: LASTNUM.DAT, the last number dialled (written);
// DMACRO.DAT, the dial macros, and VMODEM.DAT, the modem settings (only read; both behind the
// data directory prefix).
#pragma once

#include "dos/dos_files.h"

#include <cstddef>
#include <optional>
#include <string>

namespace qb {

inline constexpr const char* kLastNumberFile = "LASTNUM.DAT";
inline constexpr const char* kMacroFile = "DMACRO.DAT";
inline constexpr const char* kModemFile = "VMODEM.DAT";

// The modem settings, VMODEM.DAT's five items in this order.
struct ModemSettings {
    std::string port = "1";           // COM port digit
    std::string speed = "2400";       // bit/s
    std::string dialPrefix = "ATDT";  // before the number in every dial command
    std::string dialSuffix = ";H1M1"; // after it
    std::string hangUp = "ATH";       // sent to test the modem and to hang up (with CR)
};

// Creates or replaces LASTNUM.DAT with the number as one line (CR LF).
void WriteLastNumber(DosFiles& files, const std::string& number);

// The longest line of DMACRO.DAT that holds a macro: its ten characters of name and what
// follows them.
inline constexpr size_t kMaxMacroLineBytes = 255;

// Macro k's text: line k of DMACRO.DAT from its 11th character on, without blanks and zero
// bytes at either end. nullopt when k is not 1 ... kMacroCount, the file is missing, has fewer
// than k lines or one of them, up to line k, is longer than kMaxMacroLineBytes. So only the
// start of a file of any size is ever read.
std::optional<std::string> ReadMacro(DosFiles& files, const std::string& prefix, int k);

// VMODEM.DAT read as comma-separated items; every item the file does not have keeps its
// default (all five when there is no file).
ModemSettings ReadModemSettings(DosFiles& files, const std::string& prefix);

} // namespace qb
