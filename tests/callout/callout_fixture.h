// Helpers of the dialer's tests: a whole CALLOUT run on the headless machine in a scratch
// directory, with the COM ports plugged as the test says, the screen caught while the program
// pauses, and the simulated modem's record of what it was sent.
#pragma once

#include "callout.h"
#include "callout_program.h"
#include "com/sim_modem.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "scratch_directory.h"
#include "video/vga.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qb::testing {

inline constexpr LocalTime kCalloutStart{1993, 1, 5, 10, 0, 0, 0};

inline MachineSettings CalloutSettings(const std::string& com1, const std::string& dialLog = {}) {
    MachineSettings s = HeadlessSettings();
    s.com[0] = com1;
    s.dialLog = dialLog;
    return s;
}

// A headless machine that can keep a copy of the screen the first time a condition holds when
// the program waits (the machine rests), and show every such wait to `onRest`.
class WatchedMachine : public HeadlessMachine {
public:
    using HeadlessMachine::HeadlessMachine;
    void Rest(std::optional<int64_t> deadline) override {
        HeadlessMachine::Rest(deadline);
        if (!snapshot && when && when()) {
            snapshot = vga();
        }
        if (onRest) {
            onRest(vga());
        }
    }
    std::function<bool()> when;
    std::optional<Vga> snapshot;
    std::function<void(const Vga&)> onRest;
};

struct CalloutOutcome {
    std::optional<int> status; // RunCallout's return or ProgramExit's status
    bool returned = false;
    bool scriptEnded = false;
};

// One run of CALLOUT in a fresh current directory.
struct CalloutRun {
    explicit CalloutRun(const std::string& com1 = "sim", const std::string& dialLog = {})
        : cwd(dir.path()), pc(kCalloutStart, CalloutSettings(com1, dialLog)),
          co(pc, QUILLBOOK_TEST_DATA_DIR, warnings) {
        pc.idleLimitMicros = 2000000;
    }

    CalloutOutcome Run(const std::vector<std::string>& args) {
        CalloutOutcome outcome;
        try {
            outcome.status = RunCallout(co, args);
            outcome.returned = true;
        } catch (const ProgramExit& exit) {
            outcome.status = exit.status;
        } catch (const ScriptEnded&) {
            outcome.scriptEnded = true;
        }
        return outcome;
    }

    // The simulated modem on COM1, once the program has touched the port.
    const SimModem* Modem() {
        const Uart* uart = pc.io().comPort(1);
        return uart == nullptr ? nullptr : dynamic_cast<const SimModem*>(uart->device());
    }
    std::vector<std::string> Commands() {
        const SimModem* modem = Modem();
        return modem == nullptr ? std::vector<std::string>{} : modem->commands();
    }

    void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir / name, bytes); }
    std::string Read(const std::string& name) { return ReadBytes(dir / name); }

    ScratchDirectory dir;
    CurrentDirectoryGuard cwd;
    std::ostringstream warnings;
    WatchedMachine pc;
    Callout co;
};

// A screen with the suite font loaded, for drawing what the program should show.
struct ReferenceScreen {
    ReferenceScreen() : pc(kCalloutStart), tk(pc, QUILLBOOK_TEST_DATA_DIR) {
        LoadFont(tk, 1);
        tk.style4Captions = false;
    }
    HeadlessMachine pc;
    Toolkit tk;
};

// The pixels of (x1, y1)-(x2, y2) that differ between two screens.
inline int DifferingPixels(const Vga& a, const Vga& b, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            count += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

} // namespace qb::testing
