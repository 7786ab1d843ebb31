// The mouse driver's state: show counter, pointer position, button bits and the per-button
// press records. Without an installed driver every call is a no-op and every query reads 0,
// the way a program sees a PC whose INT 33h vector is empty.
#include "bios/mouse_driver.h"

#include <algorithm>
#include <limits>

namespace qb {

namespace {

constexpr int16_t kMaxX = 639;
constexpr int16_t kMaxY = 479;
constexpr uint16_t kButtonBits = 0x07;

bool ValidButton(int button) {
    return button >= 0 && button < 3;
}

} // namespace

void MouseDriver::Reset() {
    if (!installed) {
        return;
    }
    // The buttons keep their state: a reset does not release a button that is held, nor move
    // the pointer away from the host's.
    showCounter_ = -1;
    x_ = hostX_;
    y_ = hostY_;
    presses_ = {};
    tapLatch_ = 0;
    wheel_ = 0;
    pointerFg_ = -2;
    pointerBg_ = -2;
}

void MouseDriver::Show() {
    if (installed && showCounter_ < 0) {
        ++showCounter_;
    }
}

void MouseDriver::Hide() {
    if (installed && showCounter_ > std::numeric_limits<int>::min()) {
        --showCounter_;
    }
}

void MouseDriver::State(int16_t& x, int16_t& y, uint16_t& buttons) {
    if (!installed) {
        x = 0;
        y = 0;
        buttons = 0;
        return;
    }
    x = x_;
    y = y_;
    buttons = (buttons_ | tapLatch_) & kButtonBits;
    // A tap reported here is taken: the press counter no longer gives it.
    for (int b = 0; b < 3; ++b) {
        const uint16_t bit = static_cast<uint16_t>(1u << b);
        if ((tapLatch_ & bit) != 0 && (buttons_ & bit) == 0 && presses_[b].count > 0) {
            --presses_[b].count;
        }
    }
    tapLatch_ = 0;
}

MousePress MouseDriver::PressInfo(int button) {
    if (!installed) {
        return {};
    }
    MousePress info;
    info.buttons = buttons_ & kButtonBits;
    if (ValidButton(button)) {
        MousePress& record = presses_[button];
        info.count = record.count;
        info.x = record.x;
        info.y = record.y;
        record.count = 0; // the position of the last press stays
        if (info.count > 0) {
            tapLatch_ = static_cast<uint16_t>(tapLatch_ & ~(1u << button));
        }
    }
    return info;
}

void MouseDriver::SetPointer(int16_t foreground, int16_t background) {
    if (!installed) {
        return;
    }
    pointerFg_ = foreground;
    pointerBg_ = background;
}

void MouseDriver::MoveTo(int x, int y) {
    if (!installed) {
        return;
    }
    hostX_ = static_cast<int16_t>(std::clamp<int>(x, 0, kMaxX));
    hostY_ = static_cast<int16_t>(std::clamp<int>(y, 0, kMaxY));
    x_ = hostX_;
    y_ = hostY_;
}

void MouseDriver::AddWheel(int notches) {
    if (!installed) {
        return;
    }
    wheel_ = std::clamp<int32_t>(wheel_ + notches, std::numeric_limits<int16_t>::min(),
                                 std::numeric_limits<int16_t>::max());
}

int16_t MouseDriver::TakeWheel() {
    const auto notches = static_cast<int16_t>(wheel_);
    wheel_ = 0;
    return notches;
}

void MouseDriver::SetButton(int button, bool down) {
    if (!installed || !ValidButton(button)) {
        return;
    }
    const uint16_t bit = static_cast<uint16_t>(1u << button);
    const bool wasDown = (buttons_ & bit) != 0;
    if (down && !wasDown) {
        MousePress& record = presses_[button];
        if (record.count < std::numeric_limits<uint16_t>::max()) {
            ++record.count;
        }
        record.x = x_;
        record.y = y_;
        tapLatch_ = static_cast<uint16_t>(tapLatch_ | bit);
    }
    buttons_ =
        down ? static_cast<uint16_t>(buttons_ | bit) : static_cast<uint16_t>(buttons_ & ~bit);
}

} // namespace qb
