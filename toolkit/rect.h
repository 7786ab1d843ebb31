// Rect, the one rectangle of the screens: the corners a window or a button is drawn between,
// and the mouse area it answers to.
#pragma once

#include <cstdint>

namespace qb {

// A rectangle of pixels. Drawn, both corners are inclusive. As a mouse area only the points
// strictly inside count: a click on a button's outermost line is a click on nothing.
struct Rect {
    int16_t x1, y1, x2, y2;

    constexpr bool Contains(int16_t x, int16_t y) const {
        return x > x1 && x < x2 && y > y1 && y < y2;
    }
};

} // namespace qb
