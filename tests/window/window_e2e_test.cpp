// The desktop machine in a real window: the datebook command runs on an X server of the test's
// own (Xvfb), is driven with xdotool, and its window must show, pixel for pixel, what the
// headless machine renders for the same input: the calendar with its clock, typed text and
// command keys, clicks (and a second click on the same spot without motion, and a first click
// without motion under a pointer that rests where the window opens or moves to), and a close
// request (WM_DELETE_WINDOW, sent by the test's own client as a window manager would) that
// asks Save Changes. Files the program writes must equal the headless run's. A window at scale
// 2 is read back a pixel of each 2x2 block.
//
// Only the mouse pointer, which the desktop draws over the picture and the headless machine
// does not, is left out of the comparison: its 11x16 box at the mouse driver's position, where
// the pointer draws in black and white or inverts the picture. The window is read back after
// every input until it matches or a time limit passes, so the test never depends on how fast
// the program answers.
#include "bios/key_texts.h"
#include "datebook.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "host/host_clock.h"
#include "machine_settings.h"
#include "note_files.h"
#include "processes.h"
#include "video/frame_png.h"
#include "x11_client.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::window_test {
namespace {

using namespace std::chrono_literals;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

// The machine of both runs: a window at `scale` (1 unless a test says otherwise) in the
// `palette`, no bell. (The desktop reads it from $XDG_CONFIG_HOME/quillbook/quillbook.ini,
// the headless run from this text.)
std::string Settings(int scale = 1, const std::string& palette = "standard") {
    return "scale = " + std::to_string(scale) + "\nsound = no\npalette = " + palette + "\n";
}
// How long the window may take to show a picture: the sanitizer build on a shared machine.
constexpr auto kShowLimit = 30s;

// One input, as xdotool gives it to the window and as the headless script gives it; or a
// look: no input, the headless run keeps its picture at that point of its script.
struct Input {
    enum class Kind { Key, Text, Click, ClickHere, RestOver, Close, Look } kind;
    std::string xKey = "";    // Key: xdotool's key name
    std::string keyText = ""; // Key: the key text the program reads
    std::string text = "";    // Text: typed characters
    int x = 0;                // Click, RestOver: the point of the picture
    int y = 0;
    int64_t settleMicros = 0; // Look: how long after the input before it
};

Input Key(const char* xKey, std::string keyText) {
    return {.kind = Input::Kind::Key, .xKey = xKey, .keyText = std::move(keyText)};
}
Input Text(std::string text) {
    return {.kind = Input::Kind::Text, .text = std::move(text)};
}
Input Click(int x, int y) {
    return {.kind = Input::Kind::Click, .x = x, .y = y};
}
// A click where the pointer already is, with no motion first.
Input ClickHere() {
    return {.kind = Input::Kind::ClickHere};
}
// The X pointer comes to rest over a point of the picture without moving over the window: the
// window moves under it (or, when the window run is told so, it rests there as the window
// opens). The headless machine's pointer simply moves there.
Input RestOver(int x, int y) {
    return {.kind = Input::Kind::RestOver, .x = x, .y = y};
}
// The window's close button: the desktop machine turns it into Esc.
Input CloseRequest() {
    return {.kind = Input::Kind::Close};
}
Input Look(int64_t settleMicros) {
    return {.kind = Input::Kind::Look, .settleMicros = settleMicros};
}

using Files = std::vector<std::pair<std::string, std::string>>;

// What the headless machine shows after a script, and where its pointer is.
struct Expected {
    std::vector<uint32_t> pixels; // 0xRRGGBB
    int mouseX = 0;
    int mouseY = 0;
    bool mouseVisible = false;
    int64_t endMicros = 0; // when the script ended, after the machine's start
    Outcome outcome;
    std::string savedFile;       // the bytes of `savedName` afterwards
    std::vector<Expected> looks; // the pictures at each Look, in order
};

// The picture the headless machine shows now, and its pointer.
Expected PictureOf(HeadlessMachine& pc) {
    Expected picture;
    picture.pixels = CaptureRgb(pc.vga(), pc.palette());
    for (uint32_t& pixel : picture.pixels) {
        pixel &= 0xFFFFFF;
    }
    picture.mouseX = pc.mouse().x();
    picture.mouseY = pc.mouse().y();
    picture.mouseVisible = pc.mouse().Visible();
    return picture;
}

// Runs the program on the headless machine in a fresh folder holding `files` (and made ready
// by `prepare`), with the inputs spaced so that each reaches the screen it is meant for.
Expected Headless(const Files& files, const std::vector<std::string>& noteWords,
                  const std::vector<Input>& inputs, const LocalTime& start,
                  const std::string& savedName = "",
                  const std::function<void(const ScratchDirectory&)>& prepare = {},
                  const std::string& palette = "standard") {
    ScratchDirectory folder(true);
    for (const auto& [name, bytes] : files) {
        folder.Write(name, bytes);
    }
    if (prepare) {
        prepare(folder);
    }
    std::ostringstream warnings;
    HeadlessMachine pc(start,
                       ParseMachineSettings(Settings(1, palette), "quillbook.ini", warnings));
    pc.idleLimitMicros = 1000000;
    pc.Wait(500000);
    Expected expected;
    for (const Input& input : inputs) {
        switch (input.kind) {
        case Input::Kind::Key:
            pc.Key(input.keyText);
            break;
        case Input::Kind::Text:
            pc.Type(input.text);
            break;
        case Input::Kind::Click:
            pc.MouseMove(input.x, input.y).Wait(50000).Click(input.x, input.y, 200000);
            break;
        case Input::Kind::ClickHere:
            pc.Wait(50000).ClickHere(200000);
            break;
        case Input::Kind::RestOver:
            pc.MouseMove(input.x, input.y);
            break;
        case Input::Kind::Close:
            pc.Key(keys::Esc);
            break;
        case Input::Kind::Look:
            pc.Wait(input.settleMicros).Do([&] { expected.looks.push_back(PictureOf(pc)); });
            break;
        }
        pc.Wait(300000);
    }
    Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
    expected.outcome = RunToEnd(db, noteWords);
    const Expected last = PictureOf(pc);
    expected.pixels = last.pixels;
    expected.mouseX = last.mouseX;
    expected.mouseY = last.mouseY;
    expected.mouseVisible = last.mouseVisible;
    expected.endMicros = pc.nowMicros();
    if (!savedName.empty()) {
        expected.savedFile = folder.Read(savedName);
    }
    return expected;
}

// Writes a picture as a PPM file, for looking at a failure.
void SavePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const uint32_t p : pixels) {
        out.put(static_cast<char>(p >> 16))
            .put(static_cast<char>(p >> 8))
            .put(static_cast<char>(p));
    }
}

