// The display connection as a rest sees it, on an X server of the test's own: a flush that
// only writes leaves no input where a rest would not look for it, and reads nothing when
// nothing came.
#include "desktop/x11_frame.h"
#include "processes.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>

namespace qb {
namespace {

using window_test::Xvfb;

bool Readable(Display* display, int timeoutMs) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0;
}

class DisplayConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
        ours = XOpenDisplay(xvfb.display().c_str());
        other = XOpenDisplay(xvfb.display().c_str());
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(other, nullptr);
        window = XCreateSimpleWindow(ours, DefaultRootWindow(ours), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(ours, window, KeyPressMask);
        XSync(ours, False);
        OpenDisplayByteCount();
    }
    void TearDown() override {
        for (Display* display : {ours, other}) {
            if (display != nullptr) {
                XCloseDisplay(display);
            }
        }
    }

    // A key event for our window from the other client, there on our descriptor on return.
    void KeyFromOther() {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = other;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(other);
        event.xkey.same_screen = True;
        event.xkey.keycode = 38;
        XSendEvent(other, window, False, KeyPressMask, &event);
        XSync(other, False);
        ASSERT_TRUE(Readable(ours, 5000)) << "the event never reached our connection";
    }

    Xvfb xvfb;
    Display* ours = nullptr;
    Display* other = nullptr;
    Window window = 0;
};

TEST_F(DisplayConnection, InputThatAWriteReadsAlongIsCounted) {
    const std::optional<uint64_t> before = DisplayBytesRead(ours);
    ASSERT_TRUE(before) << "libX11-xcb is not there to count with";
    KeyFromOther();
    XNoOp(ours);
    SendRequests(ours);
    // A rest waits on the descriptor unless the count moved: one of the two must show the key.
    const bool stillReadable = Readable(ours, 0);
    EXPECT_TRUE(stillReadable || DisplayBytesRead(ours) != before)
        << "the key waits in the client's buffer, where a rest would not look";
    EXPECT_EQ(XPending(ours), 1);
}

TEST_F(DisplayConnection, AWriteWithNothingToReadLeavesTheCountAsItWas) {
    const std::optional<uint64_t> before = DisplayBytesRead(ours);
    ASSERT_TRUE(before) << "libX11-xcb is not there to count with";
    for (int i = 0; i < 3; ++i) {
        XNoOp(ours);
        SendRequests(ours);
    }
    EXPECT_EQ(DisplayBytesRead(ours), before);
    // And the count does count: a round trip reads the server's reply.
    XSync(ours, False);
    EXPECT_NE(DisplayBytesRead(ours), before);
}

} // namespace
} // namespace qb
