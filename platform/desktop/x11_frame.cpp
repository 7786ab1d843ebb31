#include "desktop/x11_frame.h"

#include "host/host_library.h"
#include "video/vga.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

// Xlib's own sending, for the flush that does not read; last, as it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace qb {

namespace {

// XGetXCBConnection from libX11-xcb and xcb_total_read from the libxcb that Xlib has loaded
// already; both libraries stay open for the program's life.
struct ByteCount {
    bool tried = false;
    void* (*connectionOf)(Display*) = nullptr;
    uint64_t (*totalRead)(void*) = nullptr;
};

ByteCount& TheByteCount() {
    static ByteCount count;
    return count;
}

// An 8-bit channel placed in a visual's channel mask.
uint32_t Channel(uint32_t value, unsigned long mask) {
    const auto bits = static_cast<int>(std::popcount(mask));
    const auto shift = static_cast<int>(std::countr_zero(mask));
    if (bits <= 0)
        return 0;
    // With the mask 0xF800 there are 5 bits at shift 11, so 0xFF becomes 0xFF >> 3 = 31, then 31
    // << 11 = 0xF800. An empty mask has returned above, before its trailing-zero count could be
    // used as a shift.
    const uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & static_cast<uint32_t>(mask);
}

} // namespace

struct X11Frame::Impl {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    // Reused by every band and every Send, so its capacity is kept between frames.
    std::vector<char> buffer;

    uint32_t Pixel(uint32_t rgb) const {
        return Channel((rgb >> 16) & 0xFF, visual->red_mask) |
               Channel((rgb >> 8) & 0xFF, visual->green_mask) |
               Channel(rgb & 0xFF, visual->blue_mask);
    }
};

X11Frame::X11Frame(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Frame::~X11Frame() {
    // Only the GC is released here; the display and window come from SDL.
    if (impl_->gc != nullptr)
        XFreeGC(impl_->display, impl_->gc);
}

std::unique_ptr<X11Frame> X11Frame::ForWindow(SDL_Window* window,
                                              const std::array<uint32_t, 16>& palette) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = info.info.x11.display;
    impl->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(impl->display, impl->window, &attributes) == 0 ||
        attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return nullptr;
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    // The size of a pixel in images of this depth, as the server lays them out.
    int bitsPerPixel = 0;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(impl->display, &formats)) {
        for (int i = 0; i < formats; ++i) {
            if (list[i].depth == impl->depth)
                bitsPerPixel = list[i].bits_per_pixel;
        }
        XFree(list);
    }
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
    if (impl->gc == nullptr)
        return nullptr;

    std::unique_ptr<X11Frame> frame(new X11Frame(std::move(impl)));
    frame->bytesPerPixel_ = bitsPerPixel / 8;
    for (size_t i = 0; i < frame->colours_.palette.size(); ++i)
        frame->colours_.palette[i] = frame->impl_->Pixel(palette[i]);
    frame->colours_.pointerOutline = frame->impl_->Pixel(0x000000);
    frame->colours_.pointerBody = frame->impl_->Pixel(0xFFFFFF);
    frame->black_ = frame->impl_->Pixel(0x000000);
    return frame;
}

void X11Frame::Send(int x, int y, int width, int height, int bandRows,
                    const std::function<void(const PaintTarget&, int, int)>& paint) {
    if (width <= 0 || height <= 0 || bandRows <= 0)
        return;
    Impl& m = *impl_;
    // Rows padded to 32 bits, as the image's declared pad says.
    const int pitch = (width * bytesPerPixel_ + 3) / 4 * 4;
    // A band at a time keeps the buffer small even for a whole scaled screen.
    for (int first = 0; first < height; first += bandRows) {
        const int rows = std::min(bandRows, height - first);
        m.buffer.resize(static_cast<size_t>(pitch) * static_cast<size_t>(rows));
        paint(PaintTarget{reinterpret_cast<uint8_t*>(m.buffer.data()), pitch, bytesPerPixel_},
              first, rows);
        // The image is described in place, as XCreateImage would, without allocating one a
        // band. The painter stores pixels low byte first; Xlib turns them round for a server
        // that wants them the other way.
        XImage image{};
        image.width = width;
        image.height = rows;
        image.format = ZPixmap;
        image.data = m.buffer.data();
        image.byte_order = LSBFirst;
        image.bitmap_unit = BitmapUnit(m.display);
        image.bitmap_bit_order = BitmapBitOrder(m.display);
        image.bitmap_pad = 32;
        image.depth = m.depth;
        image.bytes_per_line = pitch;
        image.bits_per_pixel = 8 * bytesPerPixel_;
        image.red_mask = m.visual->red_mask;
        image.green_mask = m.visual->green_mask;
        image.blue_mask = m.visual->blue_mask;
        if (XInitImage(&image) == 0)
            continue;
        XPutImage(m.display, m.window, m.gc, &image, 0, 0, x, y + first,
                  static_cast<unsigned>(width), static_cast<unsigned>(rows));
    }
}

void X11Frame::Clear(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    XSetForeground(impl_->display, impl_->gc, black_);
    XFillRectangle(impl_->display, impl_->window, impl_->gc, x, y, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
}

void X11Frame::Flush() {
    SendRequests(impl_->display);
}

void OpenDisplayByteCount() {
    ByteCount& count = TheByteCount();
    if (count.tried)
        return;
    count.tried = true;
    // Xlib's own connection library is loaded already; opening it again only counts it.
    std::string reason;
    void* glue = OpenHostLibrary("libX11-xcb.so.1", reason);
    void* xcb = OpenHostLibrary("libxcb.so.1", reason);
    ByteCount found;
    if (glue == nullptr || xcb == nullptr ||
        !FindHostFunction(glue, "XGetXCBConnection", found.connectionOf, reason) ||
        !FindHostFunction(xcb, "xcb_total_read", found.totalRead, reason)) {
        for (void* handle : {glue, xcb}) {
            if (handle != nullptr)
                CloseHostLibrary(handle);
        }
        return;
    }
    count.connectionOf = found.connectionOf;
    count.totalRead = found.totalRead;
}

void SendRequests(Display* display) {
    if (TheByteCount().totalRead == nullptr) {
        // No count to tell input read along: XFlush takes it into Xlib's queue, where a rest
        // looks.
        XFlush(display);
        return;
    }
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

std::optional<uint64_t> DisplayBytesRead(Display* display) {
    const ByteCount& count = TheByteCount();
    if (count.totalRead == nullptr)
        return std::nullopt;
    return count.totalRead(count.connectionOf(display));
}

} // namespace qb