// The window's picture against the headless one: the number of pixels that differ and the
// box around them.
struct Difference {
    int pixels = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
    std::string size; // set when the window is not 640x480 at its scale
};

// A window at `scale` shows each pixel of the picture as a block of scale x scale; the block's
// top-left pixel stands for it.
Difference Compare(const Picture& shown, const Expected& expected, int scale) {
    Difference d;
    if (shown.width != Vga::kWidth * scale || shown.height != Vga::kHeight * scale) {
        d.size = std::to_string(shown.width) + "x" + std::to_string(shown.height);
        return d;
    }
    d.left = Vga::kWidth;
    d.top = Vga::kHeight;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * Vga::kWidth + x);
            const uint32_t got =
                shown.pixels[static_cast<size_t>(y * scale * shown.width + x * scale)];
            const uint32_t want = expected.pixels[i];
            // Shown or hidden: the desktop may show a frame while the pointer is up.
            const bool underPointer = x >= expected.mouseX && x < expected.mouseX + 11 &&
                                      y >= expected.mouseY && y < expected.mouseY + 16;
            // The pointer draws in black and white, or inverts what lies under it.
            if (got == want || underPointer) {
                continue;
            }
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

// How a window run's window opens: at `scale`, on a screen with room for just that scale and
// its decorations, and with the X pointer away from the window or resting over a point of its
// picture.
struct Opening {
    int scale = 1;
    std::optional<std::array<int, 2>> pointerOver = std::nullopt;
    std::string palette = "standard";
};

// The screen of a window at `scale`. Without a window manager the window opens where the
// desktop machine asks, centred: its corner at (80, 60).
constexpr int ScreenWidth(int scale) {
    return Vga::kWidth * scale + 160;
}
constexpr int ScreenHeight(int scale) {
    return Vga::kHeight * scale + 120;
}
constexpr std::array<int, 2> kWindowCorner = {80, 60};

// The window classes of the suite's programs: their application ids.
constexpr const char* kDatebookClass = "org.quillbook.Datebook";
constexpr const char* kCalloutClass = "org.quillbook.Callout";

