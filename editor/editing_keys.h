// What one key does to the note's text, the cursor and the view: typing, the control keys and
// the extended keys of the editor, followed after every key by the removal of trailing blanks
// from a line the cursor left, and after every one-byte key by the check for low string space.
#pragma once

#include "edit_text.h"

#include <cstdint>
#include <string>

namespace qb {

// One-byte control keys.
namespace control {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kCtrlN = 14;
inline constexpr uint8_t kCtrlP = 16;
inline constexpr uint8_t kCtrlY = 25;
inline constexpr uint8_t kEsc = 27;
} // namespace control

// Scan codes of the extended keys (a zero byte and the scan code).
namespace scan {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;
inline constexpr uint8_t kCtrlEnd = 117;
inline constexpr uint8_t kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119;
inline constexpr uint8_t kCtrlPgUp = 132;
} // namespace scan

// The key text of an extended key.
inline std::string ExtendedKey(uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// The characters that end a word for Ctrl+Left and Ctrl+Right; a position beyond the end of a
// line counts as one too.
inline constexpr char kWordDelimiters[] = " ^*()[]-=+,.<>/\\";

enum class KeyOutcome {
    Done,
    Escape, // Esc in a modal run: the run ends
};

// Processes one key text ("" does nothing). Keys that are no editor command set KeyNotUsed.
// In a modal run Esc ends the run; otherwise it is no editor command either.
KeyOutcome ProcessKey(EditText& t, const std::string& key, bool modal);

} // namespace qb
