// The waiting that the screens share: the mouse read as one value, the wait until its buttons
// are let go, and the wait for a key or a click in one of a table of named areas, which the
// screens that offer a few choices (menus, dialogs, confirmations) run. A click is the left
// button alone, read in the pass it is down; every wait polls without blocking, so that the
// machine rests between passes that find nothing.
#pragma once

#include "rect.h"
#include "toolkit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qb {

// One reading of the mouse, as MouseState gives it (zeros without a mouse).
struct MouseReading {
    int16_t x = 0;
    int16_t y = 0;
    int16_t buttons = 0; // bit 0 left, 1 right, 2 middle

    // The left button alone: what every screen takes as a click.
    bool LeftAlone() const { return buttons == 1; }
};

MouseReading ReadMouse(Toolkit& tk);

// Reads the mouse until no button is down; reads it once when none is. Screens call it before
// they act on a click that must not reach whatever they draw next.
void WaitForButtonRelease(Toolkit& tk);

// A mouse area and the key text (never empty) a left click strictly inside it stands for.
struct KeyArea {
    Rect rect;
    std::string_view key;
};

// The areas of a screen's table of elements whose rows have a `rect` and a `key`, in its
// order: the table keeps its rows, and the wait gets its areas.
template <typename Row, size_t n>
constexpr std::array<KeyArea, n> KeyAreasOf(const std::array<Row, n>& rows) {
    std::array<KeyArea, n> areas{};
    for (size_t i = 0; i < n; ++i) {
        areas[i] = {rows[i].rect, rows[i].key};
    }
    return areas;
}

// The key of the first area, in table order, that contains (x, y); empty when none does.
std::string_view AreaKeyAt(std::span<const KeyArea> areas, int16_t x, int16_t y);

// Where a wait's pass refreshes the clock: before its key read, or after its mouse read.
enum class ClockTurn { BeforeKey, AfterMouse };

// The clock a wait keeps up to date: `refresh` is called once every pass; empty, the wait has
// no clock.
struct WaitClock {
    std::function<void()> refresh;
    ClockTurn turn = ClockTurn::BeforeKey;
};

// Waits for one of the areas' keys and returns it. Each pass reads one key without waiting,
// upper-cased (a-z as A-Z), then the mouse: a click inside an area replaces that pass's key by
// the area's key. The pass ends the wait when its key is one of the areas' keys; any other key
// is dropped. The clock, if any, is refreshed at its turn in every pass, the last one included.
std::string WaitForKeyOrArea(Toolkit& tk, std::span<const KeyArea> areas,
                             const WaitClock& clock = {});

} // namespace qb
