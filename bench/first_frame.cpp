// first_frame: how long programs take from their start to their first complete frame on an X
// display (Xvfb will do), timed from outside as the display server shows it. Each case is a
// command started in a folder of its own whose window has a given name; the first case is
// the yardstick (bare_window) the others are compared with.
//
//   first_frame [--each] RUNS LABEL FOLDER WINDOW-NAME COMMAND [ARGS...] [-- LABEL FOLDER ...]...
//
// With --each, every run's time is printed too, in the order of the runs.
// A case's complete frame is learnt first, in a run of its own that also warms the page cache:
// the window's whole image once the program has settled. What changes by itself (a clock's
// seconds) is found by a second look a second later, and the rows it spans are left out of
// every comparison, the whole width of the window. Then RUNS rounds start every case once,
// in an order that turns round from round to round. A run starts the command and looks at the
// window every quarter millisecond until its image is the complete frame: first its bottom
// strip, which a program that draws from the top sends last, and the whole image only when the
// strip matches, so that the looks keep the server as little busy as they can. The run's time
// is from just before the start to the look that found the frame complete; the program is then
// stopped with SIGTERM. The host pointer is put in the screen's corner first, away from the
// windows (a program may draw a pointer of its own under it).
//
// Prints for each case the fastest, median and slowest time, and the median's ratio to the
// first case's, with the load average before and after.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kGiveUpMs = 10000;
constexpr auto kLookInterval = std::chrono::microseconds(250);
// How long a case's program runs before its complete frame is taken, and the second look
// that finds what changes by itself.
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr auto kSecondLook = std::chrono::milliseconds(1100);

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
    return 0; // a window that went away, or was not yet mapped, between two looks
}

// An image of part of a window, taken through shared memory: the server copies the pixels
// into our segment, nothing crosses the socket.
class ShmImage {
public:
    ShmImage(Display* display, Visual* visual, int depth, int width, int height)
        : display_(display) {
        image_ =
            XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info_,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr)
            return;
        info_.shmid = shmget(IPC_PRIVATE, Bytes(), IPC_CREAT | 0600);
        if (info_.shmid < 0)
            return;
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        attached_ = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &info_);
        XSync(display, False);
        shmctl(info_.shmid, IPC_RMID, nullptr); // gone once both sides let go
    }
    ~ShmImage() {
        if (attached_) {
            XShmDetach(display_, &info_);
            XSync(display_, False);
        }
        if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(info_.shmaddr);
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    bool ok() const { return attached_; }
    size_t Bytes() const {
        return static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height);
    }
    size_t RowBytes() const { return static_cast<size_t>(image_->bytes_per_line); }
    const char* Row(int y) const {
        return image_->data + static_cast<size_t>(y) * static_cast<size_t>(image_->bytes_per_line);
    }
    // The window's pixels from its row `top` down; false when the window cannot be read.
    bool Take(Window window, int top) {
        return XShmGetImage(display_, window, image_, 0, top, AllPlanes) != 0;
    }

private:
    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

struct Case {
    std::string label;
    std::string folder;
    std::string name;
    std::vector<char*> command; // null-terminated
    // Learnt from the first run.
    int width = 0;
    int height = 0;
    std::vector<char> frame;    // the complete frame, row after row
    std::vector<bool> changing; // rows left out of the comparisons
    std::vector<double> times;
};

pid_t Start(const Case& c) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, c.folder.c_str());
    pid_t pid = 0;
    const int error =
        posix_spawnp(&pid, c.command[0], &actions, nullptr, c.command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "first_frame: cannot start %s: %s\n", c.command[0],
                     std::strerror(error));
        std::exit(1);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The server lets the window go once it sees the connection closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

Window AwaitWindow(Display* display, const Case& c, double start) {
    while (Millis() - start < kGiveUpMs) {
        if (const Window window = FindWindow(display, DefaultRootWindow(display), c.name.c_str()))
            return window;
        std::this_thread::sleep_for(kLookInterval);
    }
    return 0;
}

bool SameRows(const ShmImage& image, int top, const Case& c) {
    const size_t rowBytes = image.RowBytes();
    for (int y = 0; y + top < c.height; ++y) {
        const int row = y + top;
        if (c.changing[static_cast<size_t>(row)])
            continue;
        if (std::memcmp(image.Row(y), c.frame.data() + static_cast<size_t>(row) * rowBytes,
                        rowBytes) != 0)
            return false;
    }
    return true;
}

