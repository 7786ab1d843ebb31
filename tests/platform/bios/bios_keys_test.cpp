// Tests of the key names' rules: the function keys alone and with Shift, Ctrl and Alt (where
// F11 and F12 leave the run of F1-F10), Ctrl with a letter, and the two key-text builders.
#include "bios/bios_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

std::string Bytes(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        shown += "\\" + std::to_string(c);
    }
    return shown;
}

TEST(BiosKeysTest, FunctionKeysAloneAndWithShiftCtrlAlt) {
    struct Case {
        int n;
        int plain, shift, ctrl, alt;
    };
    const std::vector<Case> cases = {
        {.n = 1, .plain = 59, .shift = 84, .ctrl = 94, .alt = 104},
        {.n = 2, .plain = 60, .shift = 85, .ctrl = 95, .alt = 105},
        {.n = 3, .plain = 61, .shift = 86, .ctrl = 96, .alt = 106},
        {.n = 4, .plain = 62, .shift = 87, .ctrl = 97, .alt = 107},
        {.n = 5, .plain = 63, .shift = 88, .ctrl = 98, .alt = 108},
        {.n = 6, .plain = 64, .shift = 89, .ctrl = 99, .alt = 109},
        {.n = 7, .plain = 65, .shift = 90, .ctrl = 100, .alt = 110},
        {.n = 8, .plain = 66, .shift = 91, .ctrl = 101, .alt = 111},
        {.n = 9, .plain = 67, .shift = 92, .ctrl = 102, .alt = 112},
        {.n = 10, .plain = 68, .shift = 93, .ctrl = 103, .alt = 113},
        {.n = 11, .plain = 133, .shift = 135, .ctrl = 137, .alt = 139},
        {.n = 12, .plain = 134, .shift = 136, .ctrl = 138, .alt = 140},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int{FunctionKey(c.n)}, c.plain) << "F" << c.n;
        EXPECT_EQ(int{ShiftFunctionKey(c.n)}, c.shift) << "Shift+F" << c.n;
        EXPECT_EQ(int{CtrlFunctionKey(c.n)}, c.ctrl) << "Ctrl+F" << c.n;
        EXPECT_EQ(int{AltFunctionKey(c.n)}, c.alt) << "Alt+F" << c.n;
    }
}

TEST(BiosKeysTest, CtrlWithALetterInEitherCase) {
    struct Case {
        char letter;
        int code;
    };
    const std::vector<Case> cases = {
        {'a', 1}, {'A', 1}, {'n', 14}, {'N', 14}, {'P', 16}, {'Y', 25}, {'z', 26}, {'Z', 26},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int{control::Ctrl(c.letter)}, c.code) << "Ctrl+" << c.letter;
    }
}

TEST(BiosKeysTest, KeyTexts) {
    struct Case {
        const char* what;
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"extended key", ExtendedKey(0x4D), std::string("\0\x4D", 2)},
        {"extended key with scan code 0 keeps both bytes", ExtendedKey(0), std::string(2, '\0')},
        {"extended key above 127", ExtendedKey(0x84), std::string("\0\x84", 2)},
        {"control code", CharacterKey(0x1B), "\x1B"},
        {"character above 127", CharacterKey(0x82), "\x82"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.text), Bytes(c.bytes)) << c.what;
    }
}

} // namespace
} // namespace qb
