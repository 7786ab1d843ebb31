// F7=Dial end to end: the note screen of a headless DATEBOOK starts the real CALLOUT program,
// built beside it, on its own console. The child draws over the note screen as the parent
// left it and the parent's window shows its pictures as they come, the note screen again as
// soon as the child ends, with no input to wake it; the parent's keys reach the child, and the
// key after its end the note; the copied text reaches the modem (a pty played by the test) as
// a number, whatever it holds; closing the window while the child runs ends the child first,
// hanging up and putting its port back; and without a dialer the note screen says so and goes
// on. What the window shows is what the presenter is handed: each frame brings only the parts
// that changed, as the desktop's presenter takes them.
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "note_dialogs.h"
#include "platform/com/pty_modem.h"
#include "platform/com/pty_pair.h"
#include "scratch_directory.h"
#include "video/screen_changes.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::MasterModem;
using testing::PtyPair;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};
constexpr int64_t kSecond = 1000000;

bool SamePicture(const Vga& a, const Vga& b) {
    for (int p = 0; p < 4; ++p) {
        if (a.plane(p) != b.plane(p)) {
            return false;
        }
    }
    return true;
}

// A window fed with the frames a machine presents: of each, only the parts that changed since
// the one before, as the desktop's presenter sends them.
class PresentedWindow {
public:
    void Take(const Vga& vga) {
        for (const ScreenRect& r : shown_.TakeChanges(vga)) {
            for (int y = r.y; y < r.y + r.height; ++y) {
                for (int x = r.x; x < r.x + r.width; ++x) {
                    picture_.SetPixel(x, y, vga.Pixel(x, y));
                }
            }
        }
    }
    const Vga& picture() const { return picture_; }

private:
    ShownPicture shown_;
    Vga picture_;
};

// The parent's machine, with the window its frames reach. It keeps the window as the last
// frame presented while a child ran left it, shows each frame to `watch`, and keeps the screen
// at the first pause that `when` picks.
class ParentMachine : public HeadlessMachine {
public:
    ParentMachine() : HeadlessMachine(kJan5th1993) {
        onFrame = [this](const Vga& vga) {
            window.Take(vga);
            if (!SamePicture(window.picture(), vga)) {
                ++framesMissingChanges;
            }
            if (childRunning()) {
                windowWhileChildRan = window.picture();
            }
            if (watch) {
                watch(window.picture(), childRunning());
            }
        };
    }
    PresentedWindow window;
    // Frames after which the window differed from display memory.
    int framesMissingChanges = 0;
    std::optional<Vga> windowWhileChildRan;
    std::function<void(const Vga& window, bool childRuns)> watch;
    std::function<bool()> when;
    std::optional<Vga> paused;
    // Rests while a child ran, and the service points from the first of them to the last.
    uint64_t childRests = 0;
    uint64_t childServicePoints() const { return lastChildPoint_ - firstChildPoint_.value_or(0); }

protected:
    void Rest(std::optional<int64_t> deadline) override {
        HeadlessMachine::Rest(deadline);
        if (childRunning()) {
            ++childRests;
            firstChildPoint_ = firstChildPoint_.value_or(waitCounters().servicePoints);
            lastChildPoint_ = waitCounters().servicePoints;
        }
        if (!paused && when && when()) {
            paused = vga();
        }
    }

private:
    std::optional<uint64_t> firstChildPoint_;
    uint64_t lastChildPoint_ = 0;
};

struct DialSession {
    DialSession() : db(pc, QUILLBOOK_TEST_DATA_DIR) { pc.idleLimitMicros = 3 * kSecond; }
    ParentMachine pc;
    Datebook db;
};

