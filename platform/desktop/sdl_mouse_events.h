// The host's mouse as the mouse driver takes it: SDL's motion, button and wheel events turned
// into driver calls, and the host pointer SDL knows of when the window opens or the pointer
// enters it.
//
// Only motion, and the host pointer found over the window, move the pointer. SDL gives a
// button event the position of its last motion event, which the driver has taken already, and
// a mouse reset leaves the driver's pointer on the host pointer. A button change records its
// press where the driver's pointer is, which is where the user sees it: the host's own cursor
// is hidden over the window.
//
// Window positions count window units; the picture is painted into the window's output in
// pixels (more of them on a high-density display) at the scale and place PlaceIn gives for the
// output's size. A position maps through the output's size as it is, not through the last
// frame's: the pointer of a window opened under it comes with the first events, before any
// frame is painted.
#pragma once

#include "bios/mouse_driver.h"

#include <SDL_events.h>

#include <array>
#include <functional>
#include <optional>

namespace qb {

// Turns a position in window units into a point of the 640x480 screen.
using WindowToScreen = std::function<void(int windowX, int windowY, int& x, int& y)>;

// A window's size in window units and its output's in pixels.
struct WindowSizes {
    int windowWidth = 1;
    int windowHeight = 1;
    int outputWidth = 1;
    int outputHeight = 1;
};

// The point of the screen under a window position, the picture placed in the output as
// PlaceIn places it. A position beside the picture gives a point off the screen, which the
// driver moves to the nearest edge.
void ScreenPointOf(int windowX, int windowY, const WindowSizes& sizes, int& x, int& y);

// Gives `mouse` what one SDL event says about the host's mouse. True for a motion, a change of
// the left, right or middle button and a turn of the wheel towards or away from the user;
// false for other events, other buttons and sideways turns.
bool TakeMouseEvent(const SDL_Event& event, MouseDriver& mouse, const WindowToScreen& toScreen);

// Where SDL last saw the host pointer over `window`, in window units; none while SDL has the
// pointer elsewhere (or has not learnt of it yet: on X11 it does with the first events).
std::optional<std::array<int, 2>> HostPointerOver(SDL_Window* window);

// Gives `mouse` the host pointer `over` the window, found as the window opens or the pointer
// enters it: a window opened under a resting pointer, or one the pointer comes into without a
// motion of its own, may see no motion event before the next click, and the click must press
// where the pointer is. True when there was one to take.
bool TakeHostPointer(const std::optional<std::array<int, 2>>& over, MouseDriver& mouse,
                     const WindowToScreen& toScreen);

} // namespace qb
