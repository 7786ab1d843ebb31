// The names of the keys as the BIOS keyboard reports them, for every program and table that
// reads or makes keys. A key is a character code and a scan code; a program sees it as a key
// text: one byte for a key with a character code, or a zero byte and the scan code for an
// extended key (character code 0).
//
// Codes are those of the enhanced keyboard as INT 16h function 0 reports them: the gray cursor
// keys, keypad Enter and keypad / read as their keypad twins. Each name is defined here once;
// `control::` holds character codes, `scan::` scan codes.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

// Character codes of the keys that type no character.
namespace control {

// Ctrl with a letter, either case: the letter's place in the alphabet (Ctrl+A 1 ... Ctrl+Z 26).
constexpr uint8_t Ctrl(char letter) {
    return static_cast<uint8_t>(letter & 0x1F);
}

inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t CtrlEnter = 10; // line feed
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Esc = 27; // also Ctrl+[
inline constexpr uint8_t CtrlBackslash = 28;
inline constexpr uint8_t CtrlRightBracket = 29;
inline constexpr uint8_t CtrlCaret = 30;      // Ctrl+6
inline constexpr uint8_t CtrlUnderscore = 31; // Ctrl+-
inline constexpr uint8_t CtrlBackspace = 127;

// The editor's line keys and its escape for typing a control code.
inline constexpr uint8_t CtrlN = Ctrl('N'); // insert an empty line
inline constexpr uint8_t CtrlP = Ctrl('P'); // type the next key as a character
inline constexpr uint8_t CtrlY = Ctrl('Y'); // delete the line
inline constexpr uint8_t CtrlV = Ctrl('V'); // type the desktop clipboard's text

} // namespace control

