// The host's mouse as the mouse driver takes it: SDL's motion, button and wheel events turned
// into driver calls.
//
// Only motion moves the pointer. SDL gives a button event the position of its last motion
// event, which the driver has taken already, and a mouse reset leaves the driver's pointer on
// the host pointer. A button change records its press where the driver's pointer is, which is
// where the user sees it: the host's own cursor is hidden over the window.
#pragma once

#include "bios/mouse_driver.h"

#include <SDL_events.h>

#include <functional>

namespace qb {

// Turns a position in window units into a point of the 640x480 screen.
using WindowToScreen = std::function<void(int windowX, int windowY, int& x, int& y)>;

// Gives `mouse` what one SDL event says about the host's mouse. True for a motion, a change of
// the left, right or middle button and a turn of the wheel towards or away from the user;
// false for other events, other buttons and sideways turns.
bool TakeMouseEvent(const SDL_Event& event, MouseDriver& mouse, const WindowToScreen& toScreen);

} // namespace qb
