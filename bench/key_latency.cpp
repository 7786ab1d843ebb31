// key_latency: how long datebook takes from a key event to the frame that shows it, measured
// from outside on an X display (Xvfb will do): sends the Down key to the "quillbook" window as
// an X key event and polls the screen under the Next Day button until its pressed look shows.
// Prints the median and the largest of the times.
//
//   key_latency [PRESSES]    (default 40; datebook must show its main screen)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The Next Day button's top edge, in 640x480 screen pixels: light (up) or dark (pressed).
constexpr int kButtonX = 450;
constexpr int kButtonY = 215;
constexpr int kProbeWidth = 120;

double Micros() {
    using namespace std::chrono;
    return static_cast<double>(
               duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) /
           1000.0;
}

Window FindWindow(Display* display, Window at, const char* name) {
    char* title = nullptr;
    if (XFetchName(display, at, &title) != 0 && title != nullptr) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match)
            return at;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, at, &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = FindWindow(display, children[i], name);
    if (children != nullptr)
        XFree(children);
    return found;
}

// The probe row's pixels, packed.
std::vector<unsigned long> Probe(Display* display, Window window, int scale) {
    XImage* image = XGetImage(display, window, kButtonX * scale, kButtonY * scale,
                              static_cast<unsigned>(kProbeWidth * scale), 1, AllPlanes, ZPixmap);
    std::vector<unsigned long> row;
    if (image == nullptr)
        return row;
    for (int x = 0; x < kProbeWidth * scale; ++x)
        row.push_back(XGetPixel(image, x, 0));
    XDestroyImage(image);
    return row;
}

void SendKey(Display* display, Window window, KeySym sym, bool down) {
    XKeyEvent event{};
    event.type = down ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, sym);
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_latency: no display\n");
        return 1;
    }
    const Window window = FindWindow(display, DefaultRootWindow(display), "quillbook");
    if (window == 0) {
        std::fprintf(stderr, "key_latency: no quillbook window\n");
        return 1;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    const int scale = std::max(1, std::min(attributes.width / 640, attributes.height / 480));
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
        const std::vector<unsigned long> before = Probe(display, window, scale);
        const double sent = Micros();
        SendKey(display, window, XK_Down, true);
        double seen = -1;
        while (Micros() - sent < 500000) {
            if (Probe(display, window, scale) != before) {
                seen = Micros();
                break;
            }
        }
        SendKey(display, window, XK_Down, false);
        if (seen < 0) {
            std::fprintf(stderr, "key_latency: press %d showed nothing within 0.5 s\n", i);
            return 1;
        }
        times.push_back((seen - sent) / 1000.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(times.begin(), times.end());
    std::printf("key to frame over %d presses: median %.2f ms, 90th percentile %.2f ms, fastest "
                "%.2f ms, slowest %.2f ms\n",
                presses, times[times.size() / 2], times[times.size() * 9 / 10], times.front(),
                times.back());
    XCloseDisplay(display);
    return 0;
}
