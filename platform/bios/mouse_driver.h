// The mouse driver (INT 33h) as the programs see it. The machine feeds it the host's pointer
// position (already in 640x480 screen coordinates), button changes and wheel notches; the
// programs call the driver functions. The pointer itself is drawn by the presenter while
// Visible() says so.
//
// The host's pointer. Where the machine has one (the desktop's mouse, the headless machine's
// scripted pointer, a child's parent's pointer), the user sees and clicks with it, so the
// driver's pointer is always where the host last reported it: a reset leaves it there instead
// of centring it, or the next click without motion would act at the centre. Only before the
// host has reported a pointer does a reset centre it.
//
// Taps. A press and its release can both arrive between two reads (a touchpad tap comes as
// one). The press is counted as always, and latched: the next State reports the button down
// once although it is already up. One tap is taken once, by whichever read sees it first: a
// State that reports it through the latch takes it from the press count, and a PressInfo
// that counts it clears the latch.
#pragma once

#include <array>
#include <cstdint>

namespace qb {

struct MousePress {
    uint16_t buttons = 0; // current button bits
    uint16_t count = 0;   // presses since the last call for this button
    int16_t x = 0;        // position of the last press
    int16_t y = 0;
};

class MouseDriver {
public:
    // Whether a driver is installed (the machine decides: a desktop with a mouse, unless a
    // setting says none; the headless machine unless a test says otherwise).
    bool installed = false;

    // Function 0: pointer hidden (show counter -1), press counters cleared, the pointer where
    // the host's pointer is (centred while the host has reported none).
    void Reset();
    // Functions 1 and 2: the show counter goes up (never above 0) and down.
    void Show();
    void Hide();
    // Function 3: the buttons down, and a tap since the last read as down once.
    void State(int16_t& x, int16_t& y, uint16_t& buttons);
    // Function 5 for button 0 (left), 1 (right) or 2 (middle).
    MousePress PressInfo(int button);
    // Function 10, software pointer: -1 keeps the screen's colour, -2 inverts it.
    void SetPointer(int16_t foreground, int16_t background);

    bool Visible() const { return installed && showCounter_ >= 0; }
    // The show counter itself, for a machine that lends its pointer to another program and
    // takes it back afterwards.
    int showCounter() const { return showCounter_; }
    void SetShowCounter(int counter) { showCounter_ = counter < 0 ? counter : 0; }
    int16_t pointerForeground() const { return pointerFg_; }
    int16_t pointerBackground() const { return pointerBg_; }

    // Wheel notches turned since the last call (positive toward the user); the count starts
    // again.
    int16_t TakeWheel();

    // Host side.
    void MoveTo(int x, int y);
    void SetButton(int button, bool down);
    void AddWheel(int notches);
    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    // Whether any button is down on the host.
    bool held() const { return buttons_ != 0; }

private:
    int showCounter_ = -1;
    int16_t x_ = 320;
    int16_t y_ = 240;
    // Where the host's pointer was last reported (MoveTo); the centre until it is.
    int16_t hostX_ = 320;
    int16_t hostY_ = 240;
    uint16_t buttons_ = 0;
    // Buttons pressed since the last State that it has not reported down yet.
    uint16_t tapLatch_ = 0;
    std::array<MousePress, 3> presses_{};
    int32_t wheel_ = 0;
    int16_t pointerFg_ = -2;
    int16_t pointerBg_ = -2;
};

} // namespace qb
