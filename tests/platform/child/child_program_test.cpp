// Tests of what a program needs to run another on its console: finding the program (beside
// it, in the build tree, along PATH), the console link's messages both ways and its end, the
// shared display memory, the environment variable that names the inherited descriptors, and
// the child's mouse, whose pointer is the one its parent shows.
#include "child/child_console_machine.h"
#include "child/child_program.h"
#include "child/console_link.h"
#include "scratch_directory.h"
#include "video/screen_changes.h"
#include "video/vga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

void PrintTo(const ScreenRect& r, std::ostream* os) {
    *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace {

using testing::EnvironmentGuard;
using testing::ScratchDirectory;
using testing::WriteBytes;

void MakeFile(const std::string& path, bool executable) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(FindProgram, BesideTheProgramInTheBuildTreeThenAlongPath) {
    ScratchDirectory root;
    MakeFile(root / "installed/bin/callout", true);
    MakeFile(root / "build/callout/callout", true);
    MakeFile(root / "onpath/callout", true);
    MakeFile(root / "plain/callout", false);
    std::filesystem::create_directories(root / "dir/callout");
    struct Case {
        const char* what;
        std::string name;
        std::string self;
        std::string path;
        std::string found; // "" for none
    };
    const Case kCases[] = {
        {"installed side by side", "callout", root / "installed/bin/datebook", "",
         root / "installed/bin/callout"},
        {"in the build tree", "callout", root / "build/datebook/datebook", "",
         root / "build/callout/callout"},
        {"beside comes before PATH", "callout", root / "installed/bin/datebook", root / "onpath",
         root / "installed/bin/callout"},
        {"along PATH, empty and missing folders skipped", "callout", root / "elsewhere/x",
         "::/nonexistent-quillbook:" + (root / "onpath"), root / "onpath/callout"},
        {"a file that cannot be run is passed over", "callout", root / "elsewhere/x",
         (root / "plain") + ":" + (root / "onpath"), root / "onpath/callout"},
        {"a folder of that name is passed over", "callout", root / "elsewhere/x", root / "dir", ""},
        {"nowhere", "callout", root / "elsewhere/x", "/nonexistent-quillbook", ""},
        {"a name with a folder in it is not looked for", "bin/callout", root / "installed/x", "",
         ""},
        {"no name", "", root / "installed/bin/datebook", "", ""},
        {"no self", "callout", "", root / "onpath", root / "onpath/callout"},
    };
    for (const Case& c : kCases) {
        const auto found = FindProgram(c.name, c.self, c.path);
        EXPECT_EQ(found ? found->string() : std::string(), c.found) << c.what;
    }
}

TEST(ConsoleLink, MessagesArriveWholeAndInOrder) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    ConsoleLink parent(ends[0]);
    ConsoleLink child(ends[1]);
    std::vector<ConsoleMessage> sent;
    ConsoleMessage key;
    key.kind = ConsoleMessage::Kind::Key;
    key.character = 0xE9;
    key.scan = 0x12;
    sent.push_back(key);
    ConsoleMessage shift;
    shift.kind = ConsoleMessage::Kind::Shift;
    shift.shift = 0x83;
    sent.push_back(shift);
    ConsoleMessage mouse;
    mouse.kind = ConsoleMessage::Kind::Mouse;
    mouse.x = 639;
    mouse.y = -5;
    mouse.buttons = 5;
    sent.push_back(mouse);
    for (const ConsoleMessage& m : sent) {
        ASSERT_TRUE(parent.Send(m));
    }
    for (const ConsoleMessage& m : sent) {
        const auto got = child.Receive();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, m);
    }
    EXPECT_FALSE(child.Receive().has_value()) << "nothing more";
    EXPECT_FALSE(child.closed());

    ConsoleMessage frame;
    frame.kind = ConsoleMessage::Kind::Frame;
    frame.pointerShown = true;
    ASSERT_TRUE(child.Send(frame));
    EXPECT_EQ(parent.Receive(), frame);
}

