// bare_window: the least a program of ours can do to show a frame, the yardstick for the
// window program's start: SDL's video with the hints the desktop machine gives it (no signal
// handlers, the window surface kept in memory rather than behind an accelerated renderer), a
// window of the same title, size and flags as datebook's (640x480 at the largest whole scale
// that leaves room for the decorations), one fill of its surface and one present. Then it
// waits for SIGTERM or SIGINT and ends.
//
//   bare_window [TITLE]    (default "Datebook")
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// The desktop machine's own figures: the screen and the room for the window manager's frame.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

} // namespace

int main(int argc, char** argv) {
    // Blocked before SDL starts any thread, so that sigwait below is the only taker.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect usable{0, 0, kWidth, kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, kWidth, kHeight};
    }
    const int scale = std::max(1, std::min((usable.w - kDecorationWidth) / kWidth,
                                           (usable.h - kDecorationHeight) / kHeight));
    SDL_Window* window = SDL_CreateWindow(argc > 1 ? argv[1] : "Datebook", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kWidth * scale, kHeight * scale,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Not black: the frame must stand out from the window's empty background.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA));
    SDL_UpdateWindowSurface(window);

    int signal = 0;
    sigwait(&stop, &signal);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
