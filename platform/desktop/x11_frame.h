// The software path's last step on X11: painted rectangles go to the SDL window with XPutImage.
// The pixels travel in the request itself, so nothing is shared with the server and nothing
// needs waiting for: a frame costs no round trip, and an idle program that shows its clock
// wakes once a second, not twice (SDL's window surface waits for the server after every
// frame). Where the window is not on X11, or its visual has no red, green and blue masks
// (true or direct colour) with 2 to 4 bytes a pixel, ForWindow gives nothing and SDL's window
// surface is used instead.
#pragma once

#include "video/screen_changes.h"

#include <SDL_video.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qb {

class X11Frame {
public:
    // A frame sender for the window that shows palette index i as palette[i] (0xRRGGBB), or
    // none (see above).
    static std::unique_ptr<X11Frame> ForWindow(SDL_Window* window,
                                               const std::array<uint32_t, 16>& palette);
    ~X11Frame();
    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    // The palette, pointer and black in the window's pixel format, and that format's size.
    const PaintColours& colours() const { return colours_; }
    uint32_t black() const { return black_; }
    int bytesPerPixel() const { return bytesPerPixel_; }

    // Sends the window pixels (x, y)-(x + width - 1, y + height - 1), which `paint` fills a
    // band of at most `bandRows` rows at a time: it is called with the band's target, its
    // first row (counted from y) and its row count.
    void Send(int x, int y, int width, int height, int bandRows,
              const std::function<void(const PaintTarget&, int firstRow, int rows)>& paint);
    // Fills the rectangle with black.
    void Clear(int x, int y, int width, int height);
    // Hands everything sent to the server.
    void Flush();

    struct Impl;

private:
    explicit X11Frame(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    PaintColours colours_;
    uint32_t black_ = 0;
    int bytesPerPixel_ = 4;
};

} // namespace qb
