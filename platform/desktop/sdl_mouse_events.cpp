#include "desktop/sdl_mouse_events.h"

#include "desktop/presenter.h"

#include <SDL_mouse.h>

#include <algorithm>
#include <cstdint>

namespace qb {

namespace {

// The driver's number of an SDL button (0 left, 1 right, 2 middle); -1 for the others.
int DriverButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

void ScreenPointOf(int windowX, int windowY, const WindowSizes& sizes, int& x, int& y) {
    const Placement placement = PlaceIn(sizes.outputWidth, sizes.outputHeight);
    const int64_t px =
        static_cast<int64_t>(windowX) * sizes.outputWidth / std::max(sizes.windowWidth, 1);
    const int64_t py =
        static_cast<int64_t>(windowY) * sizes.outputHeight / std::max(sizes.windowHeight, 1);
    x = static_cast<int>((px - placement.x) / placement.scale);
    y = static_cast<int>((py - placement.y) / placement.scale);
}

bool TakeMouseEvent(const SDL_Event& event, MouseDriver& mouse, const WindowToScreen& toScreen) {
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        int x = 0;
        int y = 0;
        toScreen(event.motion.x, event.motion.y, x, y);
        mouse.MoveTo(x, y);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The event's position is its last motion's, which the driver has already.
        const int button = DriverButton(event.button.button);
        if (button < 0) {
            return false;
        }
        mouse.SetButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // SDL counts away from the user as positive; a flipped wheel reports the other way.
        const int away =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (away == 0) {
            return false;
        }
        mouse.AddWheel(-away);
        return true;
    }
    default:
        return false;
    }
}

std::optional<std::array<int, 2>> HostPointerOver(SDL_Window* window) {
    if (window == nullptr || SDL_GetMouseFocus() != window) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return std::array<int, 2>{x, y};
}

bool TakeHostPointer(const std::optional<std::array<int, 2>>& over, MouseDriver& mouse,
                     const WindowToScreen& toScreen) {
    if (!over) {
        return false;
    }
    int x = 0;
    int y = 0;
    toScreen((*over)[0], (*over)[1], x, y);
    mouse.MoveTo(x, y);
    return true;
}

} // namespace qb
