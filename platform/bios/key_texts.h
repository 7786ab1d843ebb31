// The key texts of the keys the programs take by name, as the key read gives them: one byte for
// a key with a character code, a zero byte and the scan code for an extended key. The screens
// compare with these, and the tests script them; each is made once from bios_keys.h's codes.
#pragma once

#include "bios/bios_keys.h"

#include <string>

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

// Function key n (1 ... 12), alone and with Alt.
inline std::string F(int n) {
    return ExtendedKey(FunctionKey(n));
}
inline std::string AltF(int n) {
    return ExtendedKey(AltFunctionKey(n));
}

} // namespace qb::keys
