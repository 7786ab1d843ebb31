// The mouse driver (INT 33h) as the programs see it. The machine feeds it the host's pointer
// position (already in 640x480 screen coordinates) and button changes; the programs call the
// driver functions. The pointer itself is drawn by the presenter while Visible() says so.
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

    // Function 0: pointer hidden (show counter -1), centred, press counters cleared.
    void Reset();
    // Functions 1 and 2: the show counter goes up (never above 0) and down.
    void Show();
    void Hide();
    // Function 3.
    void State(int16_t& x, int16_t& y, uint16_t& buttons) const;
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

    // Host side.
    void MoveTo(int x, int y);
    void SetButton(int button, bool down);
    int16_t x() const { return x_; }
    int16_t y() const { return y_; }

private:
    int showCounter_ = -1;
    int16_t x_ = 320;
    int16_t y_ = 240;
    uint16_t buttons_ = 0;
    std::array<MousePress, 3> presses_{};
    int16_t pointerFg_ = -2;
    int16_t pointerBg_ = -2;
};

} // namespace qb