namespace scan {

// Make codes of the main block. A typing key reports its make code beside its character; with
// Alt most of them report a zero character and the make code, and Shift+Tab reads as Tab's.
inline constexpr uint8_t Esc = 1;
inline constexpr uint8_t Digit1 = 2;
inline constexpr uint8_t Digit2 = 3; // with Ctrl: character 0, read as an extended key
inline constexpr uint8_t Digit3 = 4;
inline constexpr uint8_t Digit4 = 5;
inline constexpr uint8_t Digit5 = 6;
inline constexpr uint8_t Digit6 = 7;
inline constexpr uint8_t Digit7 = 8;
inline constexpr uint8_t Digit8 = 9;
inline constexpr uint8_t Digit9 = 10;
inline constexpr uint8_t Digit0 = 11;
inline constexpr uint8_t Minus = 12;
inline constexpr uint8_t Equals = 13;
inline constexpr uint8_t Backspace = 14;
inline constexpr uint8_t Tab = 15;
inline constexpr uint8_t ShiftTab = Tab;
inline constexpr uint8_t Q = 16;
inline constexpr uint8_t W = 17;
inline constexpr uint8_t E = 18;
inline constexpr uint8_t R = 19;
inline constexpr uint8_t T = 20;
inline constexpr uint8_t Y = 21;
inline constexpr uint8_t U = 22;
inline constexpr uint8_t I = 23;
inline constexpr uint8_t O = 24;
inline constexpr uint8_t P = 25;
inline constexpr uint8_t LeftBracket = 26;
inline constexpr uint8_t RightBracket = 27;
inline constexpr uint8_t Enter = 28; // keypad Enter too
inline constexpr uint8_t A = 30;
inline constexpr uint8_t S = 31;
inline constexpr uint8_t D = 32;
inline constexpr uint8_t F = 33;
inline constexpr uint8_t G = 34;
inline constexpr uint8_t H = 35;
inline constexpr uint8_t J = 36;
inline constexpr uint8_t K = 37;
inline constexpr uint8_t L = 38;
inline constexpr uint8_t Semicolon = 39;
inline constexpr uint8_t Apostrophe = 40;
inline constexpr uint8_t Grave = 41;
inline constexpr uint8_t Backslash = 43; // the ISO key beside Enter too
inline constexpr uint8_t Z = 44;
inline constexpr uint8_t X = 45;
inline constexpr uint8_t C = 46;
inline constexpr uint8_t V = 47;
inline constexpr uint8_t B = 48;
inline constexpr uint8_t N = 49;
inline constexpr uint8_t M = 50;
inline constexpr uint8_t Comma = 51;
inline constexpr uint8_t Period = 52;
inline constexpr uint8_t Slash = 53; // keypad / too
inline constexpr uint8_t Space = 57;
inline constexpr uint8_t IsoBackslash = 86; // the ISO key beside left Shift

// The function keys alone. F11 and F12 make 87 and 88 but read as 133 and 134.
inline constexpr uint8_t F1 = 59;
inline constexpr uint8_t F2 = 60;
inline constexpr uint8_t F3 = 61;
inline constexpr uint8_t F4 = 62;
inline constexpr uint8_t F5 = 63;
inline constexpr uint8_t F6 = 64;
inline constexpr uint8_t F7 = 65;
inline constexpr uint8_t F8 = 66;
inline constexpr uint8_t F9 = 67;
inline constexpr uint8_t F10 = 68;
inline constexpr uint8_t F11Make = 87;
inline constexpr uint8_t F12Make = 88;
inline constexpr uint8_t F11 = 133;
inline constexpr uint8_t F12 = 134;
// The first of each run with a shift key: F1-F10 read on from these, F11 and F12 likewise.
inline constexpr uint8_t ShiftF1 = 84;
inline constexpr uint8_t CtrlF1 = 94;
inline constexpr uint8_t AltF1 = 104;
inline constexpr uint8_t ShiftF11 = 135;
inline constexpr uint8_t CtrlF11 = 137;
inline constexpr uint8_t AltF11 = 139;

// The cursor keys, gray or on the keypad with Num Lock off, and the keypad's own keys.
inline constexpr uint8_t KeypadStar = 55;
inline constexpr uint8_t Home = 71;
inline constexpr uint8_t Up = 72;
inline constexpr uint8_t PgUp = 73;
inline constexpr uint8_t KeypadMinus = 74;
inline constexpr uint8_t Left = 75;
inline constexpr uint8_t Keypad5 = 76;
inline constexpr uint8_t Right = 77;
inline constexpr uint8_t KeypadPlus = 78;
inline constexpr uint8_t End = 79;
inline constexpr uint8_t Down = 80;
inline constexpr uint8_t PgDn = 81;
inline constexpr uint8_t Ins = 82;
inline constexpr uint8_t Del = 83;

// Whether a scan code is one of the keypad's digit and cursor block (7 ... ".", with keypad -
// and + between them): what a keypad digit or "." carries beside its character, as the main
// block's digits and period never do.
constexpr bool IsKeypad(uint8_t scanCode) {
    return scanCode >= Home && scanCode <= Del;
}

// With Ctrl.
inline constexpr uint8_t CtrlLeft = 115;
inline constexpr uint8_t CtrlRight = 116;
inline constexpr uint8_t CtrlEnd = 117;
inline constexpr uint8_t CtrlPgDn = 118;
inline constexpr uint8_t CtrlHome = 119;
inline constexpr uint8_t CtrlPgUp = 132;
inline constexpr uint8_t CtrlUp = 141;
inline constexpr uint8_t CtrlKeypadMinus = 142;
inline constexpr uint8_t CtrlKeypad5 = 143;
inline constexpr uint8_t CtrlKeypadPlus = 144;
inline constexpr uint8_t CtrlDown = 145;
inline constexpr uint8_t CtrlIns = 146;
inline constexpr uint8_t CtrlDel = 147;
inline constexpr uint8_t CtrlTab = 148;
inline constexpr uint8_t CtrlKeypadSlash = 149;
inline constexpr uint8_t CtrlKeypadStar = 150;

// With Alt. The digit row, the cursor keys and some keypad keys have codes of their own; the
// letters and most other keys report their make code.
inline constexpr uint8_t Alt1 = 120;
inline constexpr uint8_t Alt2 = 121;
inline constexpr uint8_t Alt3 = 122;
inline constexpr uint8_t Alt4 = 123;
inline constexpr uint8_t Alt5 = 124;
inline constexpr uint8_t Alt6 = 125;
inline constexpr uint8_t Alt7 = 126;
inline constexpr uint8_t Alt8 = 127;
inline constexpr uint8_t Alt9 = 128;
inline constexpr uint8_t Alt0 = 129;
inline constexpr uint8_t AltMinus = 130;
inline constexpr uint8_t AltEquals = 131;
inline constexpr uint8_t AltHome = 151;
inline constexpr uint8_t AltUp = 152;
inline constexpr uint8_t AltPgUp = 153;
inline constexpr uint8_t AltLeft = 155;
inline constexpr uint8_t AltRight = 157;
inline constexpr uint8_t AltEnd = 159;
inline constexpr uint8_t AltDown = 160;
inline constexpr uint8_t AltPgDn = 161;
inline constexpr uint8_t AltIns = 162;
inline constexpr uint8_t AltDel = 163;
inline constexpr uint8_t AltKeypadSlash = 164;
inline constexpr uint8_t AltTab = 165;
inline constexpr uint8_t AltKeypadEnter = 166;

} // namespace scan

namespace detail {
// Function key n (1 ... 12) in the runs that start at `first` (F1) and `eleventh` (F11).
constexpr uint8_t FunctionKeyIn(int n, uint8_t first, uint8_t eleventh) {
    return static_cast<uint8_t>(n <= 10 ? first + (n - 1) : eleventh + (n - 11));
}
} // namespace detail

// The scan code of function key n (1 ... 12), alone and with Shift, Ctrl or Alt.
constexpr uint8_t FunctionKey(int n) {
    return detail::FunctionKeyIn(n, scan::F1, scan::F11);
}
constexpr uint8_t ShiftFunctionKey(int n) {
    return detail::FunctionKeyIn(n, scan::ShiftF1, scan::ShiftF11);
}
constexpr uint8_t CtrlFunctionKey(int n) {
    return detail::FunctionKeyIn(n, scan::CtrlF1, scan::CtrlF11);
}
constexpr uint8_t AltFunctionKey(int n) {
    return detail::FunctionKeyIn(n, scan::AltF1, scan::AltF11);
}

// The key text of an extended key: a zero byte and the scan code.
inline std::string ExtendedKey(uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// The key text of a key with a character code: that one byte.
inline std::string CharacterKey(uint8_t code) {
    return std::string(1, static_cast<char>(code));
}

} // namespace qb
