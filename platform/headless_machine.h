// A PC with no window for tests: a virtual clock that moves only when the program waits, and
// keyboard and mouse input scripted at virtual times. The same script gives the same screen,
// bit for bit, on every run.
//
// Clock rules: a service point that delivers nothing moves the clock on by kPollStepMicros, or
// to the next scripted event if that comes sooner (and delivers it), so that a loop that only
// reads the clock sees it move; a rest jumps to its deadline or to the next scripted event,
// whichever comes first. Once the script is used up and the program has waited
// idleLimitMicros more without ending, its next look for input throws ScriptEnded, so that a
// test can never hang on a program that waits for input the script did not give.
//
// A child program (RunChild) runs in real time, and while it does the virtual clock keeps pace
// with the host's; the machine then rests as the desktop does, blocked in real time until the
// child sends a message or ends, or the moment of the next scripted event or deadline comes.
// A child busy with its own work is no idle wait: the script ends only kChildIdleGraceMicros
// after the usual idle limit.
//
// Frames are presented as on a display of kRefreshMicros: when the program rests, at most
// once a refresh while it is busy, and a frame shown by ShowFrame stays a whole refresh.
// onFrame sees each presented picture.
#pragma once

#include "machine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// Thrown by the headless machine when its script has run out (see above).
struct ScriptEnded {
    int64_t atMicros = 0;
};

// Settings of a test machine: a mouse, LPT1 into LPT1.TXT of the current directory.
MachineSettings HeadlessSettings();

class HeadlessMachine : public Machine {
public:
    static constexpr int64_t kPollStepMicros = 1000;
    static constexpr int64_t kRefreshMicros = 16667;
    static constexpr int64_t kChildIdleGraceMicros = int64_t{20} * 1000000;
    // Gap between two keys of Type(): about one tick, as a quick typist.
    static constexpr int64_t kKeyGapMicros = 55000;

    explicit HeadlessMachine(LocalTime start, MachineSettings settings = HeadlessSettings());

    void Bell() override { ++bells_; }
    // Keeps the message instead of printing it.
    void Warn(const std::string& text) override { warnings_.push_back(text); }
    const std::vector<std::string>& warnings() const { return warnings_; }
    int64_t MonotonicMicros() override { return now_; }

    // Script building. Events are placed at the script cursor, which starts at 0 and only
    // moves forward. Times are virtual microseconds since the machine's start.
    HeadlessMachine& At(int64_t micros);
    HeadlessMachine& Wait(int64_t micros);
    // One key: a key text of one character, or a zero byte and a scan code.
    HeadlessMachine& Key(const std::string& keyText);
    HeadlessMachine& Key(BiosKey key);
    // Every key of a key text, kKeyGapMicros apart.
    HeadlessMachine& Type(const std::string& keyText);
    HeadlessMachine& Shift(uint8_t shiftState);
    HeadlessMachine& MouseMove(int x, int y);
    HeadlessMachine& MouseButton(int button, bool down);
    // The wheel rolled by `notches` (positive: towards the user).
    HeadlessMachine& MouseWheel(int notches);
    // Move, press the left button, hold for `holdMicros`, release.
    HeadlessMachine& Click(int x, int y, int64_t holdMicros = 100000);
    // Press the left button where the pointer is, hold, release: a second click on the same
    // spot, with no motion that would tell the driver where the pointer is.
    HeadlessMachine& ClickHere(int64_t holdMicros = 100000);
    // The window's close button (RequestClose).
    HeadlessMachine& Close();
    // The window unmapped or minimised, and shown again, as a display server tells it.
    HeadlessMachine& Hide();
    HeadlessMachine& Show();
    // Something that happens on the host at that moment, outside the program: another program
    // changes a file, a signal arrives (raise), a device fails (a throw, which reaches the
    // program from the poll or pause it is in).
    HeadlessMachine& Do(std::function<void()> action);

    int64_t nowMicros() const { return now_; }
    int64_t scriptCursor() const { return cursor_; }
    bool scriptDone() const { return events_.empty(); }
    int bells() const { return bells_; }
    // How long the machine waits after its last event before ending the script; with
    // kNoIdleLimit it never ends it, and a rest with nothing to wait for returns at once (for
    // tests that call the program's routines one at a time).
    static constexpr int64_t kNoIdleLimit = std::numeric_limits<int64_t>::max();
    int64_t idleLimitMicros = int64_t{30} * 1000000;

    // Called with the screen each time a frame is presented.
    std::function<void(const Vga&)> onFrame;

protected:
    LocalTime ClockNow() override;
    bool TakeHostInput() override;
    void Rest(std::optional<int64_t> deadline) override;
    void Present(bool idle) override;
    void PresentHeld() override;

private:
    struct Event {
        enum class Kind { Key, Shift, Move, Button, Close, Action, Wheel, Hide } kind;
        int64_t at = 0;
        BiosKey key{};
        int x = 0;
        int y = 0;
        int button = 0;
        bool down = false; // a button pressed, the window hidden
        uint8_t shift = 0;
        std::function<void()> action = nullptr;
    };

    void Add(Event e);
    // When the script ends: idleLimitMicros after its last event (and the grace while a child
    // runs), unless there is no limit.
    std::optional<int64_t> ScriptEnd() const;
    // While a child runs: moves the clock on by the real time that passed since the child's
    // wait began; forgets that moment once no child runs.
    void KeepPaceWithChild();
    // Delivers every event due by now; true if any was.
    bool DeliverDue();
    // Whether the screen or the pointer differs from the frame presented last.
    bool FramePending() const;
    void PresentFrame();

    LocalTime start_;
    int64_t now_ = 0;
    int64_t cursor_ = 0;
    int64_t lastEventAt_ = 0;
    std::deque<Event> events_;
    int bells_ = 0;
    std::vector<std::string> warnings_;
    uint64_t presentedGeneration_ = ~uint64_t{0};
    int presentedMouse_ = -1;
    std::optional<int64_t> lastFrameAt_;
    int64_t holdUntil_ = 0;
    // Where the virtual and the host's clock stood when the child's wait began.
    struct ChildClock {
        int64_t realMicros = 0;
        int64_t virtualMicros = 0;
    };
    std::optional<ChildClock> childClock_;
};

} // namespace qb
