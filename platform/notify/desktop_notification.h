// One desktop notification through the desktop's notification service (the freedesktop
// org.freedesktop.Notifications interface on the session bus), and the wait for what the user
// does with it: click it (its default action), close it, or leave it until it expires.
//
// The D-Bus client library is this room's alone, opened at run time by the first notification
// and never linked: a program of the suite that shows none never maps it.
#pragma once

#include <chrono>
#include <string>

namespace qb {

// An environment variable that names another file to open as the D-Bus client library instead
// of libdbus-1.so.3 (a test names one that does not exist to see the refusal).
inline constexpr const char* kDbusLibraryVariable = "QUILLBOOK_DBUS_LIBRARY";

// How long a notification is waited for, at most, before the sender stops listening: long
// enough for a user who saw it to click it, short enough that a notification nobody sees does
// not keep a process waiting.
inline constexpr std::chrono::minutes kNotificationWait{5};

struct DesktopNotification {
    std::string appName;      // the sending program, as the service lists it
    std::string icon;         // an icon name of the desktop's icon theme
    std::string desktopEntry; // the sender's desktop entry, without ".desktop"
    std::string summary;      // one line, plain text, UTF-8
    std::string body;         // lines, plain text, UTF-8; escaped here where the service reads
                              // markup
    std::string actionLabel;  // the default action's label; none when empty
};

enum class NotificationEnd {
    Closed,   // the user or the service closed it, or the service went away
    Acted,    // the user invoked its default action; it has been closed since
    Expired,  // the wait ran out with it still shown
    NoAction, // shown, without a default action (none asked for, or the service has none)
};

struct NotificationOutcome {
    bool shown = false;
    NotificationEnd end = NotificationEnd::Closed;
    std::string error; // why it was not shown: the session bus, its service, the library
};

// Shows `notification` and, when it has a default action, waits at most `wait` for it to be
// closed or acted on. Only the bus's owner of the service name is listened to: a signal from
// anyone else on the bus (every program of the session may send one) is ignored.
//
// The session bus is the one DBUS_SESSION_BUS_ADDRESS names, else $XDG_RUNTIME_DIR/bus when
// that socket exists; nothing else is tried, so that no bus is ever started to show one
// notification.
NotificationOutcome ShowDesktopNotification(const DesktopNotification& notification,
                                            std::chrono::milliseconds wait = kNotificationWait);

// `text` for a body that the service reads as markup: &, < and > as entities.
std::string NotificationMarkupText(const std::string& text);

} // namespace qb
