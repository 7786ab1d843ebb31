// The window tests' X client, on Xlib.
#include "x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qb::window_test {

namespace {

// Finds a program's window by its title, reads its pixels back and asks it to close, over one X
// connection that the constructor opens and the destructor closes. The tests poll FindWindow for a
// window id and pass that id to Capture and RequestClose. As X errors are swallowed, a window that
// has gone shows up in the calls' return values, which each step checks before going on.
Display* Dpy(void* display) {
    return static_cast<Display*>(display);
}

// Every X error is an answer here (a window gone between two calls), never a reason to end.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The WM_CLASS hint's class, "" when there is none.
std::string ClassOf(Display* dpy, Window window) {
    XClassHint hint{};
    std::string windowClass;
    if (XGetClassHint(dpy, window, &hint) != 0) {
        if (hint.res_class != nullptr) {
            windowClass = hint.res_class;
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return windowClass;
}

unsigned long Search(Display* dpy, Window window, const std::string& windowClass) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, window, &attributes) != 0 && attributes.map_state == IsViewable &&
        ClassOf(dpy, window) == windowClass) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(dpy, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = Search(dpy, children[i], windowClass);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

} // namespace

X11Client::X11Client(const std::string& display) {
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // end the test program on the first error, such as a BadWindow.
    XSetErrorHandler(IgnoreErrors);
    display_ = XOpenDisplay(display.c_str());
}

X11Client::~X11Client() {
    if (display_ != nullptr) {
        XCloseDisplay(Dpy(display_));
    }
}

unsigned long X11Client::FindWindow(const std::string& windowClass) {
    Display* dpy = Dpy(display_);
    XSync(dpy, False);
    return Search(dpy, DefaultRootWindow(dpy), windowClass);
}

WindowIdentity X11Client::Identity(unsigned long window) {
    Display* dpy = Dpy(display_);
    WindowIdentity identity;
    XClassHint hint{};
    if (XGetClassHint(dpy, window, &hint) != 0) {
        identity.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        identity.windowClass = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    // A property's bytes; Xlib hands 32-bit items as longs.
    const auto property = [dpy, window](const char* name, Atom type, long items,
                                        std::vector<unsigned long>* longs, std::string* text) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(dpy, name, False);
        if (XGetWindowProperty(dpy, window, atom, 0, items, False, type, &actualType, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            if (longs != nullptr && format == 32) {
                const auto* items32 = reinterpret_cast<const unsigned long*>(data);
                longs->assign(items32, items32 + count);
            } else if (text != nullptr && format == 8) {
                text->assign(reinterpret_cast<const char*>(data), count);
            }
            XFree(data);
        }
    };
    property("_NET_WM_NAME", XInternAtom(dpy, "UTF8_STRING", False), 1024, nullptr,
             &identity.title);
    std::vector<unsigned long> icon;
    property("_NET_WM_ICON", XA_CARDINAL, 2, &icon, nullptr);
    if (icon.size() == 2) {
        identity.iconWidth = static_cast<int>(icon[0]);
        identity.iconHeight = static_cast<int>(icon[1]);
    }
    return identity;
}

Picture X11Client::Capture(unsigned long window) {
    Display* dpy = Dpy(display_);
    Picture picture;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, window, &attributes) == 0) {
        return picture;
    }
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // The window can go or change size after its attributes were read, and XGetImage then fails
    // with null.
    if (image == nullptr) {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Each channel as its mask places it (24-bit TrueColor: 8 bits each).
            const auto channel = [pixel](unsigned long mask) {
                // With mask 0xFF00, pixel 0x123456 leaves 0x3400, and eight shifts bring it to
                // 0x34. The test for a zero mask keeps the loop from running forever.
                unsigned long value = pixel & mask;
                while (mask != 0 && (mask & 1) == 0) {
                    mask >>= 1;
                    value >>= 1;
                }
                return static_cast<uint32_t>(value & 0xFF);
            };
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] = channel(image->red_mask) << 16 |
                                                     channel(image->green_mask) << 8 |
                                                     channel(image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

std::optional<std::array<int, 2>> X11Client::Origin(unsigned long window) {
    Display* dpy = Dpy(display_);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child) == 0) {
        return std::nullopt;
    }
    return std::array<int, 2>{x, y};
}

std::optional<std::array<int, 2>> X11Client::Pointer(unsigned long window) {
    Display* dpy = Dpy(display_);
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(dpy, window, &root, &child, &rootX, &rootY, &x, &y, &buttons) == 0) {
        return std::nullopt;
    }
    return std::array<int, 2>{x, y};
}

void X11Client::Move(unsigned long window, int x, int y) {
    Display* dpy = Dpy(display_);
    XMoveWindow(dpy, window, x, y);
    XSync(dpy, False);
}

bool X11Client::RequestClose(unsigned long window) {
    Display* dpy = Dpy(display_);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* taken = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(dpy, window, &taken, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            takesDelete = takesDelete || taken[i] == deleteWindow;
        }
        XFree(taken);
    }
    // A window that does not list WM_DELETE_WINDOW is sent nothing.
    if (!takesDelete) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. True means the request was sent, not that the window closed.
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
    return true;
}

} // namespace qb::window_test
