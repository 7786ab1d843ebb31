// The PC on today's desktop: an SDL2 window that shows display memory at a whole-number scale,
// the real keyboard and mouse, the host's local clock and a short tone for the bell.
//
// Presenting. By default the picture is painted in software (no GL stack is loaded): on X11
// straight into the window with XPutImage (x11_frame.h), elsewhere into SDL's window surface;
// `renderer = gpu` in quillbook.ini chooses SDL's accelerated renderer instead. The way is
// picked once, when the window opens (presenter.h). Only the parts of the picture that changed
// since the last frame are painted and sent. A frame goes out when the
// program is about to rest, at most once a display refresh while it is busy, and at once for
// ShowFrame; a frame shown by ShowFrame stays for a whole refresh.
//
// Waiting. On X11 a rest blocks in one poll of the display connection, the stop signal's
// descriptor and a running child's descriptors, until the rest's deadline to the microsecond;
// SDL is asked for the display's input only when the connection had something to read, or
// once a frame while the program is busy. Elsewhere a rest blocks in SDL's event wait until
// host input, the deadline in whole milliseconds, or a signal that asks the program to stop (a
// small thread turns the signal into an SDL event); while a child program runs on this
// window's console, another small thread watches its descriptors for the length of the rest.
// A window unmapped or minimised tells the machine that it is hidden (Machine's idle rule).
//
// Identity. The window carries its program's title, the suite's icon and a window class (the
// X11 class and the Wayland app id) that names the program's desktop entry, so that a taskbar
// shows the program's name and icon and groups its windows with its launcher.
//
// The window's close button arrives as the Esc key (Machine::RequestClose): the program asks its
// own question before anything unsaved is lost.
#pragma once

#include "machine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qb {

// Who the window says it is.
struct WindowIdentity {
    std::string title = "quillbook"; // UTF-8
    // The X11 class and the Wayland app id: the application id of the program's desktop entry
    // ("org.quillbook.Datebook"); empty leaves SDL's own.
    std::string appId;
};

class DesktopMachine : public Machine {
public:
    // Opens the window; throws FatalError naming the reason when no window can be had (no
    // display at all, or one that only draws off screen).
    explicit DesktopMachine(MachineSettings settings, WindowIdentity identity = {});
    ~DesktopMachine() override;

    void Bell() override;
    int64_t MonotonicMicros() override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;

    struct Impl;

protected:
    LocalTime ClockNow() override;
    bool TakeHostInput() override;
    void Rest(std::optional<int64_t> deadline) override;
    void Present(bool idle) override;
    void PresentHeld() override;
    std::optional<int64_t> DeviceDeadline() override;

private:
    // Checks the display and opens the window, its presenter and the signal watch.
    void OpenWindow(const WindowIdentity& identity);
    // Works out the changed parts of the picture and the pointer, and has the presenter send
    // them to the window.
    void PresentFrame();
    // A rest on X11: one poll of the display connection and the descriptors that end a rest.
    void RestOnDisplay(std::optional<int64_t> deadline);
    // Whether the picture or the pointer differ from the last frame.
    bool FramePending() const;

    std::unique_ptr<Impl> impl_;
};

} // namespace qb
