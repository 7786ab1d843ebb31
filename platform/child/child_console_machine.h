// The PC of a program started by another one on its console (RunChild): no window of its own,
// but the parent's display memory, which it draws over and hands back, and the parent's
// keyboard, shift state and mouse, which arrive over the console link. The clock is the host's.
// Pictures go to the parent at most once per 16 ms, busy or resting (a rest ends when a held
// picture may go), at once for ShowFrame, and once more when the machine goes. The parent gone, or
// a stop asked by a signal, ends the program at its next look (ProgramExit), so that it unwinds and
// puts its devices back.
#pragma once

#include "child/console_link.h"
#include "machine.h"

#include <cstdint>

namespace qb {

class ChildConsoleMachine : public Machine {
public:
    // Takes the inherited descriptors; throws FatalError when the shared display cannot be had.
    ChildConsoleMachine(MachineSettings settings, const ParentConsole& console);
    ~ChildConsoleMachine() override;

    void Bell() override;
    int64_t MonotonicMicros() override;

protected:
    LocalTime ClockNow() override;
    bool TakeHostInput() override;
    void Rest(std::optional<int64_t> deadline) override;
    void Present(bool idle) override;
    void PresentHeld() override;

private:
    // Takes every message that has come; true if any was input. Ends the program when the
    // parent is gone.
    bool TakeMessages();
    // Sends the picture to the parent when it changed, at most once per 16 ms; `force` sends it
    // in any case.
    void Publish(bool force);
    // Whether the screen or the pointer differs from what the parent was sent last.
    bool PicturePending() const;

    ConsoleLink link_;
    std::optional<SharedDisplay> display_;
    uint64_t publishedGeneration_ = ~uint64_t{0};
    bool publishedPointer_ = false;
    int64_t lastPublish_ = 0;
    bool parentGone_ = false;
};

} // namespace qb
