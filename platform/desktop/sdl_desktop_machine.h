// The PC on today's desktop: an SDL2 window that shows display memory at an integer scale,
// the real keyboard and mouse, the host's local clock and a short tone for the bell.
//
// The picture is presented when the program looks for input or pauses, at most once per
// display refresh, so what the user sees is the screen at the moment the program waits. An
// idle poll sleeps briefly in the event wait, so a program that busy-polls costs almost no
// CPU. The window's close button arrives as the Esc key (Machine::RequestClose): the program
// asks its own question before anything unsaved is lost.
#pragma once

#include "machine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qb {

class DesktopMachine : public Machine {
public:
    // Opens the window; throws FatalError naming SDL's reason when no window can be had.
    explicit DesktopMachine(MachineSettings settings);
    ~DesktopMachine() override;

    void Poll() override;
    void UpdateInput() override;
    LocalTime Now() override;
    void Sleep(int64_t microseconds) override;
    void Bell() override;
    int64_t MonotonicMicros() override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;

    struct Impl;

private:
    // Takes every pending host event; true if any reached the keyboard or mouse.
    bool PumpEvents();
    // Presents the picture if it changed and a display refresh has passed since the last one.
    void PresentIfDue();

    std::unique_ptr<Impl> impl_;
};

} // namespace qb
