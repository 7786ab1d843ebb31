#include "headless_machine.h"

#include "bios_clock.h"

#include <algorithm>

namespace qb {

MachineSettings HeadlessSettings() {
    MachineSettings s;
    s.mousePresent = true;
    s.sound = false;
    return s;
}

HeadlessMachine::HeadlessMachine(LocalTime start, MachineSettings settings)
    : Machine(std::move(settings)), start_(start) {
    mouse_.installed = settings_.mousePresent;
}

void HeadlessMachine::Add(Event e) {
    e.at = cursor_;
    // Events keep their order; the cursor never moves back, so appending keeps them sorted.
    events_.push_back(e);
    lastEventAt_ = std::max(lastEventAt_, e.at);
}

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

HeadlessMachine& HeadlessMachine::Key(const std::string& keyText) {
    if (keyText.size() >= 2 && keyText[0] == '\0') {
        return Key(BiosKey{0, static_cast<uint8_t>(keyText[1])});
    }
    if (!keyText.empty()) {
        Key(BiosKey{static_cast<uint8_t>(keyText[0]), 0});
    }
    return *this;
}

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

HeadlessMachine& HeadlessMachine::Click(int x, int y, int64_t holdMicros) {
    MouseMove(x, y);
    MouseButton(0, true);
    Wait(holdMicros);
    MouseButton(0, false);
    return *this;
}

HeadlessMachine& HeadlessMachine::CloseWindow() {
    Add(Event{Event::Kind::Close});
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
            if (!keyboard_.Push(e.key)) {
                ++lostKeys_;
            }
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
            if (!keyboard_.Push(BiosKey{27, 1})) {
                ++lostKeys_;
            }
            break;
        }
    }
    return any;
}

void HeadlessMachine::Poll() {
    Step(true);
}

void HeadlessMachine::Step(bool mayEnd) {
    if (!DeliverDue()) {
        if (mayEnd && events_.empty() && now_ >= lastEventAt_ + idleLimitMicros) {
            throw ScriptEnded{now_};
        }
        // A host device that was just sent something gets a moment of real time to answer
        // before the virtual clock runs on without it.
        io_.AwaitHostReplies();
        int64_t next = now_ + kPollStepMicros;
        if (!events_.empty()) {
            next = std::min(next, events_.front().at);
        }
        now_ = next;
        DeliverDue();
    }
    ServiceDevices();
}

void HeadlessMachine::Sleep(int64_t microseconds) {
    io_.AwaitHostReplies();
    now_ += std::max<int64_t>(microseconds, 0);
    DeliverDue();
    ServiceDevices();
}

void HeadlessMachine::ChildPoll() {
    if (events_.empty() && now_ >= lastEventAt_ + idleLimitMicros + kChildIdleGraceMicros) {
        throw ScriptEnded{now_};
    }
    Step(false);
}

void HeadlessMachine::ChildWaited(int64_t realMicros) {
    now_ += std::max<int64_t>(realMicros, 0);
    DeliverDue();
    ServiceDevices();
}

LocalTime HeadlessMachine::Now() {
    return AddMicros(start_, now_);
}

} // namespace qb
