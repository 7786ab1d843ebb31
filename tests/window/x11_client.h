// The window tests' own X client: finds the program's window, reads its pixels back, tells
// where the window is and where the X pointer is over it, moves it, and asks it to close as a
// window manager would, with the WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
// (xdotool's windowclose destroys the window instead, and the test server has no window
// manager to ask.)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::window_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row
};

// Who a window says it is: its WM_CLASS hint, its UTF-8 title (_NET_WM_NAME) and the size of
// the first picture of its icon (_NET_WM_ICON), 0 without one.
struct WindowIdentity {
    std::string instanceName;
    std::string windowClass;
    std::string title;
    int iconWidth = 0;
    int iconHeight = 0;
};

class X11Client {
public:
    // Connects to the X server of `display` (":5"); ok() tells whether it could.
    explicit X11Client(const std::string& display);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool ok() const { return display_ != nullptr; }

    // A mapped window below the root (any depth) whose WM_CLASS class is `windowClass`; 0 when
    // there is none.
    unsigned long FindWindow(const std::string& windowClass);
    WindowIdentity Identity(unsigned long window);

    // The window's size and pixels; an empty picture when it cannot be read.
    Picture Capture(unsigned long window);

    // The window's top-left corner on the screen; none when the window is gone.
    std::optional<std::array<int, 2>> Origin(unsigned long window);
    // Where the X pointer is, in the window's pixels counted from its corner (outside it too);
    // none when the window is gone.
    std::optional<std::array<int, 2>> Pointer(unsigned long window);
    // Moves the window's corner to (x, y) of the screen, and waits until the server has.
    void Move(unsigned long window, int x, int y);

    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window, as a window manager's close button
    // does. False when the window does not take that protocol.
    bool RequestClose(unsigned long window);

private:
    void* display_ = nullptr; // Display*
};

} // namespace qb::window_test
