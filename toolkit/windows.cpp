// Captions, bevels, windows, opaque text and font loading.
#include "windows.h"

#include "dos/image_load.h"
#include "font_text.h"
#include "host/program_end.h"

#include <algorithm>

namespace qb {

namespace {

// The current font buffer: 2,049 sixteen-bit words.
constexpr size_t kFontBufferBytes = 4098;

// Keeps the low four bits, so a number outside 0 to 15 still gives a palette index: 17 becomes 1
// and -1 becomes 15. A special value such as kNoShadow must be tested before it goes through here.
uint8_t Colour(int value) {
    return static_cast<uint8_t>(value & 0x0F);
}

} // namespace

std::string FontFileName(int16_t number) {
    return "FONT" + std::to_string(number) + ".FNT";
}

namespace {

void LoadFontFile(Toolkit& tk, int16_t number) {
    const std::string name = FontFileName(number);
    // The current directory's copy, else the suite's own copy in the data folder.
    const std::optional<std::string> local = tk.pc.files().Resolve(name);
    std::string path = local ? *local : std::string();
    std::optional<FileStamp> stamp;
    if (local) {
        stamp = StampOfFile(path);
    } else if (!tk.dataDir.empty()) {
        path = tk.dataDir + "/" + name;
        stamp = StampOfFile(path);
    }
    if (!stamp)
        throw FatalError("Cannot open " + name + ": font file not found");

    FontInit(tk);
    const auto known =
        std::find_if(tk.loadedFonts.begin(), tk.loadedFonts.end(),
                     [&](const Toolkit::LoadedFont& f) { return f.number == number; });
    if (known != tk.loadedFonts.end() && known->path == path && known->stamp == *stamp) {
        tk.font = known->buffer; // the file is as it was when it was read
        return;
    }
    std::vector<uint8_t> image;
    if (local) {
        image = LoadImage(tk.pc.files(), name);
    } else {
        // The suite's copy is read at the path whose stamp was just taken. No listing of the
        // data folder: its directory watch would be made only to be closed again, and closing
        // a watch waits for the kernel to let go of it (milliseconds, on a busy host).
        image = LoadImageFile(path);
    }
    std::vector<uint8_t> buffer(kFontBufferBytes, 0);
    std::copy_n(image.begin(), std::min(image.size(), buffer.size()), buffer.begin());
    tk.font = buffer;
    if (known != tk.loadedFonts.end()) {
        *known = Toolkit::LoadedFont{number, path, *stamp, std::move(buffer)};
    } else {
        tk.loadedFonts.push_back(Toolkit::LoadedFont{number, path, *stamp, std::move(buffer)});
    }
}

} // namespace

void LoadFont(Toolkit& tk, int16_t number) {
    // Before the first font there is nothing to fall back on, so a failure here goes on to the
    // caller.
    if (tk.font.empty()) {
        LoadFontFile(tk, number);
        return;
    }
    try {
        LoadFontFile(tk, number);
        // A load that worked makes the program forget the failures already told, so the same one
        // is reported again if it comes back later.
        tk.fontFailures.clear();
    } catch (const FatalError& error) {
        // The file went bad while the program runs (replaced, truncated, removed). Ending the
        // program here, before the user could save, would lose unsaved text: the font in use
        // stays, and the user hears of it once.
        if (tk.fontFailures.insert(error.what()).second) {
            tk.pc.Warn(std::string(error.what()) + "; the font already loaded stays in use");
        }
    }
}

void DrawText(Toolkit& tk, const std::string& text, int16_t x, int16_t y, int16_t style,
              int16_t colour, int16_t spacing, int16_t underline, int16_t inverse) {
    Vga& vga = tk.pc.vga();
    const bool colourLook = tk.colourMode == "1";
    // Held as int because styles 3 and 4 subtract 8 from it.
    const int c = colour;
    // The plain look keeps only blue and red; every other colour becomes black.
    const int plain = (c == 1 || c == 4) ? c : 0;
    auto normal = [&](int px, int py, int col) {
        FontText(vga, text, static_cast<int16_t>(px), static_cast<int16_t>(py), spacing, 0,
                 static_cast<int16_t>(col), tk.font);
    };
    auto tall = [&](int px, int py, int col) {
        FontTextTall(vga, text, static_cast<int16_t>(px), static_cast<int16_t>(py), spacing, 0,
                     static_cast<int16_t>(col), tk.font);
    };
    // Only the value 1 underlines, whereas a nonzero inverse of whatever value counts as set.
    const bool underlined = underline == 1;
    // Shadow and face colours of the colour look: black shadow under the face colour, or the
    // other way round when inverse.
    const int shadow = inverse != 0 ? c : 0;
    const int face = inverse != 0 ? 0 : c;
    switch (style) {
    case 1:
        if (colourLook) {
            // The shadow goes first, one pixel right of and below the face, so that the face
            // covers it where they overlap. For y = 20 they are drawn at 17 and 16.
            normal(x + 1, y - 3, shadow);
            normal(x, y - 4, face);
            if (underlined) {
                // The underline spans seven pixels from x, not the whole caption, so it marks the
                // first character.
                vga.FillBox(x + 1, y + 9, x + 7, y + 10, Colour(shadow));
                vga.Line(x, y + 9, x + 6, y + 9, Colour(face));
            }
        } else {
            // Inverse takes the colour as given; only the normal state is reduced to blue, red or
            // black.
            normal(x, y - 4, inverse != 0 ? c : plain);
            if (underlined)
                vga.FillBox(x, y + 8, x + 6, y + 9, Colour(inverse != 0 ? c : 0));
        }
        break;
    case 2:
        if (colourLook) {
            tall(x + 1, y - 6, shadow);
            tall(x, y - 7, face);
            if (underlined) {
                vga.FillBox(x + 1, y + 17, x + 7, y + 19, Colour(shadow));
                vga.Line(x, y + 17, x + 6, y + 17, Colour(face));
            }
        } else {
            tall(x + 1, y - 7, inverse != 0 ? c : plain);
            if (underlined)
                vga.FillBox(x, y + 16, x + 6, y + 17, Colour(inverse != 0 ? c : 0));
        }
        break;
    case 3:
        if (colourLook) {
            // The given colour goes up and to the left, then the one eight lower is drawn over it
            // as the body: 15 gives 7 and 12 gives 4. Colours 8 to 15 keep that result within 0 to
            // 7. Inverse and underline play no part in styles 3 and 4.
            tall(x - 1, y - 6, c);
            tall(x, y - 5, c - 8);
        } else {
            tall(x, y - 5, c);
        }
        break;
    case 4:
        if (!tk.style4Captions)
            break;
        if (colourLook) {
            normal(x - 1, y - 4, c);
            normal(x, y - 3, c - 8);
        } else {
            normal(x, y - 3, c);
        }
        break;
    default:
        break;
    }
}

void DrawText(Toolkit& tk, const Caption& caption, int16_t inverse) {
    DrawText(tk, std::string(caption.text), caption.x, caption.y, caption.style, caption.colour,
             caption.spacing, caption.underline, inverse);
}

void DrawBevel(Vga& vga, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pressed,
               int16_t light, int16_t dark, int16_t face) {
    // Raised, the top and left edges are light and the right and bottom ones dark. Pressed, only
    // the top line is dark and the other edges take the face colour, so they vanish into it.
    const uint8_t first = Colour(pressed != 0 ? dark : light);
    const uint8_t lightSide = Colour(pressed != 0 ? face : light);
    const uint8_t darkSide = Colour(pressed != 0 ? face : dark);
    vga.Line(x1, y1, x2, y1, first);
    vga.Line(x1, y1 + 1, x1, y2 - 1, lightSide);
    vga.Line(x2, y1 + 1, x2, y2 - 1, darkSide);
    vga.Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1, darkSide);
    // The bottom edge lies on rows y2 - 1 and y2 - 2, and row y2 is not painted. With corners
    // 10,10 and 50,50 the face fills columns 11 to 48 and rows 11 to 47.
    vga.Line(x1, y2 - 1, x2, y2 - 1, darkSide);
    vga.Line(x1, y2 - 2, x2, y2 - 2, darkSide);
    vga.FillBox(x1 + 1, y1 + 1, x2 - 2, y2 - 3, Colour(face));
}

