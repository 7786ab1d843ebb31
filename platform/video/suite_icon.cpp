// The suite's icon, kept as a table of rows with a letter for each pixel's colour.
#include "video/suite_icon.h"

#include <array>
#include <cstddef>

namespace qb {

namespace {

// Each letter is a palette colour (see kColours).
constexpr std::array<const char*, kSuiteIconSize> kIcon = {
    "CCCCCCCCCCCCCCCC", //
    "CbbbKbbbbbbKbbbD", // the rings of a calendar page
    "CbRRKRRRRRRKRRbD", // the title strip
    "CbRYYYYYYYYYYRbD", //
    "CbRRRRRRRRRRRRbD", //
    "CbbbbbbbbbbbbbbD", //
    "CbWWDWWDMMDWWDbD", // day cells: plain, plain, lit, plain
    "CbWGDWGDMmDWGDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CbWWDrrDWWDWWDbD", // plain, selected, plain, plain
    "CbWGDrRDWGDWGDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CbWWDWWDWWDMMDbD", // plain, plain, plain, lit
    "CbWGDWGDWGDMmDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CDDDDDDDDDDDDDDD", //
};

struct Colour {
    char letter;
    int index; // palette index
};
constexpr Colour kColours[] = {
    {'K', 0},  // black: the rings
    {'R', 4},  // red: the title strip's face
    {'m', 5},  // magenta: a lit indicator's face
    {'G', 7},  // light grey: a day cell's face
    {'D', 8},  // dark grey: every dark edge
    {'b', 9},  // light blue: the window's face
    {'C', 11}, // light cyan: the window's light edge
    {'r', 12}, // light red: the selected day's light edge
    {'M', 13}, // light magenta: a lit indicator's light edge
    {'Y', 14}, // yellow: the caption
    {'W', 15}, // white: a cell's light edge
};

} // namespace

int SuiteIconColour(int x, int y) {
    const char letter = kIcon[static_cast<size_t>(y)][x];
    for (const Colour& c : kColours) {
        if (c.letter == letter) {
            return c.index;
        }
    }
    return -1;
}

} // namespace qb
