#include "desktop/presenter.h"

#include "desktop/x11_frame.h"
#include "host/program_end.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace qb {

namespace {

// SDL's renderer with a streaming texture of the screen: the texture holds the picture at
// scale 1, the renderer scales it into the window (nearest neighbour) every frame.
class GpuPresenter final : public Presenter {
public:
    GpuPresenter(SDL_Window* window, const std::array<uint32_t, 16>& palette) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ == nullptr) {
            renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (renderer_ == nullptr) {
            throw FatalError(SdlError("Cannot draw into the window"));
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, Vga::kWidth, Vga::kHeight);
        if (texture_ == nullptr) {
            // The renderer goes with the half-made presenter.
            SDL_DestroyRenderer(renderer_);
            throw FatalError(SdlError("Cannot create the screen texture"));
        }
        for (size_t i = 0; i < colours_.palette.size(); ++i) {
            colours_.palette[i] = 0xFF000000u | palette[i];
        }
        colours_.pointerOutline = 0xFF000000u;
        colours_.pointerBody = 0xFFFFFFFFu;
    }
    ~GpuPresenter() override {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    GpuPresenter(const GpuPresenter&) = delete;
    GpuPresenter& operator=(const GpuPresenter&) = delete;

    void OutputSize(int& width, int& height) const override {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }

    bool StartFrame(int& width, int& height) override {
        OutputSize(width, height);
        return true;
    }

    // The whole output is cleared and drawn every frame, so `whole` asks nothing more.
    void Present(const Vga& vga, const std::vector<ScreenRect>& rects,
                 std::optional<std::array<int, 2>> pointer, const Placement& placement,
                 bool) override {
        for (const ScreenRect& r : rects) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            void* pixels = nullptr;
            int pitch = 0;
            if (r.width > 0 && r.height > 0 &&
                SDL_LockTexture(texture_, &area, &pixels, &pitch) == 0) {
                PaintScaled(vga, r, pointer, colours_, 1,
                            PaintTarget{static_cast<uint8_t*>(pixels), pitch, 4});
                SDL_UnlockTexture(texture_);
            }
        }
        const SDL_Rect target{placement.x, placement.y, Vga::kWidth * placement.scale,
                              Vga::kHeight * placement.scale};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PaintColours colours_; // ARGB8888, opaque
};

// The software path on X11: each changed rectangle painted at the scale, a band of text rows
// at a time, and sent with XPutImage.
class X11Presenter final : public Presenter {
public:
    X11Presenter(SDL_Window* window, std::unique_ptr<X11Frame> frame)
        : window_(window), frame_(std::move(frame)) {}

    void OutputSize(int& width, int& height) const override {
        SDL_GetWindowSizeInPixels(window_, &width, &height);
    }

    bool StartFrame(int& width, int& height) override {
        OutputSize(width, height);
        width_ = width;
        height_ = height;
        return true;
    }

    void Present(const Vga& vga, const std::vector<ScreenRect>& rects,
                 std::optional<std::array<int, 2>> pointer, const Placement& placement,
                 bool whole) override {
        if (whole) {
            frame_->Clear(0, 0, width_, height_);
        }
        const int s = placement.scale;
        for (const ScreenRect& r : rects) {
            if (r.width <= 0 || r.height <= 0) {
                continue;
            }
            frame_->Send(placement.x + r.x * s, placement.y + r.y * s, r.width * s, r.height * s,
                         16 * s, [&](const PaintTarget& target, int firstRow, int rows) {
                             const ScreenRect band{r.x, r.y + firstRow / s, r.width, rows / s};
                             PaintScaled(vga, band, pointer, frame_->colours(), s, target);
                         });
        }
        frame_->Flush();
    }

private:
    SDL_Window* window_;
    std::unique_ptr<X11Frame> frame_;
    // The output's size as the frame being presented found it.
    int width_ = 0;
    int height_ = 0;
};

// SDL's window surface, painted in place at the scale in its own pixel format.
class SurfacePresenter final : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, const std::array<uint32_t, 16>& palette)
        : window_(window), palette_(palette) {}

    void OutputSize(int& width, int& height) const override {
        SDL_GetWindowSizeInPixels(window_, &width, &height);
    }

    // The surface is asked for at every frame: SDL makes a new one when the window's size
    // changed.
    bool StartFrame(int& width, int& height) override {
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr) {
            return false;
        }
        width = surface_->w;
        height = surface_->h;
        return true;
    }

    void Present(const Vga& vga, const std::vector<ScreenRect>& rects,
                 std::optional<std::array<int, 2>> pointer, const Placement& placement,
                 bool whole) override {
        SDL_Surface* surface = surface_;
        if (whole) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        }
        PaintColours colours;
        for (size_t i = 0; i < colours.palette.size(); ++i) {
            const uint32_t rgb = palette_[i];
            colours.palette[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                            static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        }
        colours.pointerOutline = SDL_MapRGB(surface->format, 0, 0, 0);
        colours.pointerBody = SDL_MapRGB(surface->format, 255, 255, 255);
        const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
        std::vector<SDL_Rect> sent;
        const int s = placement.scale;
        for (const ScreenRect& r : rects) {
            if (r.width <= 0 || r.height <= 0) {
                continue;
            }
            const SDL_Rect target{placement.x + r.x * s, placement.y + r.y * s, r.width * s,
                                  r.height * s};
            if (target.x + target.w > surface->w || target.y + target.h > surface->h) {
                continue; // the window is smaller than the picture for a moment
            }
            const int bpp = surface->format->BytesPerPixel;
            uint8_t* at = static_cast<uint8_t*>(surface->pixels) +
                          static_cast<ptrdiff_t>(target.y) * surface->pitch +
                          static_cast<ptrdiff_t>(target.x) * bpp;
            PaintScaled(vga, r, pointer, colours, s, PaintTarget{at, surface->pitch, bpp});
            sent.push_back(target);
        }
        if (locked) {
            SDL_UnlockSurface(surface);
        }
        if (whole) {
            SDL_UpdateWindowSurface(window_);
        } else if (!sent.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
        }
    }

private:
    SDL_Window* window_;
    std::array<uint32_t, 16> palette_; // 0xRRGGBB
    SDL_Surface* surface_ = nullptr;   // the frame's, from StartFrame
};

} // namespace

Placement PlaceIn(int width, int height) {
    Placement p;
    p.scale = std::max(1, std::min(width / Vga::kWidth, height / Vga::kHeight));
    p.x = std::max(0, (width - Vga::kWidth * p.scale) / 2);
    p.y = std::max(0, (height - Vga::kHeight * p.scale) / 2);
    return p;
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, MachineSettings::Renderer renderer,
                                         const std::array<uint32_t, 16>& palette) {
    if (renderer == MachineSettings::Renderer::Gpu) {
        return std::make_unique<GpuPresenter>(window, palette);
    }
    if (std::unique_ptr<X11Frame> frame = X11Frame::ForWindow(window, palette)) {
        return std::make_unique<X11Presenter>(window, std::move(frame));
    }
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        throw FatalError(SdlError("Cannot draw into the window"));
    }
    if (surface->format->BytesPerPixel < 2) {
        throw FatalError("Cannot draw into the window: the display has only " +
                         std::to_string(surface->format->BitsPerPixel) +
                         " bits a pixel (renderer = gpu in quillbook.ini may help)");
    }
    return std::make_unique<SurfacePresenter>(window, palette);
}

} // namespace qb
