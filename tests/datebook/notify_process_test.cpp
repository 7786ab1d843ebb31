// `datebook --notify` run as a process against a notification service of the test's own on a
// private session bus: the reminder that arrives (summary, body, icon), the libraries the
// command has mapped while it sends it (the D-Bus library, and no SDL), the calendar that the
// notification's action starts, and the statuses with nothing to tell and without a service.
//
// The started calendar is seen where it first reaches out: to the display, to open its
// window. The test's display is a listening socket in the abstract namespace where an X server
// of display :N would listen; the connection that comes names its process (SO_PEERCRED), and
// closing it lets the calendar end on its own, finding no display.
#include "platform/notify/notification_server.h"
#include "program_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::AfterNotify;
using testing::NotificationServer;
using testing::PrivateSessionBus;
using testing::ProgramRun;
using testing::ProgramSetup;
using testing::ReceivedNotification;
using testing::ScratchDirectory;

bool NearMidnight() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_hour == 23 && local.tm_min >= 58;
}

// An X display nobody serves: the abstract socket "/tmp/.X11-unix/XN" that an X client of
// display :N tries first, for the first free N from 7100 on.
class SilentDisplay {
public:
    SilentDisplay() {
        for (int n = 7100; n < 7200 && fd_ < 0; ++n) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                listen(fd, 4) == 0) {
                fd_ = fd;
                display_ = ":" + std::to_string(n);
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& display() const { return display_; }

    // What the first client to connect within `timeoutMs` is: its process, and whether it
    // began to speak X11 (the byte order byte, 'l' or 'B'). The connection is then closed.
    struct Client {
        pid_t pid = 0;
        bool speaksX11 = false;
        std::string exe, cwd, stdio[3];
        pid_t session = 0;
    };
    std::optional<Client> Accept(int timeoutMs) const {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            return std::nullopt;
        }
        Client client;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
            client.pid = peer.pid;
        }
        // Read while the client waits for the server's answer, so it is still there.
        const std::string proc = "/proc/" + std::to_string(client.pid);
        std::error_code ignored;
        client.exe = std::filesystem::read_symlink(proc + "/exe", ignored).string();
        client.cwd = std::filesystem::read_symlink(proc + "/cwd", ignored).string();
        for (int i = 0; i < 3; ++i) {
            client.stdio[i] =
                std::filesystem::read_symlink(proc + "/fd/" + std::to_string(i), ignored).string();
        }
        client.session = getsid(client.pid);
        pollfd hello{connection, POLLIN, 0};
        char order = 0;
        if (poll(&hello, 1, 5'000) == 1 && read(connection, &order, 1) == 1) {
            client.speaksX11 = order == 'l' || order == 'B';
        }
        close(connection);
        return client;
    }

private:
    int fd_ = -1;
    std::string display_;
};

