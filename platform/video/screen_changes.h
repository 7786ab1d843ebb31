// What a presenter needs to show display memory cheaply: the parts of the picture that changed
// since it was last shown, and those parts painted as 32-bit pixels at a whole-number scale
// with the mouse pointer over them. Once a second the clock's few cells are painted and sent,
// not the whole 640x480 picture.
#pragma once

#include "video/vga.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

// A rectangle of the screen in pixels; empty when width or height is 0.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The mouse pointer's arrow, 11 pixels wide and 16 high, with its hot spot at the top left.
inline constexpr int kPointerWidth = 11;
inline constexpr int kPointerHeight = 16;
// The part of the screen the pointer covers with its hot spot at (x, y).
ScreenRect PointerRect(int x, int y);

// The picture as it was last shown.
class ShownPicture {
public:
    // The rectangles that hold every pixel differing from the picture shown last (all of the
    // screen the first time and after Forget), then takes the new picture as shown. Each
    // rectangle covers one band of 16 scan lines, from its first to its last changed row and
    // from the first to the last changed group of 8 pixels.
    std::vector<ScreenRect> TakeChanges(const Vga& vga);
    // The next TakeChanges reports the whole screen (the window lost its contents).
    void Forget() { valid_ = false; }

private:
    std::array<Vga::Plane, 4> planes_{};
    uint64_t generation_ = 0; // of the picture taken last
    bool valid_ = false;
};

// Pixel values for painting, already in the target's pixel format.
struct PaintColours {
    std::array<uint32_t, 16> palette{};
    uint32_t pointerOutline = 0;
    uint32_t pointerBody = 0;
};

// Where painted pixels go: the address of the painted rect's top-left pixel, the distance
// between rows, and the size of a pixel (2, 3 or 4 bytes, each stored with its low byte first,
// as SDL stores them on a little-endian host).
struct PaintTarget {
    uint8_t* pixels = nullptr;
    int pitchBytes = 0;
    int bytesPerPixel = 4;
};

// Paints `rect` of the picture, with the pointer over it when `pointer` gives its position,
// each pixel as a scale x scale block.
void PaintScaled(const Vga& vga, const ScreenRect& rect, std::optional<std::array<int, 2>> pointer,
                 const PaintColours& colours, int scale, const PaintTarget& target);

} // namespace qb
