#include "desktop/sdl_mouse_events.h"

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

} // namespace qb
