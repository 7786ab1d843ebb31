// A PC with no window for tests: a virtual clock that moves only when the program waits, and
// keyboard and mouse input scripted at virtual times. The same script gives the same screen,
// bit for bit, on every run.
//
// Clock rules: a poll that delivers nothing moves the clock on by kPollStepMicros, or to the
// next scripted event if that comes sooner (and delivers it); so does a read of the tick
// counter, so that a loop that only watches the clock comes to its end; a pause jumps the whole
// way, delivering the events that fall inside it. Once the script is used up and the program has
// waited kIdleLimit more without ending, Poll throws ScriptEnded, so that a test can never
// hang on a program that waits for input the script did not give.
#pragma once

#include "machine.h"

#include <cstdint>
#include <deque>
#include <string>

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
    static constexpr int64_t kChildIdleGraceMicros = int64_t{20} * 1000000;
    // Gap between two keys of Type(): about one tick, as a quick typist.
    static constexpr int64_t kKeyGapMicros = 55000;

    explicit HeadlessMachine(LocalTime start, MachineSettings settings = HeadlessSettings());

    void Poll() override;
    LocalTime Now() override;
    void Sleep(int64_t microseconds) override;
    void Bell() override { ++bells_; }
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
    // Move, press the left button, hold for `holdMicros`, release.
    HeadlessMachine& Click(int x, int y, int64_t holdMicros = 100000);
    // The window's close button, as the desktop machine takes it: a close request and Esc.
    HeadlessMachine& CloseWindow();

    int64_t nowMicros() const { return now_; }
    int64_t scriptCursor() const { return cursor_; }
    bool scriptDone() const { return events_.empty(); }
    int bells() const { return bells_; }
    // How long the machine waits after its last event before ending the script.
    int64_t idleLimitMicros = int64_t{30} * 1000000;

    // Keys that did not fit the 15-key buffer.
    int lostKeys() const { return lostKeys_; }

protected:
    void ClockRead() override { Step(false); }
    // A child program runs in real time: the virtual clock keeps pace with it. A child busy
    // with its own work is no idle wait: the script ends only kChildIdleGraceMicros after the
    // usual idle limit.
    void ChildPoll() override;
    void ChildWaited(int64_t realMicros) override;

private:
    struct Event {
        enum class Kind { Key, Shift, Move, Button, Close } kind;
        int64_t at = 0;
        BiosKey key{};
        int x = 0;
        int y = 0;
        int button = 0;
        bool down = false;
        uint8_t shift = 0;
    };

    void Add(Event e);
    // One poll's worth of time: delivers what is due, else moves the clock on a step; with
    // `mayEnd`, a script used up for longer than the idle limit ends the run (ScriptEnded).
    void Step(bool mayEnd);
    // Delivers every event due by now; true if any was.
    bool DeliverDue();

    LocalTime start_;
    int64_t now_ = 0;
    int64_t cursor_ = 0;
    int64_t lastEventAt_ = 0;
    std::deque<Event> events_;
    int bells_ = 0;
    int lostKeys_ = 0;
};

} // namespace qb
