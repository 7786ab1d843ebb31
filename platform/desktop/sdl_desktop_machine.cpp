#include "desktop/sdl_desktop_machine.h"

#include "desktop/presenter.h"
#include "desktop/sdl_key_table.h"
#include "desktop/sdl_mouse_events.h"
#include "desktop/x11_frame.h"
#include "host/host_clock.h"
#include "host/host_io.h"
#include "host/host_process.h"
#include "host/host_restore.h"
#include "video/screen_changes.h"
#include "video/suite_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Xlib's own view of the display, for the one look at its output buffer; last, as it defines
// min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace qb {

namespace {

// Room the window manager needs around the window for its frame and title bar.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

// A rest that ends for the clock's change ends this much after it: measured on X11 (Xvfb),
// waking on the very microsecond of the change cost more CPU a wake than this late, and nobody
// sees a millisecond on a clock. Other deadlines (a serial line's next character) hold
// to the microsecond.
constexpr int64_t kClockWakeLateMicros = 1000;
// How often a rest looks at a running child when nothing can wake it for the child.
constexpr int64_t kChildLookMicros = 10000;

// The bell: a tenth of a second of the PC speaker's 800 Hz square wave, softened. The audio
// device is closed again this long after the tone's end, so that a silent program keeps no
// audio thread awake.
constexpr int kToneRate = 22050;
constexpr int64_t kToneMicros = 100000;
constexpr int64_t kAudioLingerMicros = 400000;

int64_t SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Video drivers that give a window nobody can see.
bool DrawsOffScreen(const char* driver) {
    const std::string name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// What a window takes beyond what the program already holds: SDL's X11 driver alone keeps two
// connections to the server, and SDL's pipes, the signal watch's pipe and the files the
// program then opens (its font, a note and the note's save) come on top.
constexpr int kWindowDescriptors = 8;

// Why SDL settled for a driver that draws where nobody sees it. When the environment names a
// display, the reason may be no missing server but a process that has run out of descriptors
// (SDL then goes on from driver to driver, down to the off-screen one): that is said, as it is
// what the user can mend.
std::string NoDisplayText() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* display = std::getenv(variable);
        if (display == nullptr || *display == '\0') {
            continue;
        }
        if (const HostStatus left = DescriptorsLeft(kWindowDescriptors); !left.ok()) {
            return std::string("Cannot open the display ") + display + ": " + left.Reason();
        }
        break;
    }
    return "No display to open a window on: DISPLAY and WAYLAND_DISPLAY name no running display "
           "server";
}

// Keeps stderr quiet for a scope: the audio back ends print their own complaints about a host
// without a sound card, and a missing sound card is no news to the user of a calendar.
// The window class SDL reads from the environment (X11's class, Wayland's app id), set for as
// long as the window is being made, and the variables given back as they were after.
class ClassEnvironment {
public:
    explicit ClassEnvironment(const std::string& appId) {
        for (Variable& v : variables_) {
            if (const char* value = std::getenv(v.name)) {
                v.previous = value;
            }
            setenv(v.name, appId.c_str(), 1);
        }
    }
    ~ClassEnvironment() {
        for (const Variable& v : variables_) {
            if (v.previous) {
                setenv(v.name, v.previous->c_str(), 1);
            } else {
                unsetenv(v.name);
            }
        }
    }
    ClassEnvironment(const ClassEnvironment&) = delete;
    ClassEnvironment& operator=(const ClassEnvironment&) = delete;

private:
    struct Variable {
        const char* name;
        std::optional<std::string> previous;
    };
    std::array<Variable, 2> variables_ = {Variable{"SDL_VIDEO_X11_WMCLASS", std::nullopt},
                                          Variable{"SDL_VIDEO_WAYLAND_WMCLASS", std::nullopt}};
};

