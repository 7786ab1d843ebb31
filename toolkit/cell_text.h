// Opaque text in whole character cells from the system 8x16 set, for the note editor's window
// and the erase list: every glyph row goes into the planes with VGA write mode 2, one write
// per display byte and colour. A colour with bit 7 set (255 or -1) is transparent: with a
// transparent foreground only the background pixels of each cell are painted, with a
// transparent background only the glyph pixels; both transparent draw nothing. Pixels
// outside the cells are never touched. No bounds checks, no cursor, the mouse pointer is
// left alone.
#pragma once

#include "video/vga.h"

#include <cstdint>
#include <string>

namespace qb {

// The BIOS values the writer works with in the 640x480 mode: the text-column count, used as
// the bytes per scan line, and the character height.
inline constexpr int kBiosTextColumns = 80;
inline constexpr int kBiosCharHeight = 16;

// At the text cell (row, column), both 1-based.
void CellText(Vga& vga, const std::string& text, int16_t row, int16_t column, int16_t foreground,
              int16_t background);

// With the first cell's top-left pixel at (x, y); x need not be a multiple of 8.
void CellTextXY(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t foreground,
                int16_t background);

} // namespace qb
