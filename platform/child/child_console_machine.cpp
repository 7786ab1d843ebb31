// The machine of a program running on its parent's console.
#include "child/child_console_machine.h"

#include "host/host_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace qb {

namespace {

constexpr int64_t kPublishIntervalMicros = 16000;

int64_t SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<SharedDisplay> AttachOrEnd(int fd) {
    std::string reason;
    auto display = SharedDisplay::Attach(fd, reason);
    if (!display) {
        throw FatalError(reason);
    }
    return display;
}

} // namespace

ChildConsoleMachine::ChildConsoleMachine(MachineSettings settings, const ParentConsole& console)
    : Machine(std::move(settings)), link_(console.socketFd),
      display_(AttachOrEnd(console.displayFd)) {
    display_->LoadInto(vga_);
    mouse_.installed = console.mouse && settings_.mousePresent;
}

ChildConsoleMachine::~ChildConsoleMachine() {
    Publish(true);
}

bool ChildConsoleMachine::TakeMessages() {
    bool input = false;
    while (const auto m = link_.Receive()) {
        switch (m->kind) {
        case ConsoleMessage::Kind::Key:
            QueueHostKey(BiosKey{m->character, m->scan});
            input = true;
            break;
        case ConsoleMessage::Kind::Shift:
            keyboard_.shiftState = m->shift;
            input = true;
            break;
        case ConsoleMessage::Kind::Mouse:
            mouse_.MoveTo(m->x, m->y);
            for (int button = 0; button < 3; ++button) {
                mouse_.SetButton(button, (m->buttons & (1u << button)) != 0);
            }
            input = true;
            break;
        default:
            break;
        }
    }
    if (link_.closed() && !parentGone_) {
        // Nobody shows this program's screen or types into it any more. Once: the program
        // puts its devices back on the way out.
        parentGone_ = true;
        throw ProgramExit{1};
    }
    return input;
}

void ChildConsoleMachine::Publish(bool force, bool nowWanted) {
    const bool pointer = mouse_.Visible();
    const int64_t now = SteadyMicros();
    const bool changed = vga_.generation() != publishedGeneration_ || pointer != publishedPointer_;
    if (!force && (!changed || (!nowWanted && now - lastPublish_ < kPublishIntervalMicros))) {
        return;
    }
    lastPublish_ = now;
    publishedGeneration_ = vga_.generation();
    publishedPointer_ = pointer;
    display_->Store(vga_);
    ConsoleMessage m;
    m.kind = ConsoleMessage::Kind::Frame;
    m.pointerShown = pointer;
    link_.Send(m);
}

bool ChildConsoleMachine::TakeHostInput() {
    return TakeMessages();
}

void ChildConsoleMachine::Rest(std::optional<int64_t> deadline) {
    // The parent's next message or the deadline, whichever comes first; a rest with no
    // deadline still looks again now and then, so that a stop asked by a signal is seen.
    constexpr int kLongestWaitMs = 1000;
    int waitMs = kLongestWaitMs;
    if (deadline) {
        const int64_t left = *deadline - SteadyMicros();
        waitMs = static_cast<int>(std::clamp<int64_t>((left + 999) / 1000, 0, kLongestWaitMs));
    }
    if (waitMs > 0 && !link_.closed()) {
        link_.Wait(waitMs);
    } else if (waitMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
}

void ChildConsoleMachine::Present(bool idle) {
    Publish(false, idle);
}

void ChildConsoleMachine::PresentHeld() {
    Publish(true);
}

LocalTime ChildConsoleMachine::ClockNow() {
    return HostLocalTime();
}

void ChildConsoleMachine::Bell() {
    ConsoleMessage m;
    m.kind = ConsoleMessage::Kind::Bell;
    link_.Send(m);
}

int64_t ChildConsoleMachine::MonotonicMicros() {
    return SteadyMicros();
}

} // namespace qb
