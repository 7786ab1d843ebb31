// The notification client: the freedesktop notification interface spoken with libdbus.
#include "notify/desktop_notification.h"

#include "host/host_library.h"
#include "host/host_restore.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/stat.h>

namespace qb {

// The D-Bus client library, opened at the first notification rather than linked: only the
// command that sends one should map it, and a desktop without it still runs every other
// command. The functions keep libdbus's own names, so that the code below reads as libdbus
// code; their types come from its headers.
struct DbusLibrary {
    decltype(&::dbus_error_init) dbus_error_init;
    decltype(&::dbus_error_free) dbus_error_free;
    decltype(&::dbus_error_is_set) dbus_error_is_set;
    decltype(&::dbus_connection_open_private) dbus_connection_open_private;
    decltype(&::dbus_connection_close) dbus_connection_close;
    decltype(&::dbus_connection_unref) dbus_connection_unref;
    decltype(&::dbus_connection_read_write) dbus_connection_read_write;
    decltype(&::dbus_connection_get_unix_fd) dbus_connection_get_unix_fd;
    decltype(&::dbus_connection_pop_message) dbus_connection_pop_message;
    decltype(&::dbus_connection_send_with_reply_and_block)
        dbus_connection_send_with_reply_and_block;
    decltype(&::dbus_bus_register) dbus_bus_register;
    decltype(&::dbus_bus_add_match) dbus_bus_add_match;
    decltype(&::dbus_message_new_method_call) dbus_message_new_method_call;
    decltype(&::dbus_message_unref) dbus_message_unref;
    decltype(&::dbus_message_is_signal) dbus_message_is_signal;
    decltype(&::dbus_message_get_sender) dbus_message_get_sender;
    decltype(&::dbus_message_get_path) dbus_message_get_path;
    decltype(&::dbus_message_iter_init) dbus_message_iter_init;
    decltype(&::dbus_message_iter_init_append) dbus_message_iter_init_append;
    decltype(&::dbus_message_iter_append_basic) dbus_message_iter_append_basic;
    decltype(&::dbus_message_iter_open_container) dbus_message_iter_open_container;
    decltype(&::dbus_message_iter_close_container) dbus_message_iter_close_container;
    decltype(&::dbus_message_iter_get_arg_type) dbus_message_iter_get_arg_type;
    decltype(&::dbus_message_iter_get_basic) dbus_message_iter_get_basic;
    decltype(&::dbus_message_iter_recurse) dbus_message_iter_recurse;
    decltype(&::dbus_message_iter_next) dbus_message_iter_next;
};

namespace {

constexpr const char* kDbusLibraryName = "libdbus-1.so.3";

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";

// How long the bus and the service may take to answer a call: the service may be started by
// the bus for the first notification of a session, which can take a few seconds.
constexpr int kAnswerMs = 10'000;

// Looks every function a notification needs up in `handle`.
bool FindDbusFunctions(void* handle, DbusLibrary& l, std::string& r) {
    return FindHostFunction(handle, "dbus_error_init", l.dbus_error_init, r) &&
           FindHostFunction(handle, "dbus_error_free", l.dbus_error_free, r) &&
           FindHostFunction(handle, "dbus_error_is_set", l.dbus_error_is_set, r) &&
           FindHostFunction(handle, "dbus_connection_open_private", l.dbus_connection_open_private,
                            r) &&
           FindHostFunction(handle, "dbus_connection_close", l.dbus_connection_close, r) &&
           FindHostFunction(handle, "dbus_connection_unref", l.dbus_connection_unref, r) &&
           FindHostFunction(handle, "dbus_connection_read_write", l.dbus_connection_read_write,
                            r) &&
           FindHostFunction(handle, "dbus_connection_get_unix_fd", l.dbus_connection_get_unix_fd,
                            r) &&
           FindHostFunction(handle, "dbus_connection_pop_message", l.dbus_connection_pop_message,
                            r) &&
           FindHostFunction(handle, "dbus_connection_send_with_reply_and_block",
                            l.dbus_connection_send_with_reply_and_block, r) &&
           FindHostFunction(handle, "dbus_bus_register", l.dbus_bus_register, r) &&
           FindHostFunction(handle, "dbus_bus_add_match", l.dbus_bus_add_match, r) &&
           FindHostFunction(handle, "dbus_message_new_method_call", l.dbus_message_new_method_call,
                            r) &&
           FindHostFunction(handle, "dbus_message_unref", l.dbus_message_unref, r) &&
           FindHostFunction(handle, "dbus_message_is_signal", l.dbus_message_is_signal, r) &&
           FindHostFunction(handle, "dbus_message_get_sender", l.dbus_message_get_sender, r) &&
           FindHostFunction(handle, "dbus_message_get_path", l.dbus_message_get_path, r) &&
           FindHostFunction(handle, "dbus_message_iter_init", l.dbus_message_iter_init, r) &&
           FindHostFunction(handle, "dbus_message_iter_init_append",
                            l.dbus_message_iter_init_append, r) &&
           FindHostFunction(handle, "dbus_message_iter_append_basic",
                            l.dbus_message_iter_append_basic, r) &&
           FindHostFunction(handle, "dbus_message_iter_open_container",
                            l.dbus_message_iter_open_container, r) &&
           FindHostFunction(handle, "dbus_message_iter_close_container",
                            l.dbus_message_iter_close_container, r) &&
           FindHostFunction(handle, "dbus_message_iter_get_arg_type",
                            l.dbus_message_iter_get_arg_type, r) &&
           FindHostFunction(handle, "dbus_message_iter_get_basic", l.dbus_message_iter_get_basic,
                            r) &&
           FindHostFunction(handle, "dbus_message_iter_recurse", l.dbus_message_iter_recurse, r) &&
           FindHostFunction(handle, "dbus_message_iter_next", l.dbus_message_iter_next, r);
}

// The library named by kDbusLibraryVariable, else kDbusLibraryName, opened once per name; null
// when it cannot be opened or lacks a function, with `reason` saying why.
const DbusLibrary* OpenDbusLibrary(std::string& reason) {
    static HostLibraryFunctions<DbusLibrary> libraries(FindDbusFunctions);
    return libraries.Open(HostLibraryFile(kDbusLibraryVariable, kDbusLibraryName), reason);
}

// The session bus's address: the one the session names, else the user's bus socket where the
// desktop's session manager keeps it. Never an autolaunch address, which would start a bus
// (and an X11 lookup) from inside a command that only wanted to show a notification.
std::optional<std::string> SessionBusAddress(std::string& reason) {
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (named != nullptr && named[0] != '\0') {
        return std::string(named);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat about {};
        if (stat(socket.c_str(), &about) == 0 && S_ISSOCK(about.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    reason = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set and $XDG_RUNTIME_DIR/bus is no "
             "socket";
    return std::nullopt;
}

// A libdbus error, freed with its owner.
class Error {
public:
    explicit Error(const DbusLibrary& dbus) : dbus_(dbus) { dbus_.dbus_error_init(&error_); }
    ~Error() { dbus_.dbus_error_free(&error_); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    DBusError* get() { return &error_; }
    bool set() { return dbus_.dbus_error_is_set(&error_) != 0; }
    std::string name() const { return error_.name != nullptr ? error_.name : ""; }
    std::string words() const { return error_.message != nullptr ? error_.message : "failed"; }

private:
    const DbusLibrary& dbus_;
    DBusError error_{};
};

// A private connection to the bus, closed and released with its owner.
class Connection {
public:
    Connection(const DbusLibrary& dbus, DBusConnection* connection)
        : dbus_(dbus), connection_(connection) {}
    ~Connection() {
        if (connection_ != nullptr) {
            dbus_.dbus_connection_close(connection_);
            dbus_.dbus_connection_unref(connection_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    DBusConnection* get() const { return connection_; }

private:
    const DbusLibrary& dbus_;
    DBusConnection* connection_;
};

struct MessageRelease {
    const DbusLibrary* dbus;
    void operator()(DBusMessage* message) const { dbus->dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

class Client {
public:
    Client(const DbusLibrary& dbus, DBusConnection* connection)
        : dbus_(dbus), connection_(connection) {}

    Message NewCall(const char* method) const {
        return Message(dbus_.dbus_message_new_method_call(kService, kPath, kInterface, method),
                       MessageRelease{&dbus_});
    }

    // Sends `call` and waits for its answer; null, with `reason`, on an error answer or none.
    Message Ask(DBusMessage* call, std::string& reason, std::string* errorName = nullptr) const {
        Error error(dbus_);
        Message reply(dbus_.dbus_connection_send_with_reply_and_block(connection_, call, kAnswerMs,
                                                                      error.get()),
                      MessageRelease{&dbus_});
        if (!reply) {
            reason = error.set() ? error.words() : "no answer";
            if (errorName != nullptr) {
                *errorName = error.name();
            }
        }
        return reply;
    }

    void AppendString(DBusMessageIter* iter, const std::string& text) const {
        const char* value = text.c_str();
        dbus_.dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
    }

    // The strings of an answer's first argument, an array of strings.
    std::vector<std::string> StringArray(DBusMessage* reply) const {
        std::vector<std::string> strings;
        DBusMessageIter iter;
        if (dbus_.dbus_message_iter_init(reply, &iter) == 0 ||
            dbus_.dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
            return strings;
        }
        DBusMessageIter items;
        dbus_.dbus_message_iter_recurse(&iter, &items);
        while (dbus_.dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
            const char* value = nullptr;
            dbus_.dbus_message_iter_get_basic(&items, &value);
            strings.emplace_back(value != nullptr ? value : "");
            dbus_.dbus_message_iter_next(&items);
        }
        return strings;
    }

    // The first argument when it is a number (uint32).
    std::optional<uint32_t> FirstNumber(DBusMessage* message) const {
        DBusMessageIter iter;
        if (dbus_.dbus_message_iter_init(message, &iter) == 0 ||
            dbus_.dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) {
            return std::nullopt;
        }
        dbus_uint32_t value = 0;
        dbus_.dbus_message_iter_get_basic(&iter, &value);
        return value;
    }

    // The second argument when it is a string.
    std::optional<std::string> SecondString(DBusMessage* message) const {
        DBusMessageIter iter;
        if (dbus_.dbus_message_iter_init(message, &iter) == 0 ||
            dbus_.dbus_message_iter_next(&iter) == 0 ||
            dbus_.dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
            return std::nullopt;
        }
        const char* value = nullptr;
        dbus_.dbus_message_iter_get_basic(&iter, &value);
        return std::string(value != nullptr ? value : "");
    }

    // The Notify call: app_name, replaces_id, app_icon, summary, body, actions, hints and
    // expire_timeout (-1: as the service decides).
    Message NotifyCall(const DesktopNotification& n, const std::string& body,
                       bool withAction) const {
        Message call = NewCall("Notify");
        if (!call) {
            return call;
        }
        DBusMessageIter args;
        dbus_.dbus_message_iter_init_append(call.get(), &args);
        AppendString(&args, n.appName);
        const dbus_uint32_t replaces = 0;
        dbus_.dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
        AppendString(&args, n.icon);
        AppendString(&args, n.summary);
        AppendString(&args, body);
        DBusMessageIter actions;
        dbus_.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
        if (withAction) {
            AppendString(&actions, kDefaultAction);
            AppendString(&actions, n.actionLabel);
        }
        dbus_.dbus_message_iter_close_container(&args, &actions);
        DBusMessageIter hints;
        dbus_.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
        if (!n.desktopEntry.empty()) {
            DBusMessageIter entry;
            dbus_.dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            AppendString(&entry, "desktop-entry");
            DBusMessageIter value;
            dbus_.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
            AppendString(&value, n.desktopEntry);
            dbus_.dbus_message_iter_close_container(&entry, &value);
            dbus_.dbus_message_iter_close_container(&hints, &entry);
        }
        dbus_.dbus_message_iter_close_container(&args, &hints);
        const dbus_int32_t expires = -1;
        dbus_.dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expires);
        return call;
    }

    // Asks the service to take the notification away (after its action, which the user has
    // seen carried out); its answer does not matter.
    void Close(uint32_t id) const {
        Message call = NewCall("CloseNotification");
        if (!call) {
            return;
        }
        DBusMessageIter args;
        dbus_.dbus_message_iter_init_append(call.get(), &args);
        const dbus_uint32_t value = id;
        dbus_.dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &value);
        std::string ignored;
        Ask(call.get(), ignored);
    }

    // Listens for notification `id`'s end from `owner`, the service's connection, until it
    // comes, the service leaves the bus, or `wait` runs out.
    NotificationEnd Wait(uint32_t id, const std::string& owner,
                         std::chrono::milliseconds wait) const {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            while (DBusMessage* raw = dbus_.dbus_connection_pop_message(connection_)) {
                const Message message(raw, MessageRelease{&dbus_});
                if (const std::optional<NotificationEnd> end = EndIn(message.get(), id, owner)) {
                    if (*end == NotificationEnd::Acted) {
                        Close(id);
                    }
                    return *end;
                }
            }
            if (HostRestore::StopSignal() != 0) {
                return NotificationEnd::Closed;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return NotificationEnd::Expired;
            }
            // One rest until the bus has something to say, the wait is over or a signal asks
            // the program to stop (the stop signal's descriptor, where the program has one):
            // a notification left alone costs no wake-ups.
            int busFd = -1;
            if (dbus_.dbus_connection_get_unix_fd(connection_, &busFd) == 0) {
                return NotificationEnd::Closed;
            }
            pollfd ready[2] = {{busFd, POLLIN, 0}, {HostRestore::StopSignalFd(), POLLIN, 0}};
            const int restMs = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
            if (poll(ready, ready[1].fd >= 0 ? 2 : 1, restMs) < 0 && errno != EINTR) {
                return NotificationEnd::Closed;
            }
            // Reads what came without waiting; false when the bus has gone, and the service
            // with it.
            if (dbus_.dbus_connection_read_write(connection_, 0) == 0) {
                return NotificationEnd::Closed;
            }
        }
    }

private:
    // What `message` says of notification `id`, when it is the service's word on it. A signal
    // from any other connection is ignored: every program on the bus may send one, addressed
    // to this one, and only the service may end the notification or act on it.
    std::optional<NotificationEnd> EndIn(DBusMessage* message, uint32_t id,
                                         const std::string& owner) const {
        if (dbus_.dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected") != 0) {
            return NotificationEnd::Closed; // libdbus's own word that the bus has gone
        }
        const char* sender = dbus_.dbus_message_get_sender(message);
        if (dbus_.dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") != 0 &&
            sender != nullptr && std::strcmp(sender, DBUS_SERVICE_DBUS) == 0) {
            // Watched for the service's name alone: its owner has changed, the notification
            // is gone with the old one.
            return NotificationEnd::Closed;
        }
        const char* path = dbus_.dbus_message_get_path(message);
        if (sender == nullptr || owner != sender || path == nullptr ||
            std::strcmp(path, kPath) != 0 || FirstNumber(message) != id) {
            return std::nullopt;
        }
        if (dbus_.dbus_message_is_signal(message, kInterface, "NotificationClosed") != 0) {
            return NotificationEnd::Closed;
        }
        if (dbus_.dbus_message_is_signal(message, kInterface, "ActionInvoked") != 0 &&
            SecondString(message) == kDefaultAction) {
            return NotificationEnd::Acted;
        }
        return std::nullopt;
    }

    const DbusLibrary& dbus_;
    DBusConnection* connection_;
};

} // namespace

std::string NotificationMarkupText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

NotificationOutcome ShowDesktopNotification(const DesktopNotification& notification,
                                            std::chrono::milliseconds wait) {
    NotificationOutcome outcome;
    std::string reason;
    const DbusLibrary* dbus = OpenDbusLibrary(reason);
    if (dbus == nullptr) {
        outcome.error = "the D-Bus library cannot be used: " + reason;
        return outcome;
    }
    const std::optional<std::string> address = SessionBusAddress(outcome.error);
    if (!address) {
        return outcome;
    }
    Error error(*dbus);
    const Connection connection(*dbus,
                                dbus->dbus_connection_open_private(address->c_str(), error.get()));
    if (connection.get() == nullptr) {
        outcome.error = "cannot reach the session bus " + *address + ": " + error.words();
        return outcome;
    }
    if (dbus->dbus_bus_register(connection.get(), error.get()) == 0) {
        outcome.error = "the session bus " + *address + " refuses a connection: " + error.words();
        return outcome;
    }
    const Client client(*dbus, connection.get());

    // Asked before the notification goes, so that no end of it can come before it is heard.
    const std::string signals = std::string("type='signal',sender='") + kService + "',path='" +
                                kPath + "',interface='" + kInterface + "'";
    const std::string owners = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS +
                               "',interface='" + DBUS_INTERFACE_DBUS +
                               "',member='NameOwnerChanged',arg0='" + kService + "'";
    for (const std::string& rule : {signals, owners}) {
        dbus->dbus_bus_add_match(connection.get(), rule.c_str(), error.get());
        if (error.set()) {
            outcome.error =
                "the session bus refuses to pass on the service's signals: " + error.words();
            return outcome;
        }
    }

    const Message askCapabilities = client.NewCall("GetCapabilities");
    if (!askCapabilities) {
        outcome.error = "out of memory for a D-Bus message";
        return outcome;
    }
    std::string errorName;
    const Message capabilitiesReply = client.Ask(askCapabilities.get(), reason, &errorName);
    if (!capabilitiesReply) {
        outcome.error =
            errorName == DBUS_ERROR_SERVICE_UNKNOWN
                ? std::string("no desktop notification service on the session bus "
                              "(nobody owns ") +
                      kService + ")"
                : std::string("the desktop notification service does not answer: ") + reason;
        return outcome;
    }
    const std::vector<std::string> capabilities = client.StringArray(capabilitiesReply.get());
    auto can = [&capabilities](const char* capability) {
        return std::find(capabilities.begin(), capabilities.end(), capability) !=
               capabilities.end();
    };
    const bool withAction = !notification.actionLabel.empty() && can("actions");
    const std::string body =
        can("body-markup") ? NotificationMarkupText(notification.body) : notification.body;

    const Message notify = client.NotifyCall(notification, body, withAction);
    if (!notify) {
        outcome.error = "out of memory for a D-Bus message";
        return outcome;
    }
    const Message notifyReply = client.Ask(notify.get(), reason);
    if (!notifyReply) {
        outcome.error = "the desktop notification service refuses the notification: " + reason;
        return outcome;
    }
    const std::optional<uint32_t> id = client.FirstNumber(notifyReply.get());
    const char* owner = dbus->dbus_message_get_sender(notifyReply.get());
    if (!id || owner == nullptr) {
        outcome.error = "the desktop notification service gives no notification number";
        return outcome;
    }
    outcome.shown = true;
    outcome.end = withAction ? client.Wait(*id, owner, wait) : NotificationEnd::NoAction;
    return outcome;
}

} // namespace qb
