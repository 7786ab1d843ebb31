#include "headless_machine.h"

#include "bios/bios_clock.h"
#include "host/host_io.h"

#include <algorithm>
#include <chrono>

namespace qb {

namespace {

int64_t HostMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

MachineSettings HeadlessSettings() {
    MachineSettings s;
    s.mousePresent = true;
    s.sound = false;
    // Pinned rather than `auto`: a test's print never reaches a spooler it did not start.
    s.lpt1 = "file:LPT1.TXT";
    return s;
}

HeadlessMachine::HeadlessMachine(LocalTime start, MachineSettings settings)
    : Machine(std::move(settings)), start_(start) {
    // Reads the base class's settings_, since the parameter has already been moved from.
    mouse_.installed = settings_.mousePresent;
}

// Overwrites any time in the event with the cursor. The order matters because DeliverDue looks
// only at the front of the queue.
void HeadlessMachine::Add(Event e) {
    e.at = cursor_;
    // Events keep their order; the cursor never moves back, so appending keeps them sorted.
    lastEventAt_ = std::max(lastEventAt_, e.at);
    events_.push_back(std::move(e));
}

// A moment before the cursor leaves it where it is: At(5000) after Wait(8000) from 0 still places
// events at 8000.
HeadlessMachine& HeadlessMachine::At(int64_t micros) {
    cursor_ = std::max(cursor_, micros);
    return *this;
}

HeadlessMachine& HeadlessMachine::Wait(int64_t micros) {
    cursor_ += std::max<int64_t>(micros, 0);
    return *this;
}

HeadlessMachine& HeadlessMachine::Key(BiosKey key) {
    Event e{Event::Kind::Key};
    e.key = key;
    Add(e);
    return *this;
}

// A zero byte followed by another gives ASCII 0 and that scan code; otherwise the first byte is
// the key, with scan code 0. Further bytes are ignored, and an empty text adds no event.
HeadlessMachine& HeadlessMachine::Key(const std::string& keyText) {
    if (keyText.size() >= 2 && keyText[0] == '\0') {
        return Key(BiosKey{0, static_cast<uint8_t>(keyText[1])});
    }
    if (!keyText.empty()) {
        Key(BiosKey{static_cast<uint8_t>(keyText[0]), 0});
    }
    return *this;
}

// The gap follows the last key too: typing "ab" from 0 places keys at 0 and 55000 and leaves the
// cursor at 110000. A zero byte at the very end has no scan code to pair with, so it goes in as a
// key of its own.
HeadlessMachine& HeadlessMachine::Type(const std::string& keyText) {
    for (size_t i = 0; i < keyText.size(); ++i) {
        if (keyText[i] == '\0' && i + 1 < keyText.size()) {
            Key(BiosKey{0, static_cast<uint8_t>(keyText[i + 1])});
            ++i;
        } else {
            Key(BiosKey{static_cast<uint8_t>(keyText[i]), 0});
        }
        Wait(kKeyGapMicros);
    }
    return *this;
}

HeadlessMachine& HeadlessMachine::Shift(uint8_t shiftState) {
    Event e{Event::Kind::Shift};
    e.shift = shiftState;
    Add(e);
    return *this;
}

HeadlessMachine& HeadlessMachine::MouseMove(int x, int y) {
    Event e{Event::Kind::Move};
    e.x = x;
    e.y = y;
    Add(e);
    return *this;
}

HeadlessMachine& HeadlessMachine::MouseButton(int button, bool down) {
    Event e{Event::Kind::Button};
    e.button = button;
    e.down = down;
    Add(e);
    return *this;
}

HeadlessMachine& HeadlessMachine::MouseWheel(int notches) {
    Event e{Event::Kind::Wheel};
    e.x = notches;
    Add(e);
    return *this;
}

// The cursor is left at the release, so an event added next without a Wait falls at that same
// moment, after it in order.
HeadlessMachine& HeadlessMachine::Click(int x, int y, int64_t holdMicros) {
    MouseMove(x, y);
    MouseButton(0, true);
    Wait(holdMicros);
    MouseButton(0, false);
    return *this;
}

HeadlessMachine& HeadlessMachine::ClickHere(int64_t holdMicros) {
    MouseButton(0, true);
    Wait(holdMicros);
    MouseButton(0, false);
    return *this;
}

HeadlessMachine& HeadlessMachine::Close() {
    Add(Event{Event::Kind::Close});
    return *this;
}

HeadlessMachine& HeadlessMachine::Hide() {
    Event e{Event::Kind::Hide};
    e.down = true;
    Add(e);
    return *this;
}

HeadlessMachine& HeadlessMachine::Show() {
    Event e{Event::Kind::Hide};
    e.down = false;
    Add(e);
    return *this;
}

HeadlessMachine& HeadlessMachine::Do(std::function<void()> action) {
    Event e{Event::Kind::Action};
    e.action = std::move(action);
    Add(std::move(e));
    return *this;
}

bool HeadlessMachine::DeliverDue() {
    bool any = false;
    while (!events_.empty() && events_.front().at <= now_) {
        const Event e = events_.front();
        events_.pop_front();
        any = true;
        switch (e.kind) {
        case Event::Kind::Key:
            QueueHostKey(e.key);
            break;
        case Event::Kind::Shift:
            keyboard_.shiftState = e.shift;
            break;
        case Event::Kind::Move:
            mouse_.MoveTo(e.x, e.y);
            break;
        case Event::Kind::Button:
            mouse_.SetButton(e.button, e.down);
            break;
        case Event::Kind::Close:
            closeRequested_ = true;
            RequestClose();
            break;
        case Event::Kind::Action:
            e.action();
            break;
        case Event::Kind::Wheel:
            mouse_.AddWheel(e.x);
            break;
        case Event::Kind::Hide:
            SetWindowHidden(e.down);
            break;
        }
    }
    return any;
}

void HeadlessMachine::KeepPaceWithChild() {
    if (!childRunning()) {
        childClock_.reset();
        return;
    }
    const int64_t real = HostMicros();
    if (!childClock_) {
        childClock_ = ChildClock{real, now_};
    }
    now_ = std::max(now_, childClock_->virtualMicros + (real - childClock_->realMicros));
}

bool HeadlessMachine::TakeHostInput() {
    KeepPaceWithChild();
    const bool delivered = DeliverDue();
    if (delivered || sleeping()) {
        return delivered; // a pause moves the clock by its rests
    }
    if (const auto end = ScriptEnd(); readingInput() && events_.empty() && end && now_ >= *end) {
        throw ScriptEnded{now_};
    }
    // A host device that was just sent something gets a moment of real time to answer before
    // the virtual clock runs on without it.
    io_.AwaitHostReplies();
    if (childRunning()) {
        return false; // the clock moves with the child's time, not with the reads
    }
    int64_t next = now_ + kPollStepMicros;
    if (!events_.empty()) {
        next = std::min(next, events_.front().at);
    }
    now_ = next;
    return DeliverDue();
}

void HeadlessMachine::Rest(std::optional<int64_t> deadline) {
    io_.AwaitHostReplies();
    std::optional<int64_t> until = deadline;
    if (FramePending() && holdUntil_ > now_) {
        until = until ? std::min(*until, holdUntil_) : holdUntil_;
    }
    if (!events_.empty()) {
        until = until ? std::min(*until, events_.front().at) : events_.front().at;
    } else if (const auto end = ScriptEnd(); !sleeping() && end && *end > now_) {
        // Nothing more will come: wait out the idle limit, after which the script ends.
        until = until ? std::min(*until, *end) : *end;
    }
    if (childRunning()) {
        // The child's time is real: wait for it, its messages and its end as the desktop does.
        KeepPaceWithChild();
        std::optional<int64_t> left;
        if (until) {
            left = std::max<int64_t>(*until - now_, 0);
        }
        if (left || !childWakeFds().empty()) {
            WaitReadable(childWakeFds(), left);
        }
        KeepPaceWithChild();
        return;
    }
    if (until) {
        now_ = std::max(now_, *until);
    }
}

std::optional<int64_t> HeadlessMachine::ScriptEnd() const {
    if (idleLimitMicros == kNoIdleLimit) {
        return std::nullopt;
    }
    return lastEventAt_ + idleLimitMicros + (childRunning() ? kChildIdleGraceMicros : 0);
}

bool HeadlessMachine::FramePending() const {
    // Packs the pointer into one number, y * width + x, with -1 for hidden, so that a move, a show
    // or a hide all count as a change.
    const int mouse = mouse_.Visible() ? mouse_.y() * Vga::kWidth + mouse_.x() : -1;
    return vga_.generation() != presentedGeneration_ || mouse != presentedMouse_;
}

void HeadlessMachine::PresentFrame() {
    presentedGeneration_ = vga_.generation();
    presentedMouse_ = mouse_.Visible() ? mouse_.y() * Vga::kWidth + mouse_.x() : -1;
    lastFrameAt_ = now_;
    ++counters_.frames;
    if (onFrame) {
        onFrame(vga_);
    }
}

void HeadlessMachine::Present(bool idle) {
    if (!FramePending() || now_ < holdUntil_) {
        return;
    }
    // A busy program shows its progress once a refresh, from its first idle frame on.
    if (!idle && (!lastFrameAt_ || now_ - *lastFrameAt_ < kRefreshMicros)) {
        return;
    }
    PresentFrame();
}

// Waits out the hold of the frame before it, then shows the screen even if nothing changed. Two
// calls at 0 present at 0 and 16667, and the second holds until 33334.
void HeadlessMachine::PresentHeld() {
    if (now_ < holdUntil_) {
        now_ = holdUntil_;
        DeliverDue();
    }
    PresentFrame();
    holdUntil_ = now_ + kRefreshMicros;
}

LocalTime HeadlessMachine::ClockNow() {
    return AddMicros(start_, now_);
}

} // namespace qb
