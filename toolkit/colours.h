// The sixteen colours of the screen: the palette indices of mode 12h with the default palette,
// by the names the colours show as. Every drawing routine takes these indices.
#pragma once

#include <cstdint>

namespace qb::colours {

inline constexpr int16_t kBlack = 0;
inline constexpr int16_t kBlue = 1;
inline constexpr int16_t kGreen = 2;
inline constexpr int16_t kCyan = 3;
inline constexpr int16_t kRed = 4;
inline constexpr int16_t kMagenta = 5;
inline constexpr int16_t kBrown = 6;
inline constexpr int16_t kLightGrey = 7;
inline constexpr int16_t kDarkGrey = 8;
inline constexpr int16_t kBrightBlue = 9;
inline constexpr int16_t kBrightGreen = 10;
inline constexpr int16_t kBrightCyan = 11;
inline constexpr int16_t kBrightRed = 12;
inline constexpr int16_t kBrightMagenta = 13;
inline constexpr int16_t kYellow = 14;
inline constexpr int16_t kWhite = 15;

} // namespace qb::colours
