#include "sdl_desktop_machine.h"

#include "host_restore.h"
#include "sdl_key_table.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qb {

namespace {

// The mouse pointer the driver shows on the graphics screen: an arrow 11 pixels wide and 16
// high, '#' black outline, '.' white body, drawn by the presenter over the picture.
constexpr const char* kPointer[] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "     #..#  ", "     ###   ",
};

int64_t SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

} // namespace

struct DesktopMachine::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    bool audioTried = false;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(Vga::kWidth * Vga::kHeight);
    KeyTranslator keys;
    bool insertToggle = false;
    int64_t refreshMicros = 16667;
    int64_t lastPresent = 0;
    uint64_t presentedGeneration = ~uint64_t{0};
    int presentedMouseX = -1;
    int presentedMouseY = -1;
    bool presentedMouseVisible = false;
    bool fullScreen = false;
    std::optional<int> restoreId;

    void Close() {
        if (audio != 0) {
            SDL_CloseAudioDevice(audio);
            audio = 0;
        }
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        SDL_Quit();
    }
};

DesktopMachine::DesktopMachine(MachineSettings settings)
    : Machine(std::move(settings)), impl_(std::make_unique<Impl>()) {
    // The platform restores the host itself on signals; SDL must not turn them into quits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw FatalError(SdlError("Cannot open the display"));
    }
    Impl* impl = impl_.get();
    impl_->restoreId = HostRestore::Add([impl] { impl->Close(); });

    int scale = settings_.scale;
    SDL_Rect usable{0, 0, Vga::kWidth, Vga::kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, Vga::kWidth, Vga::kHeight};
    }
    if (scale <= 0) {
        // The largest integer scale that leaves room for the window's decorations.
        scale =
            std::max(1, std::min((usable.w - 16) / Vga::kWidth, (usable.h - 48) / Vga::kHeight));
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        impl_->refreshMicros = 1000000 / mode.refresh_rate;
    }

    impl_->window = SDL_CreateWindow("quillbook", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     Vga::kWidth * scale, Vga::kHeight * scale,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl_->window == nullptr) {
        throw FatalError(SdlError("Cannot open a window"));
    }
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED);
    if (impl_->renderer == nullptr) {
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (impl_->renderer == nullptr) {
        throw FatalError(SdlError("Cannot draw into the window"));
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(impl_->renderer, Vga::kWidth, Vga::kHeight);
    SDL_RenderSetIntegerScale(impl_->renderer, SDL_TRUE);
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, Vga::kWidth, Vga::kHeight);
    if (impl_->texture == nullptr) {
        throw FatalError(SdlError("Cannot create the screen texture"));
    }
    if (settings_.fullScreen) {
        SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        impl_->fullScreen = true;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    mouse_.installed = settings_.mousePresent;
    PresentIfDue();
}

DesktopMachine::~DesktopMachine() {
    if (impl_->restoreId) {
        HostRestore::RunAndRemove(*impl_->restoreId);
    }
}

bool DesktopMachine::PumpEvents() {
    bool any = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        switch (ev.type) {
        case SDL_QUIT:
            // The close button: Esc, so that the program asks before unsaved text is lost (a
            // child program running on this console is stopped first).
            closeRequested_ = true;
            keyboard_.Push(BiosKey{27, 1});
            any = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& ks = ev.key.keysym;
            if ((ks.sym == SDLK_RETURN || ks.sym == SDLK_KP_ENTER) && (ks.mod & KMOD_ALT) != 0) {
                impl_->fullScreen = !impl_->fullScreen;
                SDL_SetWindowFullscreen(impl_->window,
                                        impl_->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                impl_->presentedGeneration = ~uint64_t{0};
                break;
            }
            if (auto key = impl_->keys.KeyDown(ks, ev.key.repeat != 0)) {
                keyboard_.Push(*key);
                any = true;
            }
            break;
        }
        case SDL_KEYUP:
            // Alt + keypad digits types its character code when Alt comes up.
            if (auto key = impl_->keys.KeyUp(ev.key.keysym)) {
                keyboard_.Push(*key);
                any = true;
            }
            break;
        case SDL_TEXTINPUT:
            for (const BiosKey& key : impl_->keys.TextInput(ev.text.text)) {
                keyboard_.Push(key);
                any = true;
            }
            break;
        case SDL_MOUSEMOTION:
            mouse_.MoveTo(ev.motion.x, ev.motion.y);
            any = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = -1;
            if (ev.button.button == SDL_BUTTON_LEFT) {
                button = 0;
            } else if (ev.button.button == SDL_BUTTON_RIGHT) {
                button = 1;
            } else if (ev.button.button == SDL_BUTTON_MIDDLE) {
                button = 2;
            }
            if (button >= 0) {
                mouse_.MoveTo(ev.button.x, ev.button.y);
                mouse_.SetButton(button, ev.type == SDL_MOUSEBUTTONDOWN);
                any = true;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                impl_->presentedGeneration = ~uint64_t{0};
            }
            break;
        default:
            break;
        }
    }
    keyboard_.shiftState = impl_->keys.ShiftState(SDL_GetModState());
    return any;
}

