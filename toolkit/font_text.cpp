// The bitmap text renderer: glyph rows painted through set/reset and the bit mask.
#include "font_text.h"

#include "video/system_fonts.h"

namespace qb {

namespace {

// One display byte: the bit mask selects the pixels that take the set/reset colour; the read
// first loads the latches so that every other pixel is written back as it was. A byte whose
// mask is empty would change nothing, so it is skipped.
inline void PaintByte(Vga& vga, int32_t offset, uint8_t mask) {
    if (mask == 0)
        return;
    const auto at = static_cast<uint32_t>(offset);
    vga.SetGc(Vga::kBitMask, mask);
    vga.Read(at);
    vga.Write(at, 0xFF);
}

inline int32_t ByteOffset(int x, int y) {
    return y * Vga::kBytesPerLine + (x >> 3);
}

// An 8-pixel pattern at (x, y): shifted by x mod 8 across two display bytes.
inline void PaintRow8(Vga& vga, int x, int y, uint8_t pattern) {
    if (pattern == 0)
        return;
    const int shift = x & 7;
    const int32_t offset = ByteOffset(x, y);
    PaintByte(vga, offset, static_cast<uint8_t>(pattern >> shift));
    if (shift != 0)
        PaintByte(vga, offset + 1, static_cast<uint8_t>(pattern << (8 - shift)));
}

// A 16-pixel pattern at (x, y), across three display bytes.
inline void PaintRow16(Vga& vga, int x, int y, uint16_t pattern) {
    if (pattern == 0)
        return;
    const int shift = x & 7;
    const int32_t offset = ByteOffset(x, y);
    const uint32_t wide = static_cast<uint32_t>(pattern) << (8 - shift); // 24 bits
    PaintByte(vga, offset, static_cast<uint8_t>(wide >> 16));
    PaintByte(vga, offset + 1, static_cast<uint8_t>(wide >> 8));
    PaintByte(vga, offset + 2, static_cast<uint8_t>(wide));
}

// Bit 7 of the row becomes bits 15 and 14, ... bit 0 becomes bits 1 and 0.
constexpr uint16_t Doubled(uint8_t row) {
    uint16_t out = 0;
    for (int k = 0; k < 8; ++k) {
        if (row & (1 << k))
            out |= static_cast<uint16_t>(3u << (2 * k));
    }
    return out;
}

struct DoubledTable {
    uint16_t row[256];
    constexpr DoubledTable() : row() {
        for (int b = 0; b < 256; ++b)
            row[b] = Doubled(static_cast<uint8_t>(b));
    }
};
constexpr DoubledTable kDoubled;

enum class Cell { kPlain, kTall, kWide };

// Steps 1-3 of every variant: registers set up for set/reset in the colour, each glyph painted
// at the pen, registers put back.
template <Cell cell>
Pen DrawGlyphs(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
               int16_t colour, const uint8_t* glyphs, int rowsPerGlyph) {
    vga.SetMapMask(0x0F);
    vga.SetGc(Vga::kEnableSetReset, 0x0F);
    vga.SetGc(Vga::kSetReset, static_cast<uint8_t>(colour & 0x0F));
    int16_t penX = x;
    int16_t penY = y;
    for (const char ch : text) {
        if (glyphs != nullptr) {
            const uint8_t* glyph = glyphs + static_cast<uint8_t>(ch) * rowsPerGlyph;
            for (int r = 0; r < rowsPerGlyph; ++r) {
                if constexpr (cell == Cell::kPlain) {
                    PaintRow8(vga, penX, penY + r, glyph[r]);
                } else if constexpr (cell == Cell::kTall) {
                    PaintRow8(vga, penX, penY + 2 * r, glyph[r]);
                    PaintRow8(vga, penX, penY + 2 * r + 1, glyph[r]);
                } else {
                    PaintRow16(vga, penX, penY + r, kDoubled.row[glyph[r]]);
                }
            }
        }
        penX = static_cast<int16_t>(penX + dx);
        penY = static_cast<int16_t>(penY + dy);
    }
    vga.SetGc(Vga::kEnableSetReset, 0);
    vga.SetGc(Vga::kBitMask, 0xFF);
    return {penX, penY};
}

const uint8_t* LoadedGlyphs(std::span<const uint8_t> font) {
    return font.size() >= kFontGlyphBytes ? font.data() : nullptr;
}

constexpr int kFontRows = 16;
constexpr int kRomRows = 8;

} // namespace

Pen FontText(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
             int16_t colour, std::span<const uint8_t> font) {
    return DrawGlyphs<Cell::kPlain>(vga, text, x, y, dx, dy, colour, LoadedGlyphs(font), kFontRows);
}

Pen FontTextTall(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                 int16_t colour, std::span<const uint8_t> font) {
    return DrawGlyphs<Cell::kTall>(vga, text, x, y, dx, dy, colour, LoadedGlyphs(font), kFontRows);
}

Pen FontTextWide(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                 int16_t colour, std::span<const uint8_t> font) {
    return DrawGlyphs<Cell::kWide>(vga, text, x, y, dx, dy, colour, LoadedGlyphs(font), kFontRows);
}

Pen RomText(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
            int16_t colour) {
    return DrawGlyphs<Cell::kPlain>(vga, text, x, y, dx, dy, colour, kRomFont8x8.data(), kRomRows);
}

Pen RomTextTall(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t dx, int16_t dy,
                int16_t colour) {
    return DrawGlyphs<Cell::kTall>(vga, text, x, y, dx, dy, colour, kRomFont8x8.data(), kRomRows);
}

BiosFontSets FontInit(Toolkit& tk) {
    BiosFontSets sets{kSystemFont8x14.data(), kSystemFont8x16.data()};
    tk.font8x14 = sets.font8x14;
    return sets;
}

} // namespace qb
