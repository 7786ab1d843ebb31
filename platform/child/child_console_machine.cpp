// The machine of a program running on its parent's console.
#include "child/child_console_machine.h"

#include "host/host_clock.h"
#include "host/host_io.h"
#include "host/host_restore.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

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

bool ChildConsoleMachine::PicturePending() const {
    return vga_.generation() != publishedGeneration_ || mouse_.Visible() != publishedPointer_;
}

void ChildConsoleMachine::Publish(bool force) {
    const int64_t now = SteadyMicros();
    // At most one picture an interval, even from a program that rests after each line of text
    // a serial line brings: the rest ends when the held one may go.
    if (!force && (!PicturePending() || now - lastPublish_ < kPublishIntervalMicros)) {
        return;
    }
    lastPublish_ = now;
    publishedGeneration_ = vga_.generation();
    publishedPointer_ = mouse_.Visible();
    display_->Store(vga_);
    ConsoleMessage m;
    m.kind = ConsoleMessage::Kind::Frame;
    m.pointerShown = publishedPointer_;
    link_.Send(m);
}

bool ChildConsoleMachine::TakeHostInput() {
    return TakeMessages();
}

void ChildConsoleMachine::Rest(std::optional<int64_t> deadline) {
    // The parent's next message, a host serial line's next character, the stop signal or the
    // deadline (to the microsecond), whichever comes first; a rest with no deadline still looks
    // again now and then.
    constexpr int64_t kLongestWaitMicros = 1000000;
    const int64_t now = SteadyMicros();
    if (PicturePending()) {
        deadline = std::min(deadline.value_or(INT64_MAX), lastPublish_ + kPublishIntervalMicros);
    }
    int64_t wait = kLongestWaitMicros;
    if (deadline) {
        wait = std::clamp<int64_t>(*deadline - now, 0, kLongestWaitMicros);
    }
    if (wait == 0) {
        return;
    }
    std::vector<int> fds = io_.ReceiveWakeFds();
    if (!link_.closed()) {
        fds.push_back(link_.fd());
    }
    if (const int stopFd = HostRestore::StopSignalFd();
        stopFd >= 0 && HostRestore::StopSignal() == 0) {
        fds.push_back(stopFd);
    }
    WaitReadable(fds, wait);
}

void ChildConsoleMachine::Present(bool idle) {
    (void)idle;
    Publish(false);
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
