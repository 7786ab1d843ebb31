// The shared waits of the screens.
#include "screen_wait.h"

#include "support.h"

#include <algorithm>

namespace qb {

MouseReading ReadMouse(Toolkit& tk) {
    MouseReading reading;
    MouseState(tk, reading.x, reading.y, reading.buttons);
    return reading;
}

void WaitForButtonRelease(Toolkit& tk) {
    while (ReadMouse(tk).buttons != 0) {
    }
}

std::string_view AreaKeyAt(std::span<const KeyArea> areas, int16_t x, int16_t y) {
    const auto hit = std::find_if(areas.begin(), areas.end(),
                                  [&](const KeyArea& area) { return area.rect.Contains(x, y); });
    return hit == areas.end() ? std::string_view() : hit->key;
}

std::string WaitForKeyOrArea(Toolkit& tk, std::span<const KeyArea> areas, const WaitClock& clock) {
    const auto refreshAt = [&](ClockTurn turn) {
        if (clock.refresh && clock.turn == turn) {
            clock.refresh();
        }
    };
    const auto isChoice = [&](const std::string& key) {
        return std::any_of(areas.begin(), areas.end(),
                           [&](const KeyArea& area) { return area.key == key; });
    };
    for (;;) {
        refreshAt(ClockTurn::BeforeKey);
        std::string key = tk.pc.ReadKey();
        UpperCase(key);
        const MouseReading mouse = ReadMouse(tk);
        if (mouse.LeftAlone()) {
            const std::string_view clicked = AreaKeyAt(areas, mouse.x, mouse.y);
            if (!clicked.empty()) {
                key = std::string(clicked);
            }
        }
        refreshAt(ClockTurn::AfterMouse);
        if (isChoice(key)) {
            return key;
        }
    }
}

} // namespace qb
