// The services both machines share: the service points behind every read, the idle rule that
// decides when to rest and until when, the host key queue, the clock texts and console text.
#include "machine.h"

#include "bios/bios_clock.h"
#include "bios/bios_keys.h"
#include "com/com_devices.h"
#include "host/host_restore.h"
#include "video/system_fonts.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace qb {

namespace {

// A clock watch lapses when the program has not read that clock for this long: the time of
// day a little over a second (a screen reads it at least once between two of its changes),
// the tick counter a few ticks.
constexpr int64_t kSecondsWatchMicros = 1500000;
constexpr int64_t kTicksWatchMicros = 170000;

// Room kept for host keys the program has not taken yet: far more than any paste, and a
// bound on what a runaway key repeat can pile up.
constexpr size_t kMaxQueuedKeys = 1 << 20;

std::optional<int64_t> Earliest(std::optional<int64_t> a, std::optional<int64_t> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

} // namespace

Machine::Machine(MachineSettings settings)
    : settings_(std::move(settings)),
      printer_(std::make_unique<PrinterPort>(settings_.lpt1, files_)),
      io_([this] { return MonotonicMicros(); }) {
    for (int port = 1; port <= 4; ++port) {
        if (const auto device = ParseComDevice(settings_.com[static_cast<size_t>(port - 1)])) {
            if (auto plugged = MakeComDevice(*device)) {
                io_.AttachComPort(port, std::move(plugged));
            }
        }
    }
    // A print job still collecting when the program ends, however it ends, goes out.
    PrinterPort* printer = printer_.get();
    printerRestore_ = HostRestore::Add([printer] { printer->Finish(); });
}

Machine::~Machine() {
    HostRestore::RunAndRemove(printerRestore_);
}

void Machine::Poll() {
    ServicePoint(Watch::Input);
}

void Machine::ServicePoint(Watch watch) {
    if (watch == Watch::Seconds)
        secondsReadAt_ = MonotonicMicros();
    else if (watch == Watch::Ticks)
        ticksReadAt_ = MonotonicMicros();
    if (awaitingClockRead_ && (watch == Watch::Seconds || watch == Watch::Ticks)) {
        // The clock's new value is something found, as a key is.
        awaitingClockRead_ = false;
        activity_ = true;
    }
    readingInput_ = watch == Watch::Input;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{readingInput_};

    ++counters_.servicePoints;
    if (TakeHostInput())
        activity_ = true;
    NoteHeldButtons();
    FeedKeys();
    ServiceDevices();
    if (TakeActivity()) {
        idleRun_ = 0;
        activity_ = false;
        Present(false);
        return;
    }
    if (++idleRun_ < (awaitingClockRead_ ? kIdleRunUntilClockRead : kIdleRun)) {
        Present(false);
        return;
    }
    // Idle: show what the program drew, then wait for whatever it could see change next.
    idleRun_ = 0;
    Present(true);
    ++counters_.rests;
    Rest(WakeDeadline(MonotonicMicros()));
    io_.Rested();
    // Woken because the clock moved on: the program has not seen it yet, and will not be idle
    // again before it has (or a long run of reads shows that it no longer looks).
    awaitingClockRead_ = clockDeadline_ && MonotonicMicros() >= *clockDeadline_;
    if (TakeHostInput())
        activity_ = true;
    NoteHeldButtons();
    FeedKeys();
    ServiceDevices();
    // A frame held back during the rest (behind a pressed look) goes out now.
    Present(true);
}

bool Machine::TakeActivity() {
    bool changed = activity_;
    if (vga_.generation() != seenGeneration_) {
        // Drawing the same pixels again (a cursor bar erased and drawn back between two reads)
        // is no change. Only the lines drawn on since the last look are compared.
        for (int y = 0; y < Vga::kHeight; ++y) {
            if (vga_.lineGeneration(y) <= seenGeneration_)
                continue;
            const size_t start = static_cast<size_t>(y) * Vga::kBytesPerLine;
            for (int p = 0; p < 4; ++p) {
                uint8_t* seen = seenPlanes_[p].data() + start;
                const uint8_t* now = vga_.plane(p).data() + start;
                if (std::memcmp(seen, now, Vga::kBytesPerLine) != 0) {
                    std::memcpy(seen, now, Vga::kBytesPerLine);
                    changed = true;
                }
            }
        }
        seenGeneration_ = vga_.generation();
    }
    if (files_.lookups() != seenFileLookups_) {
        seenFileLookups_ = files_.lookups();
        changed = true;
    }
    if (printer_->bytesSent() != seenPrinterBytes_) {
        seenPrinterBytes_ = printer_->bytesSent();
        changed = true;
    }
    activity_ = changed;
    return changed;
}

std::optional<int64_t> Machine::WakeDeadline(int64_t now) {
    // A moment asked for holds for one rest; a program that still waits for it asks again.
    std::optional<int64_t> deadline;
    if (wakeBy_) {
        deadline = std::max(*wakeBy_, now);
        wakeBy_.reset();
    }
    const bool seconds = secondsReadAt_ && now - *secondsReadAt_ < kSecondsWatchMicros;
    // A button just pressed is looked at each tick for as long as a tick watch lasts: a
    // program that repeats an action while it is held (a scroll arrow) times the repeat by
    // the tick clock, which it may read first only a few reads after the press.
    const bool ticks = (ticksReadAt_ && now - *ticksReadAt_ < kTicksWatchMicros) ||
                       (pressedAt_ && now - *pressedAt_ < kTicksWatchMicros);
    clockDeadline_.reset();
    if (seconds || ticks) {
        const LocalTime t = ClockNow();
        // Hidden, the time of day is seen by nobody: only the date's change wakes.
        if (seconds && windowHidden_)
            clockDeadline_ = now + (60 - t.second) * int64_t{1000000} - t.microsecond;
        else if (seconds)
            clockDeadline_ = now + (1000000 - t.microsecond);
        if (ticks)
            clockDeadline_ = Earliest(
                clockDeadline_, now + MicrosToNextTick(t.hour, t.minute, t.second, t.microsecond));
    }
    deadline = Earliest(deadline, clockDeadline_);
    deadline = Earliest(deadline, printer_->DueMicros());
    deadline = Earliest(deadline, io_.NextDeviceEventMicros());
    return Earliest(deadline, DeviceDeadline());
}

void Machine::SetWindowHidden(bool hidden) {
    if (hidden == windowHidden_)
        return;
    windowHidden_ = hidden;
    // Shown again: the program looks at the clock at once, as after a key.
    if (!hidden)
        activity_ = true;
}

void Machine::NoteHeldButtons() {
    if (!mouse_.held())
        pressedAt_.reset();
    else if (!pressedAt_)
        pressedAt_ = MonotonicMicros();
}

void Machine::QueueHostKey(BiosKey key) {
    if (hostKeys_.size() < kMaxQueuedKeys)
        hostKeys_.push_back(key);
}

void Machine::FeedKeys() {
    while (!hostKeys_.empty() && keyboard_.Push(hostKeys_.front())) {
        hostKeys_.pop_front();
        activity_ = true;
    }
}

std::string Machine::ReadKey() {
    const std::optional<BiosKey> key = ReadBiosKey();
    return key ? KeyText(*key) : std::string();
}

std::optional<BiosKey> Machine::ReadBiosKey() {
    Poll();
    const std::optional<BiosKey> key = keyboard_.Pop();
    if (key) {
        activity_ = true;
        FeedKeys();
    }
    return key;
}

std::optional<BiosKey> Machine::PeekKey() {
    Poll();
    return keyboard_.Peek();
}

void Machine::FlushKeys() {
    keyboard_.Flush();
    hostKeys_.clear();
    activity_ = true;
}

void Machine::StuffKeys(const std::string& keys) {
    if (keys.empty())
        return;
    keyboard_.Stuff(keys);
    hostKeys_.clear();
    activity_ = true;
}

LocalTime Machine::Now() {
    ServicePoint(Watch::Seconds);
    return ClockNow();
}

uint32_t Machine::TickCount() {
    ServicePoint(Watch::Ticks);
    const LocalTime t = ClockNow();
    return TicksAtTimeOfDay(t.hour, t.minute, t.second, t.microsecond);
}

std::string Machine::DateText() {
    return FormatDateText(Now());
}

std::string Machine::TimeText() {
    return FormatTimeText(Now());
}

int32_t Machine::SecondsSinceMidnight() {
    const LocalTime t = Now();
    return (t.hour * 60 + t.minute) * 60 + t.second;
}

double Machine::Timer() {
    ServicePoint(Watch::Ticks);
    const LocalTime t = ClockNow();
    constexpr double kSecondsPerTick = 86400.0 / kTicksPerDay;
    return TicksAtTimeOfDay(t.hour, t.minute, t.second, t.microsecond) * kSecondsPerTick;
}

uint8_t Machine::PrinterStatus() {
    ServicePoint(Watch::Device);
    return printer_->Status();
}

void Machine::Sleep(int64_t microseconds) {
    const int64_t deadline = MonotonicMicros() + std::max<int64_t>(microseconds, 0);
    sleeping_ = true;
    struct Awake {
        bool& flag;
        ~Awake() { flag = false; }
    } awake{sleeping_};
    for (;;) {
        ++counters_.servicePoints;
        if (TakeHostInput())
            activity_ = true;
        FeedKeys();
        ServiceDevices();
        Present(true);
        if (MonotonicMicros() >= deadline)
            break;
        ++counters_.rests;
        Rest(Earliest(deadline, WakeDeadline(MonotonicMicros())));
        io_.Rested();
    }
    // The pause was the program's rest: what it reads next starts a new run.
    idleRun_ = 0;
}

void Machine::WakeBy(int64_t monotonicMicros) {
    wakeBy_ = Earliest(wakeBy_, monotonicMicros);
}

void Machine::ShowFrame() {
    PresentHeld();
}

void Machine::LocateCursor(int16_t row, int16_t column) {
    cursorRow_ = std::clamp<int16_t>(row, 1, 30);
    cursorColumn_ = std::clamp<int16_t>(column, 1, 80);
}

void Machine::CellTextOut(const std::string& text, uint8_t foreground) {
    for (const char ch : text) {
        const uint8_t* glyph = kSystemFont8x16.data() + static_cast<uint8_t>(ch) * 16;
        const int x0 = 8 * (cursorColumn_ - 1);
        const int y0 = 16 * (cursorRow_ - 1);
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < 8; ++k) {
                vga_.SetPixel(x0 + k, y0 + r, ((glyph[r] >> (7 - k)) & 1) ? foreground & 0x0F : 0);
            }
        }
        if (++cursorColumn_ > 80) {
            cursorColumn_ = 1;
            cursorRow_ = std::min<int16_t>(static_cast<int16_t>(cursorRow_ + 1), 30);
        }
    }
}

void Machine::Warn(const std::string& text) {
    std::cerr << text << "\n";
}

void Machine::RequestClose() {
    if (questionShown) {
        return;
    }
    BiosKeyboard waiting = keyboard_;
    while (const std::optional<BiosKey> key = waiting.Pop()) {
        if (key->character == control::Esc) {
            return;
        }
    }
    for (const BiosKey& key : hostKeys_) {
        if (key.character == control::Esc) {
            return;
        }
    }
    QueueHostKey(BiosKey{control::Esc, scan::Esc});
}

void Machine::ServiceDevices() {
    printer_->Service(MonotonicMicros());
    io_.Service();
    // A signal asked the program to stop: end it here, in ordinary code, so that it unwinds
    // and every device is put back by its owner. Once: what the owners do on the way out (a
    // modem hung up, a port closed) reads the clock and the devices as usual.
    if (const int sig = HostRestore::StopSignal(); sig != 0 && !stopTaken_) {
        stopTaken_ = true;
        throw ProgramExit{128 + sig};
    }
}

} // namespace qb
