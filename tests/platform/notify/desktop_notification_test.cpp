// The notification client against a notification service of the test's own on a private
// session bus: what the service receives (the body escaped only for a service that reads
// markup, the action only for one that has actions), how the wait ends (closed, acted on,
// expired, the service gone, a forged action from another connection ignored), and the words
// when there is no bus, no service or no D-Bus library.
#include "notify/desktop_notification.h"
#include "platform/notify/notification_server.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

using testing::AfterNotify;
using testing::EnvironmentGuard;
using testing::NotificationServer;
using testing::PrivateSessionBus;
using testing::ReceivedNotification;
using testing::ScratchDirectory;

const char* EndName(NotificationEnd end) {
    switch (end) {
    case NotificationEnd::Closed:
        return "closed";
    case NotificationEnd::Acted:
        return "acted";
    case NotificationEnd::Expired:
        return "expired";
    case NotificationEnd::NoAction:
        return "no action";
    }
    return "?";
}

DesktopNotification TeaNotification(std::string actionLabel = "Open") {
    return {.appName = "Datebook",
            .icon = "org.quillbook.Datebook",
            .desktopEntry = "org.quillbook.Datebook",
            .summary = "Datebook: 1 note today",
            .body = "Tea & <cake>\nat 4",
            .actionLabel = std::move(actionLabel)};
}

TEST(DesktopNotification, WhatTheServiceReceivesAndHowTheWaitEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> capabilities;
        AfterNotify after;
        std::string actionLabel = "Open";
        std::chrono::milliseconds wait = std::chrono::seconds(60);
        std::string body;
        std::vector<std::string> actions;
        NotificationEnd end;
        std::vector<uint32_t> closeCalls = {};
    };
    const std::vector<std::string> kActionsOnly = {"body", "actions"};
    const Case kCases[] = {
        {.what = "a markup service, closed by the user",
         .capabilities = {"body", "body-markup", "actions"},
         .after = AfterNotify::Close,
         .body = "Tea &amp; &lt;cake&gt;\nat 4",
         .actions = {"default", "Open"},
         .end = NotificationEnd::Closed},
        {.what = "a plain-text service, clicked",
         .capabilities = kActionsOnly,
         .after = AfterNotify::Invoke,
         .body = "Tea & <cake>\nat 4",
         .actions = {"default", "Open"},
         .end = NotificationEnd::Acted,
         .closeCalls = {NotificationServer::kId}},
        {.what = "a forged click from another connection, then closed",
         .capabilities = kActionsOnly,
         .after = AfterNotify::ForgeThenClose,
         .body = "Tea & <cake>\nat 4",
         .actions = {"default", "Open"},
         .end = NotificationEnd::Closed},
        {.what = "the service leaves the bus",
         .capabilities = kActionsOnly,
         .after = AfterNotify::Leave,
         .body = "Tea & <cake>\nat 4",
         .actions = {"default", "Open"},
         .end = NotificationEnd::Closed},
        {.what = "left shown until the wait runs out",
         .capabilities = kActionsOnly,
         .after = AfterNotify::Nothing,
         .wait = std::chrono::milliseconds(300),
         .body = "Tea & <cake>\nat 4",
         .actions = {"default", "Open"},
         .end = NotificationEnd::Expired},
        {.what = "a service without actions: not waited for",
         .capabilities = {"body"},
         .after = AfterNotify::Nothing,
         .body = "Tea & <cake>\nat 4",
         .actions = {},
         .end = NotificationEnd::NoAction},
        {.what = "no action asked for",
         .capabilities = kActionsOnly,
         .after = AfterNotify::Nothing,
         .actionLabel = "",
         .body = "Tea & <cake>\nat 4",
         .actions = {},
         .end = NotificationEnd::NoAction},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory folder;
        const PrivateSessionBus bus(folder);
        ASSERT_FALSE(bus.address().empty());
        const EnvironmentGuard address("DBUS_SESSION_BUS_ADDRESS", bus.address());
        const EnvironmentGuard library(kDbusLibraryVariable, std::nullopt);
        const NotificationServer server(bus.address(), c.capabilities, c.after);

        const NotificationOutcome outcome =
            ShowDesktopNotification(TeaNotification(c.actionLabel), c.wait);
        EXPECT_TRUE(outcome.shown) << outcome.error;
        EXPECT_EQ(outcome.error, "");
        EXPECT_STREQ(EndName(outcome.end), EndName(c.end));

        const std::vector<ReceivedNotification> received = server.Received();
        ASSERT_EQ(received.size(), 1u);
        const ReceivedNotification& n = received.front();
        EXPECT_EQ(n.appName, "Datebook");
        EXPECT_EQ(n.replacesId, 0u);
        EXPECT_EQ(n.icon, "org.quillbook.Datebook");
        EXPECT_EQ(n.summary, "Datebook: 1 note today") << "a summary is never markup";
        EXPECT_EQ(n.body, c.body);
        EXPECT_EQ(n.actions, c.actions);
        EXPECT_EQ(n.desktopEntry, "org.quillbook.Datebook");
        EXPECT_EQ(n.expireTimeout, -1);
        EXPECT_EQ(n.senderPid, getpid());
        EXPECT_EQ(server.CloseCalls(), c.closeCalls);
    }
}

