// The key texts of the keys the programs take by name, as the key read gives them: one byte for
// a key with a character code, a zero byte and the scan code for an extended key. The screens
// compare with these, and the tests script them; each is made once from bios_keys.h's codes.
// The keypad's character keys, which need their scan codes, are BIOS keys.
#pragma once

#include "bios/bios_keyboard.h"
#include "bios/bios_keys.h"

#include <string>
#include <string_view>

namespace qb::keys {

inline const std::string Backspace = CharacterKey(control::Backspace);
inline const std::string Tab = CharacterKey(control::Tab);
inline const std::string Enter = CharacterKey(control::Enter);
inline const std::string Esc = CharacterKey(control::Esc);
inline const std::string CtrlN = CharacterKey(control::CtrlN);
inline const std::string CtrlP = CharacterKey(control::CtrlP);
inline const std::string CtrlY = CharacterKey(control::CtrlY);

inline const std::string Up = ExtendedKey(scan::Up);
inline const std::string Down = ExtendedKey(scan::Down);
inline const std::string Left = ExtendedKey(scan::Left);
inline const std::string Right = ExtendedKey(scan::Right);
inline const std::string Home = ExtendedKey(scan::Home);
inline const std::string End = ExtendedKey(scan::End);
inline const std::string PgUp = ExtendedKey(scan::PgUp);
inline const std::string PgDn = ExtendedKey(scan::PgDn);
inline const std::string Ins = ExtendedKey(scan::Ins);
inline const std::string Del = ExtendedKey(scan::Del);
inline const std::string ShiftTab = ExtendedKey(scan::ShiftTab);
inline const std::string CtrlLeft = ExtendedKey(scan::CtrlLeft);
inline const std::string CtrlRight = ExtendedKey(scan::CtrlRight);
inline const std::string CtrlHome = ExtendedKey(scan::CtrlHome);
inline const std::string CtrlEnd = ExtendedKey(scan::CtrlEnd);
inline const std::string CtrlPgUp = ExtendedKey(scan::CtrlPgUp);
inline const std::string CtrlPgDn = ExtendedKey(scan::CtrlPgDn);

// A key of the numeric keypad that types a character ('0' ... '9', '.', '-', '+') as the BIOS
// stores it with Shift and Num Lock off, or with Num Lock on: the character with the keypad
// key's scan code. A key text has no room for the scan code of a character, so a test scripts
// "Shift+keypad 1" as this BIOS key (HeadlessMachine::Key) with the Shift state held.
inline BiosKey Keypad(char key) {
    // The keypad's keys in the order of their scan codes, 71 (7) ... 83 (.).
    static constexpr std::string_view kKeypad = "789-456+1230.";
    const size_t at = kKeypad.find(key);
    const auto scanCode = at == std::string_view::npos ? 0 : scan::Home + at;
    return BiosKey{static_cast<uint8_t>(key), static_cast<uint8_t>(scanCode)};
}

// Function key n (1 ... 12), alone and with Alt.
inline std::string F(int n) {
    return ExtendedKey(FunctionKey(n));
}
inline std::string AltF(int n) {
    return ExtendedKey(AltFunctionKey(n));
}

} // namespace qb::keys