// The environment of a desktop session of the test's own: its bus, its display, a home and
// configuration folder in `folder` and the notes folder `notes`.
ProgramSetup SessionSetup(const ScratchDirectory& folder, const std::string& bus,
                          const std::string& display, const std::string& notes) {
    return {.env = {"DBUS_SESSION_BUS_ADDRESS=" + bus, "DISPLAY=" + display,
                    "HOME=" + folder.path(), "XDG_CONFIG_HOME=" + folder / "config",
                    "XDG_DATA_HOME=" + folder / "data", "XAUTHORITY=" + folder / "no-xauthority",
                    "QUILLBOOK_NOTES=" + notes},
            .unset = {"QUILLBOOK_DBUS_LIBRARY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}};
}

// Clicking the reminder opens the calendar of the notes folder: the whole way from the notes
// to the window program reaching for its display.
TEST(NotifyProgram, TheReminderArrivesAndItsActionOpensTheCalendar) {
    if (NearMidnight()) {
        GTEST_SKIP() << "too close to midnight";
    }
    ScratchDirectory folder;
    const std::string notes = folder / "notes";
    std::filesystem::create_directory(notes);
    testing::WriteBytes(notes + "/" + testing::HostDayNoteName("%b%-d%y", 0),
                        "Dentist at 10\r\n\r\nbring <forms>\r\n");
    testing::WriteBytes(notes + "/" + testing::HostDayNoteName("%b%-dYY", 0),
                        "Caf\x82 with Ann\r\n");
    testing::WriteBytes(notes + "/" + testing::HostDayNoteName("%b%-d%y", 1),
                        "Tomorrow's note\r\n");
    const PrivateSessionBus bus(folder);
    ASSERT_FALSE(bus.address().empty());
    const SilentDisplay display;
    ASSERT_FALSE(display.display().empty()) << "no free display number";
    const NotificationServer server(bus.address(), {"body", "body-markup", "actions"},
                                    AfterNotify::Invoke);

    const ProgramRun run =
        testing::RunProgram(QUILLBOOK_DATEBOOK_PROGRAM, folder, {"--desktop", "--notify"},
                            SessionSetup(folder, bus.address(), display.display(), notes));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");

    const std::vector<ReceivedNotification> received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    const ReceivedNotification& n = received.front();
    EXPECT_EQ(n.summary, "Datebook: 2 notes today");
    EXPECT_EQ(n.body, "Dentist at 10\nbring &lt;forms&gt;\nCafé with Ann");
    EXPECT_EQ(n.icon, "org.quillbook.Datebook");
    EXPECT_EQ(n.desktopEntry, "org.quillbook.Datebook");
    EXPECT_EQ(n.actions.size(), 2u);
    EXPECT_EQ(n.actions.empty() ? "" : n.actions.front(), "default");
    // The command maps the D-Bus library for the notification, and never SDL.
    EXPECT_NE(n.senderMaps.find("/libdbus-1.so"), std::string::npos) << n.senderMaps;
    EXPECT_EQ(n.senderMaps.find("libSDL2"), std::string::npos) << n.senderMaps;
    EXPECT_EQ(server.CloseCalls(), std::vector<uint32_t>{NotificationServer::kId});

    // The calendar, started by the click, reaches for the display to open its window.
    const std::optional<SilentDisplay::Client> calendar = display.Accept(20'000);
    ASSERT_TRUE(calendar.has_value()) << "no program came to the display";
    EXPECT_TRUE(calendar->speaksX11);
    EXPECT_EQ(std::filesystem::path(calendar->exe).filename(), "datebook-window");
    EXPECT_EQ(calendar->cwd, std::filesystem::canonical(notes).string()) << "--desktop";
    EXPECT_NE(calendar->pid, n.senderPid);
    EXPECT_NE(calendar->session, getsid(0)) << "a session of its own";
    for (const std::string& stdio : calendar->stdio) {
        EXPECT_EQ(stdio, "/dev/null");
    }
}

// Without --desktop the reminder tells of the current folder's notes, and its action opens
// the calendar there; a notification closed unclicked opens nothing.
TEST(NotifyProgram, TheCurrentFoldersCalendarAndAClosedReminder) {
    if (NearMidnight()) {
        GTEST_SKIP() << "too close to midnight";
    }
    for (const AfterNotify after : {AfterNotify::Invoke, AfterNotify::Close}) {
        const bool clicked = after == AfterNotify::Invoke;
        SCOPED_TRACE(clicked ? "clicked" : "closed");
        ScratchDirectory folder;
        folder.Write(testing::HostDayNoteName("%b%-d%y", 2), "In two days\r\n");
        const PrivateSessionBus bus(folder);
        const SilentDisplay display;
        ASSERT_FALSE(bus.address().empty());
        const NotificationServer server(bus.address(), {"body", "actions"}, after);
        const ProgramRun run = testing::RunProgram(
            QUILLBOOK_DATEBOOK_PROGRAM, folder, {"--notify", "3"},
            SessionSetup(folder, bus.address(), display.display(), folder / "unused-notes"));
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<ReceivedNotification> received = server.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received.front().summary, "Datebook: 1 note in the next 3 days");
        EXPECT_TRUE(received.front().body.ends_with(": In two days")) << received.front().body;
        const std::optional<SilentDisplay::Client> calendar =
            display.Accept(clicked ? 20'000 : 1'000);
        EXPECT_EQ(calendar.has_value(), clicked);
        if (calendar) {
            EXPECT_EQ(calendar->cwd, std::filesystem::canonical(folder.path()).string());
        }
        EXPECT_FALSE(folder.Exists("unused-notes")) << "the notes folder was not made";
    }
}

TEST(NotifyProgram, NothingToTellAndNoService) {
    ScratchDirectory folder;
    const PrivateSessionBus bus(folder);
    ASSERT_FALSE(bus.address().empty());
    ScratchDirectory withNote;
    withNote.Write(testing::HostDayNoteName("%b%-d%y", 0), "Dentist at 10\r\n");
    struct Case {
        const char* what;
        const ScratchDirectory& notes;
        std::vector<std::string> args;
        std::string bus;
        int status;
        std::string err; // the start of stderr
    };
    const Case kCases[] = {
        {.what = "no notes: nothing is shown, and the bus is never asked",
         .notes = folder,
         .args = {"--notify", "7"},
         .bus = "unix:path=" + folder / "no-bus",
         .status = 1,
         .err = ""},
        {.what = "no bus",
         .notes = withNote,
         .args = {"--notify"},
         .bus = "unix:path=" + folder / "no-bus",
         .status = 2,
         .err = "datebook: cannot show the reminder: cannot reach the session bus"},
        {.what = "a bus without a notification service",
         .notes = withNote,
         .args = {"--notify"},
         .bus = bus.address(),
         .status = 2,
         .err = "datebook: cannot show the reminder: no desktop notification service on the "
                "session bus (nobody owns org.freedesktop.Notifications)\n"},
        {.what = "a bad DAYS",
         .notes = withNote,
         .args = {"--notify", "0"},
         .bus = bus.address(),
         .status = 2,
         .err = "datebook: --notify 0: DAYS must be a number from 1 to 9999\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run =
            testing::RunProgram(QUILLBOOK_DATEBOOK_PROGRAM, c.notes, c.args,
                                SessionSetup(folder, c.bus, ":0", folder / "unused-notes"));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        }
    }
}

} // namespace
} // namespace qb