TEST(DesktopNotification, NoBusNoServiceNoLibrary) {
    ScratchDirectory folder;
    const PrivateSessionBus bus(folder);
    ScratchDirectory runtimeWithoutBus;
    ASSERT_FALSE(bus.address().empty());
    struct Case {
        const char* what;
        std::optional<std::string> address;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> library;
        std::string says; // the start of the error
    };
    const Case kCases[] = {
        {.what = "a bus address where nothing listens",
         .address = "unix:path=" + folder / "no-bus",
         .runtimeDir = std::nullopt,
         .library = std::nullopt,
         .says = "cannot reach the session bus unix:path=" + folder / "no-bus" + ": "},
        {.what = "a bus where nobody owns the service's name",
         .address = bus.address(),
         .runtimeDir = std::nullopt,
         .library = std::nullopt,
         .says = "no desktop notification service on the session bus (nobody owns "
                 "org.freedesktop.Notifications)"},
        {.what = "no address, and no bus socket in the runtime folder",
         .address = std::nullopt,
         .runtimeDir = runtimeWithoutBus.path(),
         .library = std::nullopt,
         .says = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set"},
        {.what = "no address, and no runtime folder",
         .address = std::nullopt,
         .runtimeDir = std::nullopt,
         .library = std::nullopt,
         .says = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set"},
        {.what = "no D-Bus library",
         .address = bus.address(),
         .runtimeDir = std::nullopt,
         .library = folder / "no-such-folder/libdbus-1.so.3",
         .says = "the D-Bus library cannot be used: " + folder / "no-such-folder/libdbus-1.so.3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const EnvironmentGuard address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const EnvironmentGuard runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        const EnvironmentGuard library(kDbusLibraryVariable, c.library);
        const NotificationOutcome outcome = ShowDesktopNotification(TeaNotification());
        EXPECT_FALSE(outcome.shown);
        EXPECT_TRUE(outcome.error.starts_with(c.says)) << outcome.error;
    }
}

// A bus that goes away while the notification is shown (the session ends) ends the wait.
TEST(DesktopNotification, TheBusGoingEndsTheWait) {
    ScratchDirectory folder;
    PrivateSessionBus bus(folder);
    ASSERT_FALSE(bus.address().empty());
    const EnvironmentGuard address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    const NotificationServer server(bus.address(), {"actions"}, AfterNotify::Nothing);
    NotificationOutcome outcome;
    std::thread sender([&outcome] {
        outcome = ShowDesktopNotification(TeaNotification(), std::chrono::seconds(60));
    });
    for (int i = 0; i < 500 && server.Received().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bus.Stop();
    sender.join();
    EXPECT_TRUE(outcome.shown) << outcome.error;
    EXPECT_STREQ(EndName(outcome.end), "closed");
}

// The user's bus socket in the runtime folder is the session bus when no address is named.
TEST(DesktopNotification, TheRuntimeFoldersBusWithoutAnAddress) {
    ScratchDirectory folder;
    const PrivateSessionBus bus(folder);
    ASSERT_EQ(bus.address().rfind("unix:path=" + folder / "bus", 0), 0u) << bus.address();
    const EnvironmentGuard address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const EnvironmentGuard runtime("XDG_RUNTIME_DIR", folder.path());
    const NotificationServer server(bus.address(), {"body"}, AfterNotify::Nothing);
    const NotificationOutcome outcome = ShowDesktopNotification(TeaNotification());
    EXPECT_TRUE(outcome.shown) << outcome.error;
    EXPECT_EQ(server.Received().size(), 1u);
}

TEST(DesktopNotification, MarkupEscapesOnlyItsThreeCharacters) {
    EXPECT_EQ(NotificationMarkupText("a&b <i>c</i> \"d\" 'e' &amp;"),
              "a&amp;b &lt;i&gt;c&lt;/i&gt; \"d\" 'e' &amp;amp;");
    EXPECT_EQ(NotificationMarkupText("Ünïcödé ☺"), "Ünïcödé ☺");
}

} // namespace
} // namespace qb
