// Code page 437's capitals: the letters a-z and the small letters whose capital the code page
// holds; every other code stays as it is.
#include "dos/cp437.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(Cp437, CapitalsOfTheCodePagesLetters) {
    struct Case {
        int code, capital;
    };
    const Case kCases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'}, {'`', '`'},
        {'{', '{'},   {'@', '@'},   {'[', '['}, {0x87, 0x80}, // ç Ç
        {0x81, 0x9A},                                         // ü Ü
        {0x82, 0x90},                                         // é É
        {0x84, 0x8E},                                         // ä Ä
        {0x86, 0x8F},                                         // å Å
        {0x91, 0x92},                                         // æ Æ
        {0x94, 0x99},                                         // ö Ö
        {0xA4, 0xA5},                                         // ñ Ñ
        {0xE5, 0xE4},                                         // σ Σ
        {0xED, 0xE8},                                         // φ Φ
        {0x83, 0x83},                                         // â: no Â in the code page
        {0xE1, 0xE1},                                         // ß
        {0x80, 0x80},                                         // capitals stay
        {0x90, 0x90}, {0xE0, 0xE0},                           // α
        {0xFF, 0xFF}, {0x00, 0x00},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(c.code)), c.capital)
            << "code 0x" << std::hex << c.code;
    }
}

} // namespace
} // namespace qb
