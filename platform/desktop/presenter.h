// How a frame reaches the window. The desktop machine works out what changed since the last
// frame (ShownPicture, the pointer's old and new place); a presenter paints those parts of the
// screen at the window's scale and sends them. There is one presenter per way of drawing,
// picked once when the window opens:
//
// - `renderer = gpu` in quillbook.ini: SDL's renderer (accelerated, else SDL's software one)
//   and a 640x480 texture; the changed parts go into the texture at scale 1 and the renderer
//   scales it into the window, clearing the border black, every frame.
// - otherwise on X11 with a visual X11Frame can paint: the changed parts, painted at the
//   scale, go to the window with XPutImage (x11_frame.h).
// - otherwise SDL's window surface, painted in place at the scale; only the changed
//   rectangles are sent, or the whole surface after the window was exposed or resized.
#pragma once

#include "machine_settings.h"
#include "video/screen_changes.h"
#include "video/vga.h"

#include <SDL_video.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// Where the 640x480 picture sits in an output: the scale of one screen pixel and the output
// pixel of the picture's top-left corner.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
    bool operator==(const Placement&) const = default;
};

// The largest whole-number scale that fits an output of the given size (at least 1), centred
// (never left of or above the output's corner).
Placement PlaceIn(int width, int height);

class Presenter {
public:
    virtual ~Presenter() = default;

    // The output's size in pixels, that window positions are measured against; left as it is
    // when SDL cannot tell.
    virtual void OutputSize(int& width, int& height) const = 0;
    // Starts a frame: the size of what it is painted into. False when the window has nothing
    // to paint into just now: the frame is dropped and its changes wait for the next one.
    virtual bool StartFrame(int& width, int& height) = 0;
    // Paints `rects` of the screen (empty ones are skipped) into what StartFrame found, at
    // `placement`, with the pointer over them where `pointer` puts it, and sends them to the
    // window. `whole`: the window lost its contents or changed size, so the output is cleared
    // black first and sent whole.
    virtual void Present(const Vga& vga, const std::vector<ScreenRect>& rects,
                         std::optional<std::array<int, 2>> pointer, const Placement& placement,
                         bool whole) = 0;
};

// "WHAT: " and SDL's own words for its last error, for the messages that end the program.
std::string SdlError(const char* what);

// The presenter for `window`, picked as above, showing palette index i as palette[i]
// (0xRRGGBB). Throws FatalError naming the reason when the window cannot be drawn into that
// way (no renderer or texture; a window surface of fewer than 2 bytes a pixel).
std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, MachineSettings::Renderer renderer,
                                         const std::array<uint32_t, 16>& palette);

} // namespace qb
