// Transparent bitmap text: strings painted glyph by glyph from the current font (8x16 glyphs)
// or the built-in 8x8 set, in one colour, only where glyph bits are 1. Whole glyph rows go
// through the VGA set/reset and bit-mask registers, a read-then-write per display byte, so
// that 0 bits leave the screen as it was. No clipping and no control characters: every code
// is drawn as its glyph.
//
// Every routine takes the text, the pen (x, y) = top-left pixel of the first glyph cell, the
// step (dx, dy) added after each character and a colour 0-15, and returns the pen after the
// last character. The register protocol leaves map mask 0Fh, set/reset disabled, bit mask
// FFh and the set/reset register holding the colour; it expects write mode 0 with plain
// replacement.
#pragma once

#include "toolkit.h"
#include "video/vga.h"

#include <cstdint>
#include <span>
#include <string>

namespace qb {

struct Pen {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const Pen&) const = default;
};

// Bytes of glyph data in a loaded font: 256 glyphs of 16 rows.
inline constexpr size_t kFontGlyphBytes = 256 * 16;

// The current font, 8x16 cells. A font shorter than kFontGlyphBytes (none loaded yet) paints
// nothing but still moves the pen.
Pen FontText(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
             int16_t colour, std::span<const uint8_t> font);
// The current font, 8x32 cells: every glyph row on two scan lines.
Pen FontTextTall(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                 int16_t colour, std::span<const uint8_t> font);
// The current font, 16x16 cells: every glyph bit doubled across.
Pen FontTextWide(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                 int16_t colour, std::span<const uint8_t> font);
// The built-in 8x8 set, 8x8 cells.
Pen RomText(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
            int16_t colour);
// The built-in 8x8 set, 8x16 cells: every glyph row on two scan lines.
Pen RomTextTall(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                int16_t colour);

// The character sets the video BIOS reports: the 8x14 set and the current graphics set (the
// 8x16 set in the 640x480 mode).
struct BiosFontSets {
    const uint8_t* font8x14 = nullptr;
    const uint8_t* graphicsFont = nullptr;
};

// Looks both sets up, keeps the 8x14 one in the toolkit for the 8x14 variants and returns both.
BiosFontSets FontInit(Toolkit& tk);

} // namespace qb