// The first run of a case: the window's size and its complete frame.
void LearnFrame(Display* display, Case& c) {
    const pid_t pid = Start(c);
    const Window window = AwaitWindow(display, c, Millis());
    if (window == 0) {
        std::fprintf(stderr, "first_frame: %s: no window named \"%s\" within 10 s\n",
                     c.label.c_str(), c.name.c_str());
        kill(pid, SIGTERM);
        std::exit(1);
    }
    std::this_thread::sleep_for(kSettle);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    c.width = attributes.width;
    c.height = attributes.height;
    ShmImage image(display, attributes.visual, attributes.depth, c.width, c.height);
    if (!image.ok() || !image.Take(window, 0)) {
        std::fprintf(stderr, "first_frame: %s: cannot read the window's image\n", c.label.c_str());
        kill(pid, SIGTERM);
        std::exit(1);
    }
    c.frame.assign(image.Row(0), image.Row(0) + image.Bytes());
    std::this_thread::sleep_for(kSecondLook);
    if (!image.Take(window, 0)) {
        std::fprintf(stderr, "first_frame: %s: the window went away\n", c.label.c_str());
        kill(pid, SIGTERM);
        std::exit(1);
    }
    Stop(pid);
    int first = c.height;
    int last = -1;
    for (int y = 0; y < c.height; ++y) {
        if (std::memcmp(image.Row(y), c.frame.data() + static_cast<size_t>(y) * image.RowBytes(),
                        image.RowBytes()) != 0) {
            first = std::min(first, y);
            last = y;
        }
    }
    c.frame.assign(image.Row(0), image.Row(0) + image.Bytes());
    c.changing.assign(static_cast<size_t>(c.height), false);
    if (last >= 0) {
        // A text row around what changed (a clock's minutes may span more rows than its
        // seconds did).
        const int pad = c.height / 30;
        for (int y = std::max(0, first - pad); y <= std::min(c.height - 1, last + pad); ++y)
            c.changing[static_cast<size_t>(y)] = true;
        std::printf("%s: rows %d to %d change by themselves and are not compared\n",
                    c.label.c_str(), std::max(0, first - pad), std::min(c.height - 1, last + pad));
    }
}

// One timed run: from the start to the look that finds the complete frame; negative when it
// was not seen in time.
double TimeRun(Display* display, const Case& c) {
    const double start = Millis();
    const pid_t pid = Start(c);
    double seen = -1;
    if (const Window window = AwaitWindow(display, c, start)) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        if (attributes.width == c.width && attributes.height == c.height) {
            const int stripTop = c.height - std::max(1, c.height / 15);
            ShmImage strip(display, attributes.visual, attributes.depth, c.width,
                           c.height - stripTop);
            ShmImage whole(display, attributes.visual, attributes.depth, c.width, c.height);
            while (strip.ok() && whole.ok() && Millis() - start < kGiveUpMs) {
                const double look = Millis();
                if (strip.Take(window, stripTop) && SameRows(strip, stripTop, c) &&
                    whole.Take(window, 0) && SameRows(whole, 0, c)) {
                    seen = look;
                    break;
                }
                std::this_thread::sleep_for(kLookInterval);
            }
        }
    }
    Stop(pid);
    return seen < 0 ? -1 : seen - start;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    file >> one >> five;
    return one + " " + five;
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: first_frame [--each] RUNS LABEL FOLDER WINDOW-NAME COMMAND "
                        "[ARGS...] [-- LABEL FOLDER "
                        "WINDOW-NAME COMMAND [ARGS...]]...\n";
    const bool each = argc > 1 && std::strcmp(argv[1], "--each") == 0;
    if (each) {
        --argc;
        ++argv;
    }
    if (argc < 6) {
        std::fputs(usage, stderr);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<Case> cases;
    for (int i = 2; i < argc;) {
        int end = i;
        while (end < argc && std::strcmp(argv[end], "--") != 0)
            ++end;
        if (end - i < 4) {
            std::fputs(usage, stderr);
            return 2;
        }
        Case c;
        c.label = argv[i];
        c.folder = argv[i + 1];
        c.name = argv[i + 2];
        c.command.assign(argv + i + 3, argv + end);
        c.command.push_back(nullptr);
        cases.push_back(std::move(c));
        i = end + 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no display\n");
        return 1;
    }
    if (XShmQueryExtension(display) == False) {
        std::fprintf(stderr, "first_frame: the display has no shared-memory images (MIT-SHM)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
    XSync(display, False);

    const std::string loadBefore = LoadAverage();
    for (Case& c : cases)
        LearnFrame(display, c);
    for (int round = 0; round < runs; ++round) {
        for (size_t k = 0; k < cases.size(); ++k) {
            Case& c = cases[(k + static_cast<size_t>(round)) % cases.size()];
            const double ms = TimeRun(display, c);
            if (ms < 0) {
                std::fprintf(stderr, "first_frame: %s: no complete frame within 10 s\n",
                             c.label.c_str());
                return 1;
            }
            c.times.push_back(ms);
        }
    }
    std::printf("start to first complete frame, %d runs of each case, interleaved; load average "
                "%s before, %s after\n",
                runs, loadBefore.c_str(), LoadAverage().c_str());
    if (each) {
        for (const Case& c : cases) {
            std::printf("  %-26s", c.label.c_str());
            for (const double ms : c.times)
                std::printf(" %.1f", ms);
            std::printf("\n");
        }
    }
    std::vector<double> medians;
    for (Case& c : cases) {
        std::sort(c.times.begin(), c.times.end());
        medians.push_back(c.times[c.times.size() / 2]);
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        std::printf("  %-26s %4dx%-4d min %7.1f ms  median %7.1f ms  max %7.1f ms", c.label.c_str(),
                    c.width, c.height, c.times.front(), medians[k], c.times.back());
        if (k > 0)
            std::printf("  median %.2fx %s", medians[k] / medians[0], cases[0].label.c_str());
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
