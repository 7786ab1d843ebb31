// The character sets compiled into the programs, generated at build time by tools/font_tool
// from GNU Unifont and Spleen:
//  - the system 8x16 set, the one the BIOS keeps for graphics modes: all 256 code page 437
//    codes, 16 bytes a glyph, code 0 blank;
//  - the 8x14 set, the same glyphs without their top and bottom rows;
//  - the built-in 8x8 set: codes 32-126 only, 8 bytes a glyph, every other code blank.
// Bit 7 of a glyph byte is the leftmost pixel; a 1 bit is ink.
#pragma once

#include <array>
#include <cstdint>

namespace qb {

extern const std::array<uint8_t, 256 * 16> kSystemFont8x16;
extern const std::array<uint8_t, 256 * 14> kSystemFont8x14;
extern const std::array<uint8_t, 256 * 8> kRomFont8x8;

} // namespace qb