void DesktopMachine::PresentIfDue() {
    const bool mouseVisible = mouse_.Visible();
    const bool changed = vga_.generation() != impl_->presentedGeneration ||
                         mouseVisible != impl_->presentedMouseVisible ||
                         (mouseVisible && (mouse_.x() != impl_->presentedMouseX ||
                                           mouse_.y() != impl_->presentedMouseY));
    const int64_t now = SteadyMicros();
    if (!changed || now - impl_->lastPresent < impl_->refreshMicros) {
        return;
    }
    impl_->lastPresent = now;
    impl_->presentedGeneration = vga_.generation();
    impl_->presentedMouseVisible = mouseVisible;
    impl_->presentedMouseX = mouse_.x();
    impl_->presentedMouseY = mouse_.y();

    uint32_t* pixels = impl_->pixels.data();
    PlanesToRgb(vga_, pixels, kDefaultPalette);
    if (mouseVisible) {
        for (int r = 0; r < 16; ++r) {
            const int y = mouse_.y() + r;
            if (y >= Vga::kHeight) {
                break;
            }
            for (int c = 0; kPointer[r][c] != '\0'; ++c) {
                const int x = mouse_.x() + c;
                if (x >= Vga::kWidth || kPointer[r][c] == ' ') {
                    continue;
                }
                pixels[y * Vga::kWidth + x] = kPointer[r][c] == '#' ? 0xFF000000 : 0xFFFFFFFF;
            }
        }
    }
    SDL_UpdateTexture(impl_->texture, nullptr, pixels, Vga::kWidth * 4);
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

void DesktopMachine::Poll() {
    bool any = PumpEvents();
    PresentIfDue();
    if (!any) {
        // Nothing for the program: rest in the event wait for a moment. A busy-polling loop
        // then wakes about 100 times a second instead of spinning a core, which is still
        // well within one display refresh and one clock tick.
        if (SDL_WaitEventTimeout(nullptr, 10) != 0) {
            PumpEvents();
        }
    }
    ServiceDevices();
}

void DesktopMachine::UpdateInput() {
    PumpEvents();
    PresentIfDue();
    ServiceDevices();
}

void DesktopMachine::Sleep(int64_t microseconds) {
    const int64_t deadline = SteadyMicros() + std::max<int64_t>(microseconds, 0);
    for (;;) {
        PumpEvents();
        PresentIfDue();
        ServiceDevices();
        const int64_t left = deadline - SteadyMicros();
        if (left <= 0) {
            break;
        }
        const int waitMs = static_cast<int>(std::clamp<int64_t>((left + 999) / 1000, 1, 10));
        SDL_WaitEventTimeout(nullptr, waitMs);
    }
}

LocalTime DesktopMachine::Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    LocalTime t;
    t.year = static_cast<int16_t>(local.tm_year + 1900);
    t.month = static_cast<int16_t>(local.tm_mon + 1);
    t.day = static_cast<int16_t>(local.tm_mday);
    t.hour = static_cast<int16_t>(local.tm_hour);
    t.minute = static_cast<int16_t>(local.tm_min);
    t.second = static_cast<int16_t>(std::min(local.tm_sec, 59));
    t.microsecond = static_cast<int32_t>(ts.tv_nsec / 1000);
    return t;
}

int64_t DesktopMachine::MonotonicMicros() {
    return SteadyMicros();
}

void DesktopMachine::Bell() {
    if (!settings_.sound) {
        return;
    }
    if (!impl_->audioTried) {
        impl_->audioTried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            impl_->audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (impl_->audio != 0) {
                SDL_PauseAudioDevice(impl_->audio, 0);
            }
        }
    }
    if (impl_->audio == 0) {
        return;
    }
    // A tenth of a second of the PC speaker's 800 Hz square wave, softened.
    constexpr int kRate = 22050;
    std::vector<int16_t> tone(kRate / 10);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = ((i * 800 * 2 / kRate) % 2) != 0 ? 4000 : -4000;
    }
    if (SDL_GetQueuedAudioSize(impl_->audio) < tone.size() * sizeof(int16_t)) {
        SDL_QueueAudio(impl_->audio, tone.data(), static_cast<Uint32>(tone.size() * 2));
    }
}

} // namespace qb