int DifferingPixels(const Vga& a, const Vga& b, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            count += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The line's echo off, as a terminal program may have left it: then the modem's late answer
// to the hang-up, coming after the dialer put the line's settings back, is not sent back to it.
void EchoOff(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    ASSERT_TRUE(fd >= 0 && tcgetattr(fd, &t) == 0);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    EXPECT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
}

bool EchoIsOff(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return ok && (t.c_lflag & ECHO) == 0;
}

bool Canonical(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return ok && (t.c_lflag & ICANON) != 0;
}

class DialE2eTest : public ::testing::Test {
protected:
    ScratchDirectory dir{true};
};

TEST_F(DialE2eTest, TheCopiedTextReachesTheModemAsANumberAndNothingElseRuns) {
    PtyPair pty;
    dir.Write("quillbook.ini", "com1 = " + pty.slavePath() + "\n");
    MasterModem modem(pty);
    DialSession s;
    s.db.editorState.CopyText = "123; touch PWNED; rm -rf ~";
    s.pc.At(100000).Key("D").Wait(300000).Key(keys::F(8));
    // The dialer's own pauses take about 7 s; then Space hangs up.
    s.pc.Wait(8 * kSecond).Key(" ");
    const Outcome outcome = RunToEnd(s.db, {});
    EXPECT_TRUE(outcome.scriptEnded) << "the note screen is open again";
    EXPECT_EQ(modem.heard(), "ATH\rATDT123; TOUCH PWNED; RM -RF ~;H1M1\rATH\r");
    EXPECT_EQ(dir.Listing(), "LASTNUM.DAT quillbook.ini") << "no PWNED, nothing else";
    EXPECT_EQ(dir.Read("LASTNUM.DAT"), "123; TOUCH PWNED; RM -RF ~\r\n");
    EXPECT_GT(s.pc.childRests, 0u) << "the parent rested while the dialer ran";
    EXPECT_TRUE(Canonical(pty.slavePath())) << "the line's settings were put back";

    // While the child ran, the window showed its picture over the note screen: the command bar
    // with F7=Dial pressed as the parent drew it, the dialer's bar pressed as it left it.
    EXPECT_EQ(s.pc.framesMissingChanges, 0) << "every frame brought every change";
    ASSERT_TRUE(s.pc.windowWhileChildRan.has_value());
    const Vga& shown = *s.pc.windowWhileChildRan;
    HeadlessMachine refPc(kJan5th1993);
    Toolkit ref(refPc, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(ref, 1);
    DrawWindow(refPc.vga(), 490, 6, 555, 27, 8, 13, 5, 5, -1);
    DrawText(ref, "F7=Dial", 495, 13, 1, 13, 8, 0, 1);
    DrawWindow(refPc.vga(), 90, 270, 520, 300, 8, 15, 7, 7, -1);
    DrawText(ref, "Press <SPACE-BAR> to Close Comm Port.", 145, 281, 1, 15, 9, 0, 1);
    EXPECT_EQ(DifferingPixels(shown, refPc.vga(), 491, 7, 554, 26), 0) << "F7=Dial pressed";
    EXPECT_EQ(DifferingPixels(shown, refPc.vga(), 90, 270, 520, 300), 0) << "the dialer's bar";
    // And afterwards the button is up again.
    DrawWindow(refPc.vga(), 490, 6, 555, 27, 13, 8, 5, 5, -1);
    DrawText(ref, "F7=Dial", 495, 13, 1, 13, 8, 0, 0);
    EXPECT_EQ(DifferingPixels(s.pc.vga(), refPc.vga(), 491, 7, 554, 26), 0) << "F7=Dial up";
    EXPECT_EQ(DifferingPixels(s.pc.window.picture(), refPc.vga(), 491, 7, 554, 26), 0)
        << "F7=Dial up in the window";
}

TEST_F(DialE2eTest, TheWindowShowsTheDialerAsItDrawsAndTheNoteAgainAsSoonAsItEnds) {
    DialSession s;
    s.pc.At(100000).Key("D").Wait(300000).Key(keys::F(7));
    // The dialer asks for a number; Esc there ends it. Nothing comes for two seconds after.
    s.pc.Wait(3 * kSecond);
    const int64_t escAt = s.pc.scriptCursor();
    s.pc.Key(keys::Esc).Wait(2 * kSecond);
    const int64_t xAt = s.pc.scriptCursor();
    s.pc.Type("x").Key(keys::F(1));

    // The number window's corner with its label, and F7=Dial up.
    HeadlessMachine refPc(kJan5th1993);
    Toolkit ref(refPc, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(ref, 1);
    DrawWindow(refPc.vga(), 80, 229, 540, 320, 12, 8, 4, 14, 0);
    DrawText(ref, "Number:", 95, 245, 1, 12, 9, 0, 0);
    DrawWindow(refPc.vga(), 490, 6, 555, 27, 13, 8, 5, 5, -1);
    DrawText(ref, "F7=Dial", 495, 13, 1, 13, 8, 0, 0);
    std::optional<int64_t> askedAt;  // the first frame with the number window
    std::optional<int64_t> noteAt;   // the first frame after it with the note screen again
    bool askedWhileChildRan = false; // and it came while the dialer ran
    s.pc.watch = [&](const Vga& window, bool childRuns) {
        const bool asking = DifferingPixels(window, refPc.vga(), 80, 229, 159, 260) == 0;
        const bool f7Up = DifferingPixels(window, refPc.vga(), 491, 7, 554, 26) == 0;
        if (asking && !askedAt) {
            askedAt = s.pc.nowMicros();
            askedWhileChildRan = childRuns;
        }
        if (askedAt && !asking && f7Up && !noteAt) {
            noteAt = s.pc.nowMicros();
        }
    };
    const Outcome outcome = RunToEnd(s.db, {});
    EXPECT_TRUE(outcome.scriptEnded) << "the note was saved and closed, the calendar waits";
    EXPECT_EQ(s.pc.framesMissingChanges, 0) << "every frame brought every change";
    ASSERT_TRUE(askedAt.has_value()) << "the number window never reached the window";
    EXPECT_TRUE(askedWhileChildRan);
    EXPECT_LT(*askedAt, escAt) << "shown before any further input";
    ASSERT_TRUE(noteAt.has_value()) << "the note screen never came back";
    EXPECT_GT(*noteAt, escAt);
    EXPECT_LT(*noteAt, xAt) << "back before any further input: the dialer's end woke the parent";
    EXPECT_EQ(dir.Read("JAN593.NOT"), "x\r\n") << "the key after the dialer's end reached the note";
    // Resting, not polling: while the dialer waited for its number the parent woke only for
    // what the dialer sent.
    EXPECT_GT(s.pc.childRests, 0u);
    EXPECT_LT(s.pc.childServicePoints(), 400u);
}

TEST_F(DialE2eTest, WithNothingCopiedTheDialerAsksAndTheParentsKeysReachIt) {
    dir.Write("quillbook.ini", "com1 = sim\n");
    DialSession s;
    s.pc.At(100000).Key("D").Wait(300000).Key(keys::F(7));
    // The dialer's window takes the number, pasted: thirty keys at once, twice what the
    // keyboard buffer holds, and none lost on the way. Its dial then runs its course.
    const std::string pasted = "424242424242424242424242424242";
    s.pc.Wait(1500000);
    for (const char c : pasted) {
        s.pc.Key(std::string(1, c));
    }
    s.pc.Key(keys::Enter);
    s.pc.Wait(8 * kSecond).Key(" ");
    const Outcome outcome = RunToEnd(s.db, {});
    EXPECT_TRUE(outcome.scriptEnded);
    EXPECT_EQ(s.db.editorState.CopyText, "?");
    EXPECT_EQ(dir.Read("LASTNUM.DAT"), pasted + std::string(50, ' ') + "\r\n");
}

TEST_F(DialE2eTest, ClosingTheWindowEndsTheChildFirstWithItsPortPutBack) {
    PtyPair pty;
    dir.Write("quillbook.ini", "com1 = " + pty.slavePath() + "\n");
    MasterModem modem(pty);
    DialSession s;
    EchoOff(pty.slavePath());
    s.db.editorState.CopyText = "555";
    s.pc.At(100000).Key("D").Wait(300000).Key(keys::F(8));
    // Closed while the dialer waits in its pause after dialling.
    s.pc.Wait(3 * kSecond).Close();
    const Outcome outcome = RunToEnd(s.db, {});
    // The close reached the note screen as Esc after the child had gone: the note (unchanged)
    // closed, and the calendar's main loop waits.
    EXPECT_TRUE(outcome.scriptEnded);
    EXPECT_EQ(modem.heard(), "ATH\rATDT555;H1M1\rATH\r") << "stopped, and hung up on the way";
    EXPECT_TRUE(Canonical(pty.slavePath())) << "the line's settings were put back";
    EXPECT_TRUE(EchoIsOff(pty.slavePath())) << "as they were";
    EXPECT_LT(s.pc.nowMicros(), 12 * kSecond) << "the dialer did not run its course";
}

TEST_F(DialE2eTest, WithoutADialerTheNoteScreenSaysSoAndGoesOn) {
    // A program of that name in a folder on PATH that is no program at all.
    ScratchDirectory bin;
    const std::string broken = bin.path() + "/quillbook-broken-dialer";
    testing::WriteBytes(broken, "this is not a program\n");
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string path = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    struct Case {
        const char* program;
        const char* shown;
    };
    const Case kCases[] = {
        {"quillbook-no-such-dialer", kDialerMissingText},
        {"quillbook-broken-dialer", kDialerFailedText},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove("JAN593.NOT");
        DialSession s;
        s.db.dialerProgram = c.program;
        s.db.editorState.CopyText = "555";
        s.pc.when = [&] { return true; };
        s.pc.At(100000).Key("D").Wait(300000);
        const int64_t f8At = s.pc.scriptCursor();
        s.pc.Key(keys::F(8)).Wait(4 * kSecond).Type("x").Key(keys::F(1));
        // Only pauses after F8 count.
        s.pc.when = [&] { return s.pc.nowMicros() > f8At; };
        const Outcome outcome = RunToEnd(s.db, {});
        EXPECT_TRUE(outcome.scriptEnded) << c.program;
        EXPECT_EQ(dir.Read("JAN593.NOT"), "x\r\n") << c.program;
        ASSERT_TRUE(s.pc.paused.has_value()) << c.program;
        HeadlessMachine refPc(kJan5th1993);
        Toolkit ref(refPc, QUILLBOOK_TEST_DATA_DIR);
        LoadFont(ref, 1);
        DrawWindow(refPc.vga(), 100, 80, 540, 160, 12, 8, 4, 14, 0);
        DrawText(ref, c.shown, 201, 113, 2, 12, 10, 0, 0);
        EXPECT_EQ(DifferingPixels(*s.pc.paused, refPc.vga(), 99, 79, 547, 167), 0) << c.program;
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
} // namespace qb