// The suite's icon on the window, each of its pixels a 4x4 block (64x64), in the VGA palette.
void SetSuiteIcon(SDL_Window* window) {
    constexpr int kScale = 4;
    constexpr int kSide = kSuiteIconSize * kScale;
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint32_t rgb =
                kDefaultPalette[static_cast<size_t>(SuiteIconColour(x / kScale, y / kScale))];
            pixels[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
                0xFF000000u | (rgb & 0xFFFFFFu);
        }
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSide, kSide, 32,
                                                           kSide * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Ends SDL's event wait when one of a set of descriptors turns readable. SDL waits for its own
// events only, so for the length of one rest a thread waits on the descriptors and, when one
// is ready, posts `event`, which ends the wait as host input would. The thread is called off
// when the rest ends; an event it posted just before is taken and ignored with the next input.
class DescriptorWake {
public:
    DescriptorWake(std::vector<int> fds, Uint32 event) {
        if (pipe2(cancel_, O_CLOEXEC) != 0) {
            return;
        }
        fds.push_back(cancel_[0]);
        thread_ = std::thread([fds = std::move(fds), event] {
            std::vector<pollfd> watched;
            for (const int fd : fds) {
                watched.push_back(pollfd{fd, POLLIN, 0});
            }
            while (poll(watched.data(), watched.size(), -1) < 0 && errno == EINTR) {
            }
            if (watched.back().revents == 0) {
                SDL_Event e{};
                e.type = event;
                SDL_PushEvent(&e);
            }
        });
    }
    ~DescriptorWake() {
        if (thread_.joinable()) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(cancel_[1], &byte, 1);
            thread_.join();
        }
        for (const int fd : cancel_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    DescriptorWake(const DescriptorWake&) = delete;
    DescriptorWake& operator=(const DescriptorWake&) = delete;

    // False when the host gave no pipe to call the thread off with: nothing watches then.
    bool watching() const { return thread_.joinable(); }

private:
    int cancel_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

struct DesktopMachine::Impl {
    SDL_Window* window = nullptr;
    // The window class in SDL's environment while the window is being made.
    std::optional<ClassEnvironment> classEnvironment;
    // How frames reach the window, picked when it opens; none once the window is closed.
    std::unique_ptr<Presenter> presenter;

    SDL_AudioDeviceID audio = 0;
    bool audioFailed = false;
    int64_t audioCloseAt = 0;

    KeyTranslator keys;
    // Asking SDL for the display's input: when it was last asked, and whether the display
    // connection had something to read when the last rest ended.
    int64_t lastPumpAt = 0;
    bool displayReadable = true;
    // The bytes read from the display connection when SDL last took all its input (on X11,
    // once the count is open): a rest that finds more has input waiting unseen in the
    // client's buffers.
    std::optional<uint64_t> readAtPump;
    // The display server's connection on X11, on which a rest waits itself; null elsewhere,
    // where a rest is SDL's own wait.
    Display* display = nullptr;
    int displayFd = -1;
    // What a rest on the display polls, kept from rest to rest.
    std::vector<pollfd> restFds;
    bool fullScreen = false;
    std::optional<int> restoreId;

    // Presenting.
    int64_t refreshMicros = 16667;
    ShownPicture shown;
    Placement placement;
    bool wholeWindow = true; // the next frame repaints the whole output
    uint64_t presentedGeneration = ~uint64_t{0};
    std::optional<std::array<int, 2>> presentedPointer;
    std::optional<int64_t> lastFrameAt;
    int64_t holdUntil = 0;

    // A stop signal's wake-up: the thread waits on the signal pipe and pushes this event; a
    // child's descriptors wake a rest with it too.
    Uint32 wakeEvent = SDL_USEREVENT;
    int quitPipe[2] = {-1, -1};
    std::thread signalWatch;

    void CloseAudio() {
        if (audio != 0) {
            SDL_CloseAudioDevice(audio);
            audio = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void Close() {
        CloseAudio();
        presenter.reset();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        SDL_Quit();
    }

    void StartSignalWatch() {
        const int stopFd = HostRestore::StopSignalFd();
        wakeEvent = SDL_RegisterEvents(1);
        if (wakeEvent == static_cast<Uint32>(-1)) {
            wakeEvent = SDL_USEREVENT; // SDL's own user event wakes a wait as well
        }
        if (stopFd < 0 || pipe2(quitPipe, O_CLOEXEC) != 0) {
            return;
        }
        const Uint32 event = wakeEvent;
        const int quitFd = quitPipe[0];
        signalWatch = std::thread([stopFd, quitFd, event] {
            pollfd fds[2] = {{stopFd, POLLIN, 0}, {quitFd, POLLIN, 0}};
            for (;;) {
                if (poll(fds, 2, -1) < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    return;
                }
                if ((fds[0].revents & POLLIN) != 0) {
                    SDL_Event e{};
                    e.type = event;
                    SDL_PushEvent(&e);
                    return;
                }
                if (fds[1].revents != 0) {
                    return;
                }
            }
        });
    }

    void StopSignalWatch() {
        if (signalWatch.joinable()) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(quitPipe[1], &byte, 1);
            signalWatch.join();
        }
        for (int& fd : quitPipe) {
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
        }
    }

    // A window position (in window units) as a point of the 640x480 screen, through the
    // window's sizes as they are now: the next frame places the picture by them.
    void ToScreen(int wx, int wy, int& x, int& y) const {
        WindowSizes sizes;
        SDL_GetWindowSize(window, &sizes.windowWidth, &sizes.windowHeight);
        if (presenter) {
            presenter->OutputSize(sizes.outputWidth, sizes.outputHeight);
        }
        ScreenPointOf(wx, wy, sizes, x, y);
    }

    // Gives the driver the host pointer when SDL has it over the window, as the window opens
    // or the pointer enters it. True when it did.
    bool TakeHostPointer(MouseDriver& mouse) const {
        return qb::TakeHostPointer(
            HostPointerOver(window), mouse,
            [this](int wx, int wy, int& x, int& y) { ToScreen(wx, wy, x, y); });
    }
};

DesktopMachine::DesktopMachine(MachineSettings settings, WindowIdentity identity)
    : Machine(std::move(settings)), impl_(std::make_unique<Impl>()) {
    // The platform restores the host itself on signals; SDL must not turn them into quits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (settings_.renderer != MachineSettings::Renderer::Gpu) {
        // The window surface stays in memory the program paints; without this hint SDL would
        // put it behind an accelerated renderer and load a GL stack for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    int initialised = 0;
    {
        // SDL takes the window class from its environment when its video starts (X11) or the
        // window is made (Wayland); the program's own environment, and its children's, are
        // given back as they were once the window is open.
        if (!identity.appId.empty()) {
            impl_->classEnvironment.emplace(identity.appId);
        }
        // The display back ends SDL tries in turn print their own complaints; ours follows.
        QuietStderr quiet;
        initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (initialised != 0) {
        impl_->classEnvironment.reset();
    }
    if (initialised != 0) {
        throw FatalError(SdlError("Cannot open the display"));
    }
    // The working folder is read while the window is made and mapped: the first frame asks
    // about the notes in it, and a big folder takes as long to read as the window takes to
    // open. Not before SDL starts its video: a thread alive while it does costs the first
    // frame several milliseconds.
    files().ReadAhead();
    Impl* impl = impl_.get();
    impl_->restoreId = HostRestore::Add([impl] { impl->Close(); });
    try {
        OpenWindow(identity);
        impl_->classEnvironment.reset();
    } catch (...) {
        // Nothing of a half-made window is left to restore later.
        HostRestore::RunAndRemove(*impl_->restoreId);
        impl_->restoreId.reset();
        throw;
    }
}

void DesktopMachine::OpenWindow(const WindowIdentity& identity) {
    if (DrawsOffScreen(SDL_GetCurrentVideoDriver())) {
        throw FatalError(NoDisplayText());
    }

    SDL_Rect usable{0, 0, Vga::kWidth, Vga::kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, Vga::kWidth, Vga::kHeight};
    }
    // The largest integer scale that leaves room for the window's decorations.
    const int fits = std::max(1, std::min((usable.w - kDecorationWidth) / Vga::kWidth,
                                          (usable.h - kDecorationHeight) / Vga::kHeight));
    int scale = settings_.scale <= 0 ? fits : settings_.scale;
    if (scale > fits) {
        std::cerr << "quillbook.ini: scale " << scale << " does not fit the screen (" << usable.w
                  << "x" << usable.h << "); using " << fits << "\n";
        scale = fits;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        impl_->refreshMicros = 1000000 / mode.refresh_rate;
    }

    impl_->window = SDL_CreateWindow(
        identity.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Vga::kWidth * scale,
        Vga::kHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl_->window == nullptr) {
        throw FatalError(SdlError("Cannot open a window"));
    }
    SDL_SetWindowMinimumSize(impl_->window, Vga::kWidth, Vga::kHeight);
    SetSuiteIcon(impl_->window);
    impl_->presenter =
        OpenPresenter(impl_->window, settings_.renderer, PaletteColours(settings_.palette));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(impl_->window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        impl_->display = info.info.x11.display;
        impl_->displayFd = ConnectionNumber(impl_->display);
    }
    if (settings_.fullScreen) {
        SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        impl_->fullScreen = true;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    mouse_.installed = settings_.mousePresent;
    // A window opened under the host pointer: the driver's pointer starts there when SDL knows
    // it already (on X11 it learns it with the enter event, taken with the first input).
    impl_->TakeHostPointer(mouse_);
    impl_->StartSignalWatch();
}

DesktopMachine::~DesktopMachine() {
    impl_->StopSignalWatch();
    if (impl_->restoreId) {
        HostRestore::RunAndRemove(*impl_->restoreId);
    }
}

bool DesktopMachine::TakeHostInput() {
    bool any = false;
    // Asking the display server for input costs a dozen system calls or more; a program that
    // reads many times in a row needs its answer once a frame. A rest has just looked: it
    // tells whether the connection has anything to take.
    const int64_t now = SteadyMicros();
    if (impl_->displayReadable || now - impl_->lastPumpAt >= impl_->refreshMicros) {
        SDL_PumpEvents();
        impl_->lastPumpAt = now;
        impl_->displayReadable = false;
        if (impl_->display != nullptr) {
            impl_->readAtPump = DisplayBytesRead(impl_->display);
        }
    }
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (ev.type) {
        case SDL_QUIT:
            // The close button: one Esc, so that the program asks before unsaved text is lost (a
            // child program running on this console is stopped first).
            closeRequested_ = true;
            RequestClose();
            any = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& ks = ev.key.keysym;
            if ((ks.sym == SDLK_RETURN || ks.sym == SDLK_KP_ENTER) && (ks.mod & KMOD_ALT) != 0) {
                impl_->fullScreen = !impl_->fullScreen;
                SDL_SetWindowFullscreen(impl_->window,
                                        impl_->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                impl_->wholeWindow = true;
                break;
            }
            if (auto key = impl_->keys.KeyDown(ks, ev.key.repeat != 0)) {
                QueueHostKey(*key);
                any = true;
            }
            break;
        }
        case SDL_KEYUP:
            // Alt + keypad digits types its character code when Alt comes up.
            if (auto key = impl_->keys.KeyUp(ev.key.keysym)) {
                QueueHostKey(*key);
                any = true;
            }
            break;
        case SDL_TEXTINPUT:
            for (const BiosKey& key : impl_->keys.TextInput(ev.text.text)) {
                QueueHostKey(key);
                any = true;
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            if (TakeMouseEvent(ev, mouse_, [this](int wx, int wy, int& x, int& y) {
                    impl_->ToScreen(wx, wy, x, y);
                })) {
                any = true;
            }
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                impl_->wholeWindow = true;
            }
            // The host pointer came into the window; a motion event may or may not follow.
            if (ev.window.event == SDL_WINDOWEVENT_ENTER && impl_->TakeHostPointer(mouse_)) {
                any = true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                SetWindowHidden(true);
            } else if (ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                       ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                       ev.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                       ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                SetWindowHidden(false);
            }
            break;
        default:
            // The stop signal's wake-up needs nothing here: ServiceDevices sees the request;
            // a child's, nothing either: RunChild takes what the child sent.
            break;
        }
    }
    keyboard_.shiftState = impl_->keys.ShiftState(static_cast<uint16_t>(SDL_GetModState()));

    if (impl_->audio != 0 && SteadyMicros() >= impl_->audioCloseAt) {
        if (SDL_GetQueuedAudioSize(impl_->audio) == 0) {
            impl_->CloseAudio();
        } else {
            impl_->audioCloseAt = SteadyMicros() + kToneMicros;
        }
    }
    return any;
}

std::optional<int64_t> DesktopMachine::DeviceDeadline() {
    if (impl_->audio != 0) {
        return impl_->audioCloseAt;
    }
    return std::nullopt;
}

void DesktopMachine::Rest(std::optional<int64_t> deadline) {
    const int64_t now = SteadyMicros();
    // A frame held back (behind a pressed look, or to the display's pace) ends the rest when
    // it may go out.
    if (FramePending()) {
        int64_t due = impl_->holdUntil;
        if (impl_->lastFrameAt) {
            due = std::max(due, *impl_->lastFrameAt + impl_->refreshMicros);
        }
        if (due > now) {
            deadline = deadline ? std::min(*deadline, due) : due;
        }
    }
    if (impl_->display != nullptr) {
        RestOnDisplay(deadline);
        return;
    }
    // While a child runs, its messages and its end wake the rest too, as a host serial
    // line's next character does.
    std::vector<int> wakeFds = childWakeFds();
    for (const int fd : io_.ReceiveWakeFds()) {
        wakeFds.push_back(fd);
    }
    std::optional<DescriptorWake> childWake;
    if (!wakeFds.empty()) {
        if (WaitReadable(wakeFds, 0)) {
            return; // something is there already
        }
        childWake.emplace(wakeFds, impl_->wakeEvent);
        if (!childWake->watching()) {
            // Nothing to end the wait when the child sends: look again soon.
            deadline = std::min(deadline.value_or(INT64_MAX), now + kChildLookMicros);
        }
    }
    int timeoutMs = -1;
    if (deadline) {
        const int64_t left = *deadline - now;
        // SDL's wait counts whole milliseconds and may end up to one early: round up and add
        // one, so that the program finds its clock changed when it looks.
        timeoutMs =
            left <= 0
                ? 0
                : static_cast<int>(std::min<int64_t>((left + 999) / 1000 + 1, 24 * 3600 * 1000));
    }
    SDL_WaitEventTimeout(nullptr, timeoutMs);
    impl_->lastPumpAt = SteadyMicros();
    impl_->displayReadable = false;
}

void DesktopMachine::RestOnDisplay(std::optional<int64_t> deadline) {
    Impl& m = *impl_;
    OpenDisplayByteCount();
    // Requests still in Xlib's buffer (SDL's own, a clipboard's) go out before the wait, and
    // before the look below, which then sees what the write read along. Only when there are
    // any: even a flush that only writes costs a poll and a write.
    if (m.display->bufptr != m.display->buffer) {
        SendRequests(m.display);
    }
    // An event a thread pushed, one Xlib read while it waited for a reply, or input read along
    // with a write or a reply into the connection's buffer is there already: the poll below
    // would not see it.
    const std::optional<uint64_t> read = DisplayBytesRead(m.display);
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
        XEventsQueued(m.display, QueuedAlready) > 0 || (read && read != m.readAtPump)) {
        m.displayReadable = true;
        return;
    }
    std::vector<pollfd>& fds = m.restFds;
    fds.assign(1, pollfd{m.displayFd, POLLIN, 0});
    // The stop request's descriptor stays readable once a signal came: the stop has been
    // thrown by then, and the rests of the way out wait as usual.
    if (const int stopFd = HostRestore::StopSignalFd();
        stopFd >= 0 && HostRestore::StopSignal() == 0) {
        fds.push_back(pollfd{stopFd, POLLIN, 0});
    }
    for (const int fd : childWakeFds()) {
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    // A host serial line's next character, when the UART could take it now.
    for (const int fd : io_.ReceiveWakeFds()) {
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    // The deadline to the microsecond: a serial line's next character, the clock's next second.
    if (deadline && deadline == clockDeadline()) {
        *deadline += kClockWakeLateMicros;
    }
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline) {
        timeout = WaitTimespec(*deadline - SteadyMicros());
        wait = &timeout;
    }
    while (ppoll(fds.data(), fds.size(), wait, nullptr) < 0 && errno == EINTR) {
        if (deadline) {
            timeout = WaitTimespec(*deadline - SteadyMicros());
        }
    }
    m.lastPumpAt = SteadyMicros();
    m.displayReadable = fds[0].revents != 0;
}

bool DesktopMachine::FramePending() const {
    std::optional<std::array<int, 2>> pointer;
    if (mouse_.Visible()) {
        pointer = std::array<int, 2>{mouse_.x(), mouse_.y()};
    }
    return impl_->wholeWindow || vga_.generation() != impl_->presentedGeneration ||
           pointer != impl_->presentedPointer;
}

void DesktopMachine::Present(bool idle) {
    if (!FramePending()) {
        return;
    }
    const int64_t now = SteadyMicros();
    if (now < impl_->holdUntil) {
        return;
    }
    // One frame a refresh at most, however often the program rests (a serial line may wake it
    // for each line of text that comes in): the rest ends when the held frame may go. A busy
    // program shows its progress from its first idle frame on.
    if (impl_->lastFrameAt && now - *impl_->lastFrameAt < impl_->refreshMicros) {
        return;
    }
    if (!idle && !impl_->lastFrameAt) {
        return;
    }
    PresentFrame();
}

void DesktopMachine::PresentHeld() {
    const int64_t now = SteadyMicros();
    if (now < impl_->holdUntil) {
        SDL_Delay(static_cast<Uint32>((impl_->holdUntil - now + 999) / 1000));
    }
    PresentFrame();
    impl_->holdUntil = SteadyMicros() + impl_->refreshMicros;
}

void DesktopMachine::PresentFrame() {
    Impl& m = *impl_;
    int outW = 0;
    int outH = 0;
    if (!m.presenter || !m.presenter->StartFrame(outW, outH)) {
        return;
    }
    if (m.wholeWindow) {
        m.placement = PlaceIn(outW, outH);
        m.shown.Forget();
    }
    std::vector<ScreenRect> rects = m.shown.TakeChanges(vga_);
    std::optional<std::array<int, 2>> pointer;
    if (mouse_.Visible()) {
        pointer = std::array<int, 2>{mouse_.x(), mouse_.y()};
    }
    if (pointer != m.presentedPointer) {
        if (m.presentedPointer) {
            rects.push_back(PointerRect((*m.presentedPointer)[0], (*m.presentedPointer)[1]));
        }
        if (pointer) {
            rects.push_back(PointerRect((*pointer)[0], (*pointer)[1]));
        }
    }
    m.presentedGeneration = vga_.generation();
    m.presentedPointer = pointer;
    // Only a frame that shows something counts against the display's pace: a program that
    // writes the same cells again each time it wakes (the editor's cursor) must not be held
    // back, or each held frame would wake it to write them once more, a refresh at a time.
    if (rects.empty() && !m.wholeWindow) {
        return;
    }
    m.lastFrameAt = SteadyMicros();
    ++counters_.frames;

    m.presenter->Present(vga_, rects, pointer, m.placement, m.wholeWindow);
    m.wholeWindow = false;
}

LocalTime DesktopMachine::ClockNow() {
    return HostLocalTime();
}

int64_t DesktopMachine::MonotonicMicros() {
    return SteadyMicros();
}

std::string DesktopMachine::ClipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string utf8(text);
    SDL_free(text);
    return utf8;
}

void DesktopMachine::SetClipboardText(const std::string& utf8) {
    // A clipboard the desktop does not offer leaves the copy in the program only.
    SDL_SetClipboardText(utf8.c_str());
}

void DesktopMachine::Bell() {
    Impl& m = *impl_;
    if (!settings_.sound || m.audioFailed) {
        return;
    }
    if (m.audio == 0) {
        // The device is opened at the first bell, not before: a program that never rings
        // never touches the sound system. A host without one stays silent, and says nothing.
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = kToneRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            m.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (m.audio == 0) {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
        if (m.audio == 0) {
            m.audioFailed = true;
            return;
        }
        SDL_PauseAudioDevice(m.audio, 0);
    }
    std::vector<int16_t> tone(kToneRate * kToneMicros / 1000000);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = ((i * 800 * 2 / kToneRate) % 2) != 0 ? 4000 : -4000;
    }
    if (SDL_GetQueuedAudioSize(m.audio) < tone.size() * sizeof(int16_t)) {
        SDL_QueueAudio(m.audio, tone.data(), static_cast<Uint32>(tone.size() * 2));
    }
    m.audioCloseAt = SteadyMicros() + kToneMicros + kAudioLingerMicros;
}

} // namespace qb
