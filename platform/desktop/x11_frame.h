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
#include <optional>

// Xlib's display, as SDL's window information hands it out.
struct _XDisplay;

namespace qb {

// The display connection as a rest sees it. XFlush reads the connection after it writes: on a
// program that only shows its clock, two reads a second that find nothing. SendRequests writes
// only. Whatever the connection then reads along with a write or a reply waits in the client's
// buffers, where a poll of the descriptor does not see it: DisplayBytesRead counts the bytes
// read from the server so far, and a rest that finds the count moved since the input was
// last taken takes the input before it waits. The count comes from libX11-xcb, opened with
// dlopen by OpenDisplayByteCount (at the first rest, once the first frame is out), never
// linked; until then, and without it, SendRequests is XFlush and there is no count.
void OpenDisplayByteCount();
void SendRequests(_XDisplay* display);
std::optional<uint64_t> DisplayBytesRead(_XDisplay* display);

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