TEST(ConsoleLink, TheOtherEndGoingAwayIsSeen) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    ConsoleLink parent(ends[0]);
    { ConsoleLink child(ends[1]); }
    EXPECT_FALSE(parent.Receive().has_value());
    EXPECT_TRUE(parent.closed());
    ConsoleMessage m;
    EXPECT_FALSE(parent.Send(m));
}

TEST(SharedDisplay, DisplayMemoryGoesOverWhole) {
    std::string reason;
    auto display = SharedDisplay::Create(reason);
    ASSERT_TRUE(display.has_value()) << reason;
    Vga from;
    from.FillBox(0, 0, 639, 479, 9);
    from.FillBox(100, 100, 200, 150, 14);
    from.SetPixel(639, 479, 3);
    display->Store(from);
    Vga to;
    to.FillBox(0, 0, 639, 479, 9);
    // The parent's window shows its own picture when the child's arrives.
    ShownPicture shown;
    shown.TakeChanges(to);
    const uint64_t before = to.generation();
    display->LoadInto(to);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(to.plane(p), from.plane(p)) << "plane " << p;
    }
    EXPECT_NE(to.generation(), before) << "presenters see the change";
    // What a presenter is handed: the bands where the child's picture differs, cut to the
    // child's box and its pixel.
    const std::vector<ScreenRect> expected = {{96, 100, 112, 12},
                                              {96, 112, 112, 16},
                                              {96, 128, 112, 16},
                                              {96, 144, 112, 7},
                                              {632, 479, 8, 1}};
    EXPECT_EQ(shown.TakeChanges(to), expected);
}

// The child's host pointer is its parent's: the parent forwards where it shows the pointer, and
// a mouse reset in the child (CALLOUT resets at start-up) leaves the pointer there, so that a
// click acts where the user sees it. The pointer is forwarded only when it moves.
TEST(ChildConsoleMachine, AResetLeavesThePointerWhereTheParentShowsIt) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    ConsoleLink parent(ends[0]);
    std::string reason;
    auto display = SharedDisplay::Create(reason);
    ASSERT_TRUE(display.has_value()) << reason;
    ParentConsole console;
    console.socketFd = ends[1];
    console.displayFd = dup(display->fd());
    ASSERT_GE(console.displayFd, 0);
    MachineSettings settings;
    settings.sound = false;
    ChildConsoleMachine child(settings, console);

    ConsoleMessage pointer;
    pointer.kind = ConsoleMessage::Kind::Mouse;
    pointer.x = 377;
    pointer.y = 15;
    ASSERT_TRUE(parent.Send(pointer));
    child.Poll();
    for (int reset = 1; reset <= 2; ++reset) {
        child.mouse().Reset();
        EXPECT_EQ(child.mouse().x(), 377) << "reset " << reset;
        EXPECT_EQ(child.mouse().y(), 15) << "reset " << reset;
        EXPECT_FALSE(child.mouse().Visible()) << "reset " << reset;
    }
}

TEST(ParentConsole, TheVariableNamesTheDescriptorsAndIsTakenAway) {
    struct Case {
        std::optional<std::string> value;
        bool found;
        int socketFd, displayFd;
        bool mouse;
    };
    const Case kCases[] = {
        {ConsoleVariableValue(true), true, 3, 4, true},
        {ConsoleVariableValue(false), true, 3, 4, false},
        {"7,9", true, 7, 9, true},
        {std::nullopt, false, 0, 0, false},
        {"x", false, 0, 0, false},
        {"-1,4,1", false, 0, 0, false},
    };
    for (const Case& c : kCases) {
        EnvironmentGuard guard(kConsoleVariable, c.value);
        const auto console = TakeParentConsole();
        ASSERT_EQ(console.has_value(), c.found) << c.value.value_or("(none)");
        EXPECT_EQ(std::getenv(kConsoleVariable), nullptr) << "a grandchild does not inherit it";
        if (console) {
            EXPECT_EQ(console->socketFd, c.socketFd);
            EXPECT_EQ(console->displayFd, c.displayFd);
            EXPECT_EQ(console->mouse, c.mouse);
        }
    }
}

} // namespace
} // namespace qb