void DrawBevel(Toolkit& tk, const Rect& rect, const PanelLook& look) {
    DrawBevel(tk.pc.vga(), rect.x1, rect.y1, rect.x2, rect.y2, 0, look.light, look.dark, look.face);
}

void DrawWindow(Vga& vga, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t light,
                int16_t dark, int16_t face, int16_t frame, int16_t shadow) {
    const uint8_t l = Colour(light);
    const uint8_t d = Colour(dark);
    vga.Line(x1, y1, x2, y1, l);
    vga.Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1, l);
    vga.Line(x1 + 2, y1 + 2, x2 - 2, y1 + 2, l);
    vga.Line(x1, y1 + 1, x1, y2, l);
    vga.Line(x1 + 1, y1 + 2, x1 + 1, y2 - 1, l);
    vga.Line(x1 + 2, y1 + 3, x1 + 2, y2 - 2, l);
    // Each dark line is one pixel shorter at both ends than the one outside it, which gives
    // slanted corners. They come after the light lines because they overwrite their ends at the
    // top right and bottom left.
    for (int i = 0; i < 4; ++i)
        vga.Line(x2 - i, y1 + i, x2 - i, y2 - i, d);
    for (int i = 0; i < 4; ++i)
        vga.Line(x1 + i, y2 - i, x2 - i, y2 - i, d);
    vga.FillBox(x1 + 3, y1 + 3, x2 - 4, y2 - 4, Colour(face));
    // Three pixels of face remain between the edges and this frame on all four sides.
    vga.Box(x1 + 6, y1 + 6, x2 - 7, y2 - 7, Colour(frame));
    // Compared unmasked, since Colour would turn the marker into an ordinary colour. The two
    // strips are six pixels wide, and the lower one also fills the corner.
    if (shadow != kNoShadow) {
        vga.FillBox(x2 + 1, y1 + 6, x2 + 6, y2, Colour(shadow));
        vga.FillBox(x1 + 6, y2 + 1, x2 + 6, y2 + 6, Colour(shadow));
    }
    // The black outline lies one pixel outside the given corners and comes last, over the shadow's
    // inner edge. With a shadow, the window covers x1 - 1 to x2 + 6 and y1 - 1 to y2 + 6, which
    // matters when saving what lies beneath.
    vga.Box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0);
}

void DrawWindow(Toolkit& tk, const Rect& rect, const WindowLook& look) {
    DrawWindow(tk.pc.vga(), rect.x1, rect.y1, rect.x2, rect.y2, look.light, look.dark, look.face,
               look.frame, look.shadow);
}

void PutText(Toolkit& tk, const std::string& text, int16_t x, int16_t y, int16_t foreground,
             int16_t background) {
    Vga& vga = tk.pc.vga();
    // The box reaches one column past the last cell: two characters at x = 0 clear columns 0 to
    // 16. Text drawn to the left of existing text therefore also paints that text's first pixel
    // column.
    vga.FillBox(x, y, x + 8 * static_cast<int>(text.size()), y + 15, Colour(background));
    FontText(vga, text, x, y, 8, 0, foreground, tk.font);
}

void PutCellText(Toolkit& tk, const std::string& text, int16_t row, int16_t column,
                 int16_t foreground, int16_t background) {
    // Rows and columns count from 1: row 2, column 3 starts at x = 16, y = 16.
    PutText(tk, text, static_cast<int16_t>(8 * (column - 1)), static_cast<int16_t>(16 * (row - 1)),
            foreground, background);
}

} // namespace qb
