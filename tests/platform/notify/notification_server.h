// A session bus of the test's own (dbus-daemon on a socket in a scratch folder, activating
// nothing) and a desktop notification service on it, in a thread of the test: it answers
// GetCapabilities with the capabilities it is given, keeps every notification it is sent with
// the sender's process (its mapped libraries, read while the sender waits for the answer), and
// then ends the notification as told: closes it, invokes its default action, lets another
// connection of the bus send a forged action first, leaves the bus, or does nothing.
#pragma once

#include "scratch_directory.h"

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::testing {

// dbus-daemon on `folder`/bus with a configuration of its own: it starts no service, and
// lets every connection own any name and send to any other.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const ScratchDirectory& folder) {
        const std::string config = folder / "bus.conf";
        WriteBytes(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
                           "Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path=" +
                               folder / "bus" +
                               "</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n");
        int out[2];
        if (pipe(out) != 0) {
            ADD_FAILURE() << "no pipe for dbus-daemon";
            return;
        }
        // Its complaints (about the descriptor limit it may not raise) go to a file of its own.
        const std::string log = folder / "bus.log";
        pid_ = fork();
        if (pid_ == 0) {
            close(out[0]);
            dup2(out[1], 1);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err >= 0) {
                dup2(err, 2);
            }
            const std::string configArg = "--config-file=" + config;
            execl(QUILLBOOK_DBUS_DAEMON_PROGRAM, "dbus-daemon", "--nofork", "--print-address=1",
                  configArg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The daemon prints its address once it listens.
        pollfd ready{out[0], POLLIN, 0};
        char text[512];
        ssize_t got = 0;
        if (poll(&ready, 1, 10'000) == 1) {
            got = read(out[0], text, sizeof text - 1);
        }
        close(out[0]);
        if (got <= 0) {
            ADD_FAILURE() << "dbus-daemon did not start: " << ReadBytes(log);
            return;
        }
        address_.assign(text, static_cast<size_t>(got));
        address_.erase(address_.find_last_not_of("\n") + 1);
    }
    ~PrivateSessionBus() { Stop(); }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return address_; }

    // Ends the bus daemon now, as a session's end would.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// What the service does with a notification once it has answered the Notify call.
enum class AfterNotify {
    Nothing,        // leaves it shown
    Close,          // NotificationClosed, reason 2 (dismissed by the user)
    Invoke,         // ActionInvoked "default", then NotificationClosed
    ForgeThenClose, // another connection sends the sender an ActionInvoked; then Close
    Leave,          // the service leaves the bus
};

// One Notify call as the service received it.
struct ReceivedNotification {
    std::string appName;
    uint32_t replacesId = 0;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::string desktopEntry; // the desktop-entry hint
    int32_t expireTimeout = 0;
    int senderPid = 0;
    std::string senderMaps; // /proc/PID/maps of the sender, read before answering
};

class NotificationServer {
public:
    static constexpr uint32_t kId = 42;

    NotificationServer(const std::string& address, std::vector<std::string> capabilities,
                       AfterNotify after)
        : capabilities_(std::move(capabilities)), after_(after) {
        connection_ = Connect(address);
        forger_ = Connect(address);
        if (connection_ == nullptr || forger_ == nullptr) {
            return;
        }
        DBusError error;
        dbus_error_init(&error);
        const int owned = dbus_bus_request_name(connection_, "org.freedesktop.Notifications",
                                                DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            ADD_FAILURE() << "the test service does not own its name: "
                          << (error.message != nullptr ? error.message : "");
            dbus_error_free(&error);
            return;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~NotificationServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (DBusConnection* c : {connection_, forger_}) {
            if (c != nullptr) {
                dbus_connection_close(c);
                dbus_connection_unref(c);
            }
        }
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    std::vector<ReceivedNotification> Received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<uint32_t> CloseCalls() const {
        const std::lock_guard lock(mutex_);
        return closeCalls_;
    }

private:
    static DBusConnection* Connect(const std::string& address) {
        dbus_threads_init_default();
        DBusError error;
        dbus_error_init(&error);
        DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
        if (c == nullptr || dbus_bus_register(c, &error) == 0) {
            ADD_FAILURE() << "the test service cannot join the bus " << address << ": "
                          << (error.message != nullptr ? error.message : "");
            dbus_error_free(&error);
            if (c != nullptr) {
                dbus_connection_close(c);
                dbus_connection_unref(c);
            }
            return nullptr;
        }
        dbus_connection_set_exit_on_disconnect(c, FALSE);
        return c;
    }

    void Serve() {
        // Until told to stop, the service leaves, or the bus goes.
        while (!stop_ && !left_ && dbus_connection_read_write(connection_, 20) != 0) {
            while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
                Handle(message);
                dbus_message_unref(message);
                if (left_) {
                    break;
                }
            }
        }
    }

    void Handle(DBusMessage* message) {
        constexpr const char* kInterface = "org.freedesktop.Notifications";
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
            return;
        }
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(message, kInterface, "GetCapabilities") != 0) {
            reply = dbus_message_new_method_return(message);
            DBusMessageIter args;
            DBusMessageIter list;
            dbus_message_iter_init_append(reply, &args);
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
            for (const std::string& capability : capabilities_) {
                const char* value = capability.c_str();
                dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &value);
            }
            dbus_message_iter_close_container(&args, &list);
            Send(connection_, reply);
        } else if (dbus_message_is_method_call(message, kInterface, "Notify") != 0) {
            ReceivedNotification n = Read(message);
            n.senderPid = SenderPid(dbus_message_get_sender(message));
            n.senderMaps = ReadBytes("/proc/" + std::to_string(n.senderPid) + "/maps");
            {
                const std::lock_guard lock(mutex_);
                received_.push_back(n);
            }
            reply = dbus_message_new_method_return(message);
            const dbus_uint32_t id = kId;
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            Send(connection_, reply);
            End(dbus_message_get_sender(message));
        } else if (dbus_message_is_method_call(message, kInterface, "CloseNotification") != 0) {
            dbus_uint32_t id = 0;
            dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            {
                const std::lock_guard lock(mutex_);
                closeCalls_.push_back(id);
            }
            Send(connection_, dbus_message_new_method_return(message));
            Signal(connection_, "NotificationClosed", id, 3u);
        } else {
            Send(connection_, dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "?"));
        }
    }

    void End(const char* sender) {
        switch (after_) {
        case AfterNotify::Nothing:
            break;
        case AfterNotify::Close:
            Signal(connection_, "NotificationClosed", kId, 2u);
            break;
        case AfterNotify::Invoke:
            Signal(connection_, "ActionInvoked", kId, "default");
            Signal(connection_, "NotificationClosed", kId, 2u);
            break;
        case AfterNotify::ForgeThenClose: {
            Signal(forger_, "ActionInvoked", kId, "default", sender);
            // A call to the bus from the forger comes back after the bus has passed on the
            // forged signal, so that it reaches the sender before the service's own.
            DBusMessage* ask = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                            DBUS_INTERFACE_DBUS, "GetId");
            DBusMessage* answer =
                dbus_connection_send_with_reply_and_block(forger_, ask, 5'000, nullptr);
            dbus_message_unref(ask);
            if (answer != nullptr) {
                dbus_message_unref(answer);
            }
            Signal(connection_, "NotificationClosed", kId, 2u);
            break;
        }
        case AfterNotify::Leave:
            dbus_connection_flush(connection_);
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
            connection_ = nullptr;
            left_ = true;
            break;
        }
    }

    static void Send(DBusConnection* c, DBusMessage* message) {
        dbus_connection_send(c, message, nullptr);
        dbus_connection_flush(c);
        dbus_message_unref(message);
    }

    // Sends signal `name` of the notification interface with a number and a second
    // argument (a number or a string), to everyone, or to `destination` alone.
    template <typename Second>
    static void Signal(DBusConnection* c, const char* name, uint32_t id, Second second,
                       const char* destination = nullptr) {
        DBusMessage* signal = dbus_message_new_signal("/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", name);
        const dbus_uint32_t first = id;
        if constexpr (std::is_same_v<Second, unsigned>) {
            const dbus_uint32_t value = second;
            dbus_message_append_args(signal, DBUS_TYPE_UINT32, &first, DBUS_TYPE_UINT32, &value,
                                     DBUS_TYPE_INVALID);
        } else {
            const char* value = second;
            dbus_message_append_args(signal, DBUS_TYPE_UINT32, &first, DBUS_TYPE_STRING, &value,
                                     DBUS_TYPE_INVALID);
        }
        if (destination != nullptr) {
            dbus_message_set_destination(signal, destination);
        }
        Send(c, signal);
    }

    int SenderPid(const char* sender) {
        DBusMessage* ask = dbus_message_new_method_call(
            DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetConnectionUnixProcessID");
        dbus_message_append_args(ask, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID);
        DBusMessage* answer =
            dbus_connection_send_with_reply_and_block(connection_, ask, 5'000, nullptr);
        dbus_message_unref(ask);
        dbus_uint32_t pid = 0;
        if (answer != nullptr) {
            dbus_message_get_args(answer, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
            dbus_message_unref(answer);
        }
        return static_cast<int>(pid);
    }

    static std::string NextString(DBusMessageIter* iter) {
        const char* value = "";
        if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(iter, &value);
        }
        dbus_message_iter_next(iter);
        return value;
    }

    // The arguments of a Notify call, signature susssasa{sv}i.
    static ReceivedNotification Read(DBusMessage* message) {
        ReceivedNotification n;
        DBusMessageIter args;
        if (dbus_message_iter_init(message, &args) == 0 ||
            std::strcmp(dbus_message_get_signature(message), "susssasa{sv}i") != 0) {
            ADD_FAILURE() << "Notify with the signature " << dbus_message_get_signature(message);
            return n;
        }
        n.appName = NextString(&args);
        dbus_message_iter_get_basic(&args, &n.replacesId);
        dbus_message_iter_next(&args);
        n.icon = NextString(&args);
        n.summary = NextString(&args);
        n.body = NextString(&args);
        DBusMessageIter actions;
        dbus_message_iter_recurse(&args, &actions);
        while (dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING) {
            n.actions.push_back(NextString(&actions));
        }
        dbus_message_iter_next(&args);
        DBusMessageIter hints;
        dbus_message_iter_recurse(&args, &hints);
        while (dbus_message_iter_get_arg_type(&hints) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&hints, &entry);
            const std::string key = NextString(&entry);
            DBusMessageIter value;
            dbus_message_iter_recurse(&entry, &value);
            if (key == "desktop-entry") {
                n.desktopEntry = NextString(&value);
            }
            dbus_message_iter_next(&hints);
        }
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &n.expireTimeout);
        return n;
    }

    std::vector<std::string> capabilities_;
    AfterNotify after_;
    DBusConnection* connection_ = nullptr;
    DBusConnection* forger_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> left_ = false;
    mutable std::mutex mutex_;
    std::vector<ReceivedNotification> received_;
    std::vector<uint32_t> closeCalls_;
};

} // namespace qb::testing
