// first_frame: how long a program takes from its start to its first frame on an X display
// (Xvfb will do): starts the command, finds its window by name and polls the window's pixel at
// (X, Y) until it is no longer black. For datebook the first frame is the whole main screen: it
// presents nothing before the program first waits. Prints the median and the spread of RUNS
// starts; each run's program is stopped with SIGTERM once its frame is seen.
//
//   first_frame RUNS WINDOW-NAME X Y COMMAND [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double Millis() {
    using namespace std::chrono;
    return static_cast<double>(
               duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) /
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

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0; // a window that went away between two looks
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: first_frame RUNS WINDOW-NAME X Y COMMAND [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const char* name = argv[2];
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        pid_t pid = 0;
        const double start = Millis();
        if (posix_spawnp(&pid, argv[5], nullptr, nullptr, argv + 5, environ) != 0) {
            std::perror("first_frame: cannot start the command");
            return 1;
        }
        double seen = -1;
        Window window = 0;
        while (Millis() - start < 10000) {
            if (window == 0)
                window = FindWindow(display, DefaultRootWindow(display), name);
            if (window != 0) {
                XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
                if (image != nullptr) {
                    const unsigned long pixel = XGetPixel(image, 0, 0);
                    XDestroyImage(image);
                    if ((pixel & 0xFFFFFF) != 0) {
                        seen = Millis();
                        break;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (seen < 0) {
            std::fprintf(stderr, "first_frame: no frame within 10 s\n");
            return 1;
        }
        times.push_back(seen - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(times.begin(), times.end());
    std::printf("start to first frame over %d runs: median %.1f ms, fastest %.1f ms, slowest "
                "%.1f ms\n",
                runs, times[times.size() / 2], times.front(), times.back());
    XCloseDisplay(display);
    return 0;
}
