// Code page 437, the character set of the suite's texts, screens and files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// The Unicode code point shown for each code: 0 is blank (U+0000), 1-31 and 127 are the
// PC's graphic symbols, 32-126 ASCII, 128-255 the accented letters, box drawing and shades.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The code page 437 code of a code point, when it has one. Control characters 1-31 map to
// themselves, so that only printable text should be passed here.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Turns UTF-8 text into code page 437 bytes, dropping what the code page lacks (and
// malformed sequences).
std::string Utf8ToCp437(std::string_view utf8);

// Turns code page 437 bytes into UTF-8 (code 0 becomes a blank).
std::string Cp437ToUtf8(std::string_view cp437);

// The capital of a code page 437 letter, for comparisons that ignore case: a-z, and the small
// letters whose capital the code page also holds (ç ü é ä å æ ö ñ σ φ); every other code as it
// is.
uint8_t Cp437Upper(uint8_t code);

} // namespace qb
