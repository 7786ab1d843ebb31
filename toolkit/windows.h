// The suite's look: captions whose appearance follows the colour mode (DrawText), bevelled
// panels (DrawBevel), framed windows and buttons (DrawWindow), text on an opaque background
// (PutText, PutCellText), and the loading of the current font (LoadFont). Corners are
// inclusive pixel coordinates; colours are palette indices 0-15 (colours.h names them). None
// of these routines hides the mouse pointer: callers hide it around drawing.
//
// Besides the forms that take every coordinate and colour, DrawWindow, DrawBevel and DrawText
// take a rectangle, a named look (looks.h) and a caption, so that a screen's tables of
// elements stay tables of named rows.
#pragma once

#include "looks.h"
#include "rect.h"
#include "toolkit.h"
#include "video/vga.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// A caption as DrawText draws it, all but the inverse flag: a button's caption is inverse
// exactly while the button shows pressed, so each drawing says which.
struct Caption {
    std::string_view text;
    int16_t x, y;
    int16_t style;
    int16_t colour;
    int16_t spacing;
    int16_t underline = 0;
};

// The name of a suite font file: "FONT" + the number in decimal + ".FNT".
std::string FontFileName(int16_t number);

// Loads the suite font of that number into a fresh 4,098-byte buffer and makes it the current
// font. The file is looked for in the current directory, then in the toolkit's data folder;
// when neither has it, or it is not a font image, the first load ends the program (FatalError
// naming the file); a later one keeps the font already loaded and says so once on the
// machine's messages. A length word beyond the buffer loads only what the buffer holds.
void LoadFont(Toolkit& tk, int16_t number);

// A caption at the reference point (x, y) in the current font. style 1 (8x16 cells) and 2
// (8x32) are the suite's captions, 3 and 4 embossed ones (style 4 draws nothing while the
// toolkit's style4Captions is off); any other style draws nothing. spacing is the horizontal
// step per character; underline = 1 underlines the first character; inverse != 0 gives dark
// text with a coloured shadow. The Caption form draws caption with that inverse flag.
void DrawText(Toolkit& tk, const std::string& text, int16_t x, int16_t y, int16_t style,
              int16_t colour, int16_t spacing, int16_t underline, int16_t inverse);
void DrawText(Toolkit& tk, const Caption& caption, int16_t inverse);

// A panel with a one-pixel light top and left edge, a two-pixel dark right and bottom edge and
// a filled face; row y2 itself is never drawn.
void DrawBevel(Vga& vga, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pressed,
               int16_t light, int16_t dark, int16_t face);
// The panel raised (pressed 0) in the look's colours.
void DrawBevel(Toolkit& tk, const Rect& rect, const PanelLook& look);

// A window or button: a three-pixel light and four-pixel dark bevel, a face, a frame line
// inside it, a drop shadow to the right and below unless shadow is kNoShadow (-1), and a black
// outline one pixel outside.
void DrawWindow(Vga& vga, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t light,
                int16_t dark, int16_t face, int16_t frame, int16_t shadow);
void DrawWindow(Toolkit& tk, const Rect& rect, const WindowLook& look);

// Fills (x, y)-(x + 8 * length, y + 15) with the background, then draws the text in the current
// font at (x, y), step (8, 0), in the foreground.
void PutText(Toolkit& tk, const std::string& text, int16_t x, int16_t y, int16_t foreground,
             int16_t background);

// PutText at the text cell (row, column), both 1-based.
void PutCellText(Toolkit& tk, const std::string& text, int16_t row, int16_t column,
                 int16_t foreground, int16_t background);

} // namespace qb