// The datebook command in a window of its own X server, in a scratch folder.
class WindowRun {
public:
    // `inChild` runs in the program's process just before it starts (Start).
    WindowRun(const Files& files, const std::vector<std::string>& args,
              std::vector<std::string> env = {}, Opening opening = {},
              const std::function<void()>& inChild = {})
        : scale_(opening.scale), palette_(opening.palette),
          xvfb_(ScreenWidth(scale_), ScreenHeight(scale_)) {
        if (!xvfb_.ok()) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        client_ = std::make_unique<X11Client>(xvfb_.display());
        if (!client_->ok()) {
            ADD_FAILURE() << "cannot connect to " << xvfb_.display();
            return;
        }
        for (const auto& [name, bytes] : files) {
            folder_.Write(name, bytes);
        }
        std::filesystem::create_directories(folder_ / "config/quillbook");
        folder_.Write("config/quillbook/quillbook.ini", Settings(scale_, palette_));
        env.push_back("DISPLAY=" + xvfb_.display());
        env.push_back("XDG_CONFIG_HOME=" + folder_ / "config");
        env.push_back("SDL_AUDIODRIVER=dummy");
        // In the sanitizer build: the desktop's libraries (D-Bus, the GL driver) leave memory
        // behind at exit, in frames of libraries already unloaded, that no suppression can
        // name. The program's own leaks are the unit tests' to find, on the headless machine.
        env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
        env_ = env;
        // The pointer away from where the window will open, so that it sends no motion; or
        // resting where the window will show the point.
        if (opening.pointerOver) {
            Xdotool({"mousemove",
                     std::to_string(kWindowCorner[0] + (*opening.pointerOver)[0] * scale_),
                     std::to_string(kWindowCorner[1] + (*opening.pointerOver)[1] * scale_)});
        } else {
            Xdotool({"mousemove", "0", "0"});
        }
        std::vector<std::string> argv = {QUILLBOOK_DATEBOOK_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = Start(argv, env_, folder_.path(), folder_ / "program.log", inChild);
        const auto end = std::chrono::steady_clock::now() + kShowLimit;
        while (Window() == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
        }
        if (window_ == 0) {
            ADD_FAILURE() << "no window appeared\n" << folder_.Read("program.log");
        }
    }
    ~WindowRun() { Stop(pid_); }

    bool ready() { return Window() != 0; }
    pid_t pid() const { return pid_; }
    const ScratchDirectory& folder() const { return folder_; }

    // The point of the picture the X pointer is over; none when it is not over the window.
    std::optional<std::array<int, 2>> PointerOver() {
        const std::optional<std::array<int, 2>> at = client_->Pointer(Window());
        if (!at || (*at)[0] < 0 || (*at)[1] < 0 || (*at)[0] >= Vga::kWidth * scale_ ||
            (*at)[1] >= Vga::kHeight * scale_) {
            return std::nullopt;
        }
        return std::array<int, 2>{(*at)[0] / scale_, (*at)[1] / scale_};
    }

    void Send(const Input& input) {
        Focus();
        switch (input.kind) {
        case Input::Kind::Key:
            Xdotool({"key", input.xKey});
            break;
        case Input::Kind::Text:
            Xdotool({"type", "--delay", "80", input.text});
            break;
        case Input::Kind::Click: {
            // Held like a hand holds it, so that the program's poll sees the button down.
            Xdotool({"mousemove", "--window", std::to_string(Window()), std::to_string(input.x),
                     std::to_string(input.y)});
            std::this_thread::sleep_for(100ms);
            Xdotool({"mousedown", "1"});
            std::this_thread::sleep_for(200ms);
            Xdotool({"mouseup", "1"});
            break;
        }
        case Input::Kind::ClickHere:
            std::this_thread::sleep_for(100ms);
            Xdotool({"mousedown", "1"});
            std::this_thread::sleep_for(200ms);
            Xdotool({"mouseup", "1"});
            break;
        case Input::Kind::RestOver: {
            // The pointer first goes to where the point will be once the window's top edge is
            // at the screen's: above the window, which sees no motion. Then the window moves
            // up under it.
            const std::optional<std::array<int, 2>> corner = client_->Origin(Window());
            if (!corner || input.y * scale_ >= (*corner)[1]) {
                ADD_FAILURE() << "the window's corner is not below the point's row";
                break;
            }
            Xdotool({"mousemove", std::to_string((*corner)[0] + input.x * scale_),
                     std::to_string(input.y * scale_)});
            client_->Move(Window(), (*corner)[0], 0);
            break;
        }
        case Input::Kind::Close:
            EXPECT_TRUE(client_->RequestClose(Window())) << "the window takes no WM_DELETE_WINDOW";
            break;
        case Input::Kind::Look:
            break;
        }
    }

    // Reads the window back until it shows what `expected` renders for the moment of the
    // reading (a clock shows that moment's second), or the time limit passes.
    ::testing::AssertionResult Shows(const std::string& what,
                                     const std::function<Expected(const LocalTime&)>& expected) {
        const auto end = std::chrono::steady_clock::now() + kShowLimit;
        Difference last;
        Picture shown;
        Expected wanted;
        while (std::chrono::steady_clock::now() < end) {
            const LocalTime before = HostLocalTime();
            Picture picture = client_->Capture(Window());
            const LocalTime after = HostLocalTime();
            if (before.second != after.second) {
                continue; // the clock may have moved while the picture was read
            }
            wanted = expected(before);
            last = Compare(picture, wanted, scale_);
            shown = std::move(picture);
            if (last.size.empty() && last.pixels == 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(100ms);
        }
        const std::string stem = std::string(QUILLBOOK_WINDOW_FAILURES_DIR) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(QUILLBOOK_WINDOW_FAILURES_DIR);
        if (!shown.pixels.empty()) {
            SavePpm(stem + "-window.ppm", shown.pixels, shown.width, shown.height);
            SavePpm(stem + "-headless.ppm", wanted.pixels, Vga::kWidth, Vga::kHeight);
        }
        auto failure = ::testing::AssertionFailure() << what << ": ";
        if (!last.size.empty()) {
            return failure << "the window is " << last.size << ", not " << Vga::kWidth * scale_
                           << "x" << Vga::kHeight * scale_;
        }
        return failure << last.pixels << " pixels differ in (" << last.left << ", " << last.top
                       << ")-(" << last.right << ", " << last.bottom << "); pictures in " << stem
                       << "-*.ppm\n"
                       << folder_.Read("program.log");
    }

    // The program's exit status once it has ended.
    std::optional<int> Exit() {
        const std::optional<int> status = WaitForExit(pid_, kShowLimit);
        if (status) {
            pid_ = -1;
        }
        return status;
    }

    // Sends the program a signal, as another program of the desktop would.
    void Signal(int sig) {
        if (pid_ > 0) {
            kill(pid_, sig);
        }
    }

    // How the program ended (waitpid's status), once it has.
    std::optional<int> End() {
        const std::optional<int> status = WaitForEnd(pid_, kShowLimit);
        if (status) {
            pid_ = -1;
        }
        return status;
    }

    std::string Log() const { return folder_.Read("program.log"); }

    // Unmaps the window, as a desktop does when it is minimised or moved to another
    // workspace, and maps it again.
    void Unmap() { Xdotool({"windowunmap", "--sync", std::to_string(Window())}); }
    void Map() {
        Xdotool({"windowmap", "--sync", std::to_string(Window())});
        focused_ = false;
    }

private:
    // The program's window as it is now: SDL may replace the window it opened first with
    // another (to draw with OpenGL), which then needs the keyboard focus again.
    unsigned long Window() {
        if (const unsigned long found = client_->FindWindow(kDatebookClass); found != window_) {
            if (found != 0) {
                window_ = found;
                focused_ = false;
            }
        }
        return window_;
    }

    // Gives the window the keyboard focus (there is no window manager to do it).
    void Focus() {
        for (int attempt = 0; attempt < 20 && !focused_; ++attempt) {
            focused_ = Xdotool({"windowfocus", "--sync", std::to_string(Window())}, false);
            if (!focused_) {
                std::this_thread::sleep_for(100ms);
            }
        }
        EXPECT_TRUE(focused_) << "the window never took the focus";
    }

    bool Xdotool(const std::vector<std::string>& args, bool mustWork = true) {
        std::vector<std::string> argv = {QUILLBOOK_XDOTOOL_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = Start(argv, {"DISPLAY=" + xvfb_.display()}, "", "/dev/null");
        const bool worked = WaitForExit(pid, 10s) == 0;
        if (mustWork) {
            EXPECT_TRUE(worked) << "xdotool " << args.front();
        }
        return worked;
    }

    int scale_;
    std::string palette_;
    Xvfb xvfb_;
    std::unique_ptr<X11Client> client_;
    ScratchDirectory folder_;
    std::vector<std::string> env_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    bool focused_ = false;
};

// The headless picture for a screen without a clock: the same whatever the moment.
std::function<Expected(const LocalTime&)> Fixed(Expected expected) {
    return [expected = std::move(expected)](const LocalTime&) { return expected; };
}

TEST(DesktopWindow, TheCalendarWithItsClockAndAMonthStep) {
    const LocalTime now = HostLocalTime();
    const Files files = {
        {NoteFileName(NoteKind::Daily, now.month, now.day, now.year), "today's note\r\n"},
        {NoteFileName(NoteKind::Monthly, 0, 1, 0), "the first\r\n"},
    };
    WindowRun run(files, {});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs;
    // The calendar's clock shows the moment of the reading: the headless machine starts so
    // that its script ends in that second.
    auto calendarAt = [&](const std::vector<Input>& script) {
        const int64_t length = Headless(files, {}, script, now).endMicros;
        return [files, script, length](const LocalTime& moment) {
            LocalTime second = moment;
            second.microsecond = 500000;
            return Headless(files, {}, script, AddMicros(second, -length));
        };
    };
    EXPECT_TRUE(run.Shows("the calendar", calendarAt(inputs)));
    for (const Input& input : {Key("Right", keys::Right), Key("minus", "-")}) {
        inputs.push_back(input);
        run.Send(input);
        EXPECT_TRUE(run.Shows("after " + input.xKey, calendarAt(inputs)));
    }
    run.Send(Key("Escape", keys::Esc));
    EXPECT_EQ(run.Exit(), 0) << run.Log();
}

// A hidden window stops waking for its clock; mapped again, it shows the time as it is then,
// long before the next minute that would wake it.
TEST(DesktopWindow, AWindowShownAgainShowsTheTimeOfThatMoment) {
    const Files files = {};
    WindowRun run(files, {});
    ASSERT_TRUE(run.ready());
    // As on the first screen: the headless run starts so that its start-up ends in the second
    // of the reading.
    const int64_t length = Headless(files, {}, {}, HostLocalTime()).endMicros;
    const auto calendarAt = [&](const LocalTime& moment) {
        LocalTime second = moment;
        second.microsecond = 500000;
        return Headless(files, {}, {}, AddMicros(second, -length));
    };
    EXPECT_TRUE(run.Shows("the calendar", calendarAt));
    run.Unmap();
    std::this_thread::sleep_for(2500ms);
    run.Map();
    EXPECT_TRUE(run.Shows("the calendar shown again", calendarAt));
    run.Send(Key("Escape", keys::Esc));
    EXPECT_EQ(run.Exit(), 0) << run.Log();
}

TEST(DesktopWindow, TypingAndCommandKeysOnANote) {
    const Files files = {{"NOTE.TXT", "first line\r\nsecond line\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    WindowRun run(files, {"NOTE.TXT"});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs;
    EXPECT_TRUE(run.Shows("the note", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    const std::vector<std::vector<Input>> steps = {
        {Text("Hello, world! ")},
        {Key("Down", keys::Down), Key("End", keys::End), Key("Return", keys::Enter),
         Text("[A]123 caf")},
        {Key("Insert", keys::Ins), Key("Home", keys::Home), Text("XY")},
    };
    for (const std::vector<Input>& step : steps) {
        for (const Input& input : step) {
            inputs.push_back(input);
            run.Send(input);
        }
        EXPECT_TRUE(run.Shows("after " + std::to_string(inputs.size()) + " inputs",
                              Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    }
    inputs.push_back(Key("F1", keys::F(1)));
    run.Send(inputs.back());
    EXPECT_EQ(run.Exit(), 0) << run.Log();
    const Expected saved = Headless(files, {"NOTE.TXT"}, inputs, start, "NOTE.TXT");
    EXPECT_TRUE(saved.outcome.returned);
    EXPECT_EQ(run.folder().Read("NOTE.TXT"), saved.savedFile);
    EXPECT_NE(saved.savedFile, files[0].second) << "the note was changed";
}

// How often a process's main thread has given up the processor of its own accord: each rest
// that ended counts once.
long VoluntarySwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

// The note screen shows no clock: left alone, the program rests until something happens,
// whatever the display's pace for frames (the cursor it writes again at each wake must not
// come back as a frame held for the next refresh, a wake every 16 ms).
TEST(DesktopWindow, ANoteLeftAloneIsNotWokenForFrames) {
    const Files files = {{"NOTE.TXT", "first line\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    WindowRun run(files, {"NOTE.TXT"});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs = {Text("ab")};
    run.Send(inputs.back());
    EXPECT_TRUE(run.Shows("the typed text", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    const long before = VoluntarySwitches(run.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long after = VoluntarySwitches(run.pid());
    ASSERT_GE(before, 0);
    EXPECT_LT(after - before, 10) << "rests that ended in a second with nothing to do";
}

TEST(DesktopWindow, ClicksOnTheTextAndTheCommandBar) {
    const Files files = {{"NOTE.TXT", "one two three\r\nfour five six\r\nseven\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    WindowRun run(files, {"NOTE.TXT"});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs;
    EXPECT_TRUE(run.Shows("the note", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    // Into the text (the cursor goes there), then F2=Clear on the command bar. The note screen
    // resets the mouse after the command, while the button is still down: the pointer stays on
    // the button in both runs, where the host pointer rests.
    for (const Input& input : {Click(100, 71), Click(150, 16)}) {
        inputs.push_back(input);
        run.Send(input);
        EXPECT_TRUE(run.Shows("after the click at " + std::to_string(input.x) + ", " +
                                  std::to_string(input.y),
                              Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    }
    // Clearing alone changes nothing to save; typing does, so Esc asks.
    for (const Input& input : {Text("new"), Key("Escape", keys::Esc)}) {
        inputs.push_back(input);
        run.Send(input);
    }
    EXPECT_TRUE(run.Shows("Esc after typing", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    // The Esc button of the Save Changes dialog: nothing is saved.
    run.Send(Click(390, 135));
    EXPECT_EQ(run.Exit(), 0) << run.Log();
    EXPECT_EQ(run.folder().Read("NOTE.TXT"), files[0].second);
}

// Ctrl+Y copies the first line; two clicks on F5=Paste, the second without moving the mouse,
// paste it twice: the note screen's mouse reset after the first leaves the pointer on the
// button, where the user sees it.
TEST(DesktopWindow, TwoClicksOnF5WithoutMotionPasteTwice) {
    const Files files = {{"NOTE.TXT", "x\r\nend\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    WindowRun run(files, {"NOTE.TXT"});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs = {Key("ctrl+y", keys::CtrlY), Click(377, 16), ClickHere()};
    for (const Input& input : inputs) {
        run.Send(input);
    }
    EXPECT_TRUE(run.Shows("after the clicks", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
    inputs.push_back(Key("F1", keys::F(1)));
    run.Send(inputs.back());
    EXPECT_EQ(run.Exit(), 0) << run.Log();
    const Expected saved = Headless(files, {"NOTE.TXT"}, inputs, start, "NOTE.TXT");
    EXPECT_EQ(saved.savedFile, "xxend\r\n");
    EXPECT_EQ(run.folder().Read("NOTE.TXT"), saved.savedFile);
}

// Ctrl+Y cuts the first line; the first click, without motion, on F5=Paste under a pointer
// that came to rest there without moving over the window pastes it back. The pointer rests
// there as the window opens (the desktop maps the window's positions to the picture before it
// has painted a frame, at scale 2 too), or the window moves under it once the note shows.
TEST(DesktopWindow, AFirstClickWithoutMotionActsUnderARestingPointer) {
    struct Case {
        const char* what;
        int scale;
        bool asTheWindowOpens; // else the window moves under the pointer
    };
    static const Case kCases[] = {
        {.what = "the window opens under the pointer", .scale = 1, .asTheWindowOpens = true},
        {.what = "the window opens under the pointer at scale 2",
         .scale = 2,
         .asTheWindowOpens = true},
        {.what = "the window moves under the pointer at scale 2",
         .scale = 2,
         .asTheWindowOpens = false},
    };
    constexpr std::array<int, 2> kOnF5 = {377, 16};
    const Files files = {{"NOTE.TXT", "x\r\nend\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Opening opening{.scale = c.scale,
                              .pointerOver =
                                  c.asTheWindowOpens ? std::optional(kOnF5) : std::nullopt};
        WindowRun run(files, {"NOTE.TXT"}, {}, opening);
        ASSERT_TRUE(run.ready());
        std::vector<Input> inputs = {RestOver(kOnF5[0], kOnF5[1])};
        if (!c.asTheWindowOpens) {
            EXPECT_TRUE(run.Shows("the note", Fixed(Headless(files, {"NOTE.TXT"}, {}, start))));
            run.Send(inputs.back());
        }
        ASSERT_EQ(run.PointerOver(), kOnF5) << "the X pointer is not over F5=Paste";
        for (const Input& input : {Key("ctrl+y", keys::CtrlY), ClickHere()}) {
            inputs.push_back(input);
            run.Send(input);
        }
        EXPECT_TRUE(
            run.Shows("after the click", Fixed(Headless(files, {"NOTE.TXT"}, inputs, start))));
        inputs.push_back(Key("F1", keys::F(1)));
        run.Send(inputs.back());
        EXPECT_EQ(run.Exit(), 0) << run.Log();
        const Expected saved = Headless(files, {"NOTE.TXT"}, inputs, start, "NOTE.TXT");
        EXPECT_EQ(saved.savedFile, "xend\r\n");
        EXPECT_EQ(run.folder().Read("NOTE.TXT"), saved.savedFile);
    }
}

// The close button asks Save Changes on a changed note; Y saves it. The note is named --help,
// which opens after --, in the notes folder of --desktop.
TEST(DesktopWindow, ACloseRequestAsksToSaveChanges) {
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    ScratchDirectory notes;
    WindowRun run({}, {"--desktop", "--", "--help"}, {"QUILLBOOK_NOTES=" + notes.path()});
    ASSERT_TRUE(run.ready());
    std::vector<Input> inputs = {};
    EXPECT_TRUE(run.Shows("the empty note", Fixed(Headless({}, {"--help"}, inputs, start))));
    for (const Input& input : {Text("call Bob"), CloseRequest()}) {
        inputs.push_back(input);
        run.Send(input);
    }
    EXPECT_TRUE(
        run.Shows("the Save Changes dialog", Fixed(Headless({}, {"--help"}, inputs, start))));
    inputs.push_back(Key("y", "y"));
    run.Send(inputs.back());
    EXPECT_EQ(run.Exit(), 0) << run.Log();
    const Expected saved = Headless({}, {"--help"}, inputs, start, "--help");
    EXPECT_EQ(notes.Read("--help"), saved.savedFile);
    EXPECT_EQ(saved.savedFile, "call Bob\r\n");
}

// `palette = high-contrast` reaches the window: the note screen in the high-contrast colours,
// pixel for pixel as the headless machine presents the same run, its standard picture with
// each colour changed for the high-contrast one.
TEST(DesktopWindow, TheWindowShowsThePaletteTheSettingsName) {
    const Files files = {{"NOTE.TXT", "call the plumber\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    const Expected high = Headless(files, {"NOTE.TXT"}, {}, start, "", {}, "high-contrast");
    const Expected standard = Headless(files, {"NOTE.TXT"}, {}, start);
    // The same picture, each colour shown as the other palette has it.
    ASSERT_EQ(high.pixels.size(), standard.pixels.size());
    int mapped = 0;
    for (size_t i = 0; i < high.pixels.size(); ++i) {
        for (size_t c = 0; c < 16; ++c) {
            if (standard.pixels[i] == kDefaultPalette[c]) {
                mapped += high.pixels[i] == kHighContrastPalette[c] ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mapped, static_cast<int>(high.pixels.size()));
    ASSERT_NE(high.pixels, standard.pixels);
    WindowRun run(files, {"NOTE.TXT"}, {}, Opening{.palette = "high-contrast"});
    ASSERT_TRUE(run.ready());
    EXPECT_TRUE(run.Shows("the note in the high-contrast palette", Fixed(high)));
    run.Send(Key("Escape", keys::Esc));
    EXPECT_EQ(run.Exit(), 0) << run.Log();
}

// F7=Dial with nothing copied: the dialer, a program of its own on this window's console, asks
// for a number in its window, which the window shows as soon as the dialer has drawn it. The
// number typed there cannot be dialled (no COM port is set up): the dialer says so, waits and
// ends by itself, and the note screen comes back with no input to wake it. The key typed next
// reaches the note.
TEST(DesktopWindow, F7ShowsTheDialersWindowAndTheNoteComesBackWhenItEnds) {
    const Files files = {{"NOTE.TXT", "call the plumber\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    // The dialer starts and draws within a second or two, even in the sanitizer build; its
    // message about the port stays 40 ticks.
    constexpr int64_t kSettle = 4000000;
    const std::vector<Input> inputs = {
        Key("F7", keys::F(7)),      Look(kSettle), Text("5"),
        Key("Return", keys::Enter), Look(kSettle), Text("x"),
        Key("F1", keys::F(1)),
    };
    const Expected headless = Headless(files, {"NOTE.TXT"}, inputs, start, "NOTE.TXT");
    ASSERT_EQ(headless.looks.size(), 2u);
    const Expected& asking = headless.looks[0];
    const Expected& noteAgain = headless.looks[1];
    // The number window's red face around its label, where the note shows its text.
    int redAroundTheLabel = 0;
    for (int y = 230; y < 260; ++y) {
        for (int x = 81; x < 159; ++x) {
            redAroundTheLabel += asking.pixels[static_cast<size_t>(y * Vga::kWidth + x)] ==
                                 (kDefaultPalette[4] & 0xFFFFFF);
        }
    }
    ASSERT_GT(redAroundTheLabel, 1000) << "the dialer drew its window before the look";
    ASSERT_NE(asking.pixels, noteAgain.pixels) << "and it is gone after it ended";
    EXPECT_EQ(headless.savedFile, "xcall the plumber\r\n");

    WindowRun run(files, {"NOTE.TXT"});
    ASSERT_TRUE(run.ready());
    EXPECT_TRUE(run.Shows("the note", Fixed(Headless(files, {"NOTE.TXT"}, {}, start))));
    run.Send(inputs[0]);
    EXPECT_TRUE(run.Shows("the dialer's number window", Fixed(asking)));
    run.Send(inputs[2]);
    run.Send(inputs[3]);
    EXPECT_TRUE(run.Shows("the note after the dialer ended", Fixed(noteAgain)));
    run.Send(inputs[5]);
    run.Send(inputs[6]);
    EXPECT_EQ(run.Exit(), 0) << run.Log();
    EXPECT_EQ(run.folder().Read("NOTE.TXT"), headless.savedFile) << "no key was lost";
}

// Each program's window names its desktop entry by its class (the application id, which the
// desktop file and the icon are named after), carries the suite's icon and the program's
// title; a single note's window its name first. callout, started alone with no COM port set
// up, shows its window while it says so.
TEST(DesktopWindow, TheWindowsSayWhoTheyAre) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* windowClass;
        const char* title;
    };
    const Case kCases[] = {
        {QUILLBOOK_DATEBOOK_PROGRAM, {}, kDatebookClass, "Datebook"},
        {QUILLBOOK_DATEBOOK_PROGRAM, {"Todo list.txt"}, kDatebookClass, "Todo list.txt - Datebook"},
        {QUILLBOOK_CALLOUT_PROGRAM, {"555"}, kCalloutClass, "Callout"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
        Xvfb xvfb;
        ASSERT_TRUE(xvfb.ok());
        X11Client client(xvfb.display());
        ASSERT_TRUE(client.ok());
        ScratchDirectory folder;
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const pid_t pid =
            Start(argv,
                  {"DISPLAY=" + xvfb.display(), "XDG_CONFIG_HOME=" + folder / "config",
                   "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                  folder.path(), folder / "program.log");
        unsigned long window = 0;
        const auto end = std::chrono::steady_clock::now() + kShowLimit;
        while ((window = client.FindWindow(c.windowClass)) == 0 &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_NE(window, 0u) << "no window of class " << c.windowClass << "\n"
                              << folder.Read("program.log");
        // The icon is set on the window just after it is made: it may come a moment later.
        WindowIdentity identity = client.Identity(window);
        while (identity.iconWidth == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            identity = client.Identity(window);
        }
        EXPECT_EQ(identity.windowClass, c.windowClass);
        EXPECT_EQ(identity.title, c.title);
        EXPECT_EQ(identity.iconWidth, 64) << "the suite's icon";
        EXPECT_EQ(identity.iconHeight, 64);
        Stop(pid);
    }
}

// Run in the program's process before it starts: some of the signals below end a process with
// a core dump by default, and the tests leave none behind.
void NoCoreDumps() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Every signal that asks the program to stop, sent by another program while a note has unsaved
// changes: the program ends by that signal, as its parent must see, the note is as it was and
// the text is kept beside it in NOTE.TXT.save.
TEST(DesktopWindow, EverySignalThatEndsTheProgramKeepsTheUnsavedText) {
    const Files files = {{"NOTE.TXT", "old\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    const std::vector<Input> inputs = {Text("new ")};
    const Expected typed = Headless(files, {"NOTE.TXT"}, inputs, start);
    constexpr int kStopSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                    SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR};
    for (const int sig : kStopSignals) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        WindowRun run(files, {"NOTE.TXT"}, {}, {}, NoCoreDumps);
        ASSERT_TRUE(run.ready());
        run.Send(inputs[0]);
        ASSERT_TRUE(run.Shows("the typed text", Fixed(typed)));
        run.Signal(sig);
        const std::optional<int> end = run.End();
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(HowItEnded(*end), "ended by signal " + std::to_string(sig)) << run.Log();
        EXPECT_EQ(run.folder().Read("NOTE.TXT"), "old\r\n");
        EXPECT_EQ(run.folder().Read("NOTE.TXT.save"), "new old\r\n");
    }
}

// A stderr whose reader has quit (`datebook NOTE.TXT 2>&1 | head -0`) loses the program's
// words and nothing else: a save that fails, as the note is read-only, says so in its window
// while its line on stderr goes nowhere, and the text is still there to keep when the program
// is ended.
TEST(DesktopWindow, AStderrThatHasGoneLosesOnlyTheWords) {
    const Files files = {{"NOTE.TXT", "old\r\n"}};
    const LocalTime start{2025, 3, 10, 9, 0, 0, 0};
    const auto readOnly = [](const ScratchDirectory& folder) {
        std::filesystem::permissions(folder / "NOTE.TXT", std::filesystem::perms::owner_read);
    };
    const std::vector<Input> inputs = {Text("new "), Key("F1", keys::F(1)), Look(500000)};
    const Expected failed = Headless(files, {"NOTE.TXT"}, inputs, start, "", readOnly);
    ASSERT_EQ(failed.looks.size(), 1u);
    WindowRun run(files, {"NOTE.TXT"}, {}, {}, [] {
        NoCoreDumps();
        signal(SIGPIPE, SIG_DFL); // as a shell starts it
        int fds[2];
        if (pipe(fds) == 0) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            close(fds[1]);
        }
    });
    ASSERT_TRUE(run.ready());
    readOnly(run.folder());
    run.Send(inputs[0]);
    run.Send(inputs[1]);
    EXPECT_TRUE(run.Shows("the window that says the save failed", Fixed(failed.looks[0])));
    run.Signal(SIGTERM);
    const std::optional<int> end = run.End();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(HowItEnded(*end), "ended by signal " + std::to_string(SIGTERM)) << run.Log();
    EXPECT_EQ(run.folder().Read("NOTE.TXT"), "old\r\n");
    EXPECT_EQ(run.folder().Read("NOTE.TXT.save"), "new old\r\n");
}

// With too few descriptors left for a window, the program says so; it does not say that no
// display server runs, as the test's own server does. The limit goes up from one that lets the
// program start at all until the window opens.
TEST(DesktopWindow, TooFewDescriptorsForAWindowAreSaidAsSuch) {
    Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok());
    X11Client client(xvfb.display());
    ASSERT_TRUE(client.ok());
    ScratchDirectory folder;
    std::filesystem::create_directories(folder / "config/quillbook");
    folder.Write("config/quillbook/quillbook.ini", Settings());
    const std::vector<std::string> env = {
        "DISPLAY=" + xvfb.display(), "XDG_CONFIG_HOME=" + folder / "config",
        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const std::string said = "datebook: Cannot open the display " + xvfb.display() +
                             ": Too many open files (this process may have ";
    bool saidSo = false;
    bool opened = false;
    for (rlim_t limit = 5; limit <= 64 && !opened; ++limit) {
        const std::string log = folder / ("limit-" + std::to_string(limit) + ".log");
        const pid_t pid =
            Start({QUILLBOOK_DATEBOOK_PROGRAM, "NOTE.TXT"}, env, folder.path(), log, [limit] {
                const rlimit descriptors{limit, limit};
                setrlimit(RLIMIT_NOFILE, &descriptors);
            });
        ASSERT_GT(pid, 0);
        const auto until = std::chrono::steady_clock::now() + kShowLimit;
        std::optional<int> end;
        while (!(end = WaitForEnd(pid, 50ms)) && std::chrono::steady_clock::now() < until) {
            if (client.FindWindow(kDatebookClass) != 0) {
                opened = true;
                break;
            }
        }
        if (!end) {
            Stop(pid);
            continue;
        }
        const std::string text = folder.Read("limit-" + std::to_string(limit) + ".log");
        EXPECT_EQ(text.find("name no running display server"), std::string::npos)
            << "at most " << limit << " descriptors:\n"
            << text;
        if (text.find(said + std::to_string(limit) + ")\n") != std::string::npos) {
            saidSo = true;
            EXPECT_EQ(HowItEnded(*end), "exited with status 1") << limit;
        }
    }
    EXPECT_TRUE(opened) << "no limit up to 64 descriptors let the window open";
    EXPECT_TRUE(saidSo) << "no limit gave the message";
}

} // namespace
} // namespace qb::window_test
