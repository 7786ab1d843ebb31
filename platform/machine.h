// The PC that both programs run on: one interface over two machines. Program code talks only
// to these services (display memory, keyboard buffer, mouse driver, clock, files, printer);
// the desktop machine backs them with an SDL2 window and the host clock, the headless machine
// with a virtual clock and scripted input for tests.
//
// Ownership: the machine owns every device. Programs hold a reference for their whole run.
#pragma once

#include "bios/bios_clock.h"
#include "bios/bios_keyboard.h"
#include "bios/mouse_driver.h"
#include "com/io_ports.h"
#include "dos/dos_files.h"
#include "host/program_end.h"
#include "machine_settings.h"
#include "printer/printer_port.h"
#include "video/vga.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb {

// How a machine has spent its time waiting: for benchmarks and tests.
struct WaitCounters {
    uint64_t servicePoints = 0; // reads of time, keys, mouse and devices
    uint64_t rests = 0;         // times the machine blocked until input or a deadline
    uint64_t frames = 0;        // pictures presented
};

// Waiting. Programs poll: they read the time, the keys, the mouse or a device in loops of
// their own and never say that they wait. Every such read is a service point, where the
// machine takes the host's input, services its devices (the printer's idle flush), answers a
// signal that asked the program to stop, and presents the picture when it changed. A run of
// kIdleRun service points that found nothing (no input, no key taken, no change of the
// picture, no file or printer work) means the program is idle: the machine then rests,
// blocked on host input until the earliest moment at which anything the program read could
// change: the next second while it watches the time of day, the next tick while it watches
// the tick counter or has just seen a mouse button go down, a moment it asked for with
// WakeBy, a device's deadline. A program that reads only keys and the mouse rests until the
// next host event; while it waits for a child program (RunChild), the child's messages and its
// end wake it as host input does. Woken by the clock, the machine rests again only once the
// program has read the clock (or after kIdleRunUntilClockRead idle reads), so that each change
// of the clock reaches the read that waits for it. While the window is hidden (unmapped or
// minimised) nobody sees the time of day change: a rest then waits for the next minute instead
// of the next second (the date may change), while every other deadline holds as before; shown
// again, the window's event wakes the program, which shows the time as it is now.
//
// Keys. Host key events wait in the machine's queue and move into the 15-key BIOS buffer as
// it frees, in order, so that no typed or pasted key is lost; FlushKeys and StuffKeys empty
// both.
class Machine {
public:
    // Service points in a row that found nothing, after which the machine rests.
    static constexpr int kIdleRun = 4;
    // The same after a rest that the clock ended, until the program reads the clock: its
    // loop may do other reads first (keys, mouse) before it looks at the time again.
    static constexpr int kIdleRunUntilClockRead = 32;

    explicit Machine(MachineSettings settings);
    virtual ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Vga& vga() { return vga_; }
    BiosKeyboard& keyboard() { return keyboard_; }
    MouseDriver& mouse() { return mouse_; }
    PrinterPort& printer() { return *printer_; }
    DosFiles& files() { return files_; }
    // The I/O ports (the 8259 and the COM ports' UARTs), the interrupt vectors, the processor's
    // interrupt flag and the BIOS's COM base words. Port reads and writes are service points.
    IoPorts& io() { return io_; }
    const MachineSettings& settings() const { return settings_; }
    // The 0xRRGGBB the window shows each palette index in, as the settings chose.
    const std::array<uint32_t, 16>& palette() const { return PaletteColours(settings_.palette); }

    // The service point of an input read: keys, the mouse driver's state, the shift state.
    // Virtual so that tests can watch the screen whenever the program looks for input.
    virtual void Poll();

    // Key read without waiting: "" (no key), one character, or a zero byte plus the scan code.
    std::string ReadKey();
    // The same read with both codes of the key: a character key's scan code tells a keypad
    // digit from the main block's.
    std::optional<BiosKey> ReadBiosKey();
    // The key that a read would return, left in the buffer.
    std::optional<BiosKey> PeekKey();
    // INT 16h's buffer tricks on the machine: both also empty the queue of host keys that
    // have not reached the buffer yet.
    void FlushKeys();
    void StuffKeys(const std::string& keys);

    // Local date and time now.
    LocalTime Now();
    // The BIOS tick counter: ticks since local midnight at 1,193,180/65,536 Hz.
    uint32_t TickCount();
    // "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock) of local time.
    std::string DateText();
    std::string TimeText();
    int32_t SecondsSinceMidnight();
    // Seconds since midnight with their fraction, for timers that count parts of a second (the
    // editor's mouse repeat): the tick counter in seconds, as the BIOS keeps the time, so it
    // moves in steps of a tick. A program that watches it rests until the next tick.
    double Timer();

    // The BIOS printer status of LPT1, read as a device register.
    uint8_t PrinterStatus();

    // Waits about `microseconds`, taking input, servicing devices and presenting meanwhile.
    void Sleep(int64_t microseconds);

    // The program will look again at this moment of MonotonicMicros (a held button's next
    // repeat): the next rest ends by then. It holds for that one rest; a program that still
    // waits for the moment asks again.
    void WakeBy(int64_t monotonicMicros);

    // Presents the picture as it is now in a frame of its own, so that a look drawn for a
    // moment (a button shown pressed) is seen: the frame stays on the screen for at least
    // one display refresh, and the call waits at most that long for a frame shown before.
    void ShowFrame();

    // The console's own text output: a string from the text cursor (row 1-30, column 1-80) in
    // the system 8x16 set, in the foreground colour on background 0. The cursor advances a
    // cell per character and moves to the next row after column 80 (after the last row it
    // stays on row 30). Display registers are left as the program set them.
    void LocateCursor(int16_t row, int16_t column);
    void CellTextOut(const std::string& text, uint8_t foreground);
    int16_t cursorRow() const { return cursorRow_; }
    int16_t cursorColumn() const { return cursorColumn_; }

    // Console bell.
    virtual void Bell() = 0;

    // A message for the user that does not stop the program: a font kept after a failed
    // reload, why a save failed, where unsaved text was kept. The desktop writes it to the
    // host's standard error; the headless machine keeps it for tests.
    virtual void Warn(const std::string& text);

    // A request to close the window (its close button). It arrives as one Esc key, so that the
    // program asks its own question before anything unsaved is lost. While that Esc is still
    // unread, or while a question is on screen (questionShown), further requests are dropped:
    // a second click must not answer the question the first one raised.
    void RequestClose();
    // Set by a screen for as long as it shows a question that Esc would answer.
    bool questionShown = false;

    // Runs another program of the suite on this console and waits until it ends: argv[0] is
    // looked for beside this program, in the build tree, then along PATH (FindProgram), and
    // started with argv as it is, never through a shell. The child gets the display memory as
    // this machine has it and this machine's keyboard, shift state and mouse; while it runs,
    // this machine shows the child's pictures and pointer, and afterwards display memory holds
    // what the child left. The wait is a run of input reads: the machine rests between the
    // host's input and the child's pictures, and returns as soon as the child ends. A request
    // to close the window stops the child first (it puts its devices back) and then reaches
    // this program as usual.
    struct ChildRun {
        bool started = false;
        bool found = false; // the program was there (it may still have failed to start)
        int status = 0;     // the child's exit status, or 128 + the signal that ended it
        std::string error;  // why it did not start
    };
    // A child that cannot be started is also reported on stderr.
    ChildRun RunChild(const std::vector<std::string>& argv);

    // A clock that only moves forward, for device timing (the spooler's idle time); reading
    // it is no service point.
    virtual int64_t MonotonicMicros() = 0;

    const WaitCounters& waitCounters() const { return counters_; }
    // Host keys waiting for room in the BIOS buffer.
    size_t queuedKeys() const { return hostKeys_.size(); }

    // The desktop's clipboard, as UTF-8 text ("" when it holds no text), and putting text on
    // it. The desktop machine uses the host's clipboard; the headless machine keeps one of its
    // own, which a test fills or reads.
    virtual std::string ClipboardText() { return clipboard_; }
    virtual void SetClipboardText(const std::string& utf8) { clipboard_ = utf8; }

    // The command tail after the program name, as DOS would hand it over (a leading blank).
    std::string commandTail;

    // Memory budgets for the editor's checks: bytes free for texts and for large buffers.
    int32_t freeStringSpace = 64000;
    int32_t freeFarMemory = 300000;

protected:
    // Local date and time on the machine's clock.
    virtual LocalTime ClockNow() = 0;
    // Takes the host's pending input without waiting: keys into QueueHostKey, the mouse into
    // the driver, the shift state. Returns whether anything arrived.
    virtual bool TakeHostInput() = 0;
    // Blocks until host input arrives or the deadline (MonotonicMicros) passes; no deadline
    // waits for input alone. Input is left for the next TakeHostInput.
    virtual void Rest(std::optional<int64_t> deadline) = 0;
    // Presents the picture if it changed. `idle`: the program is about to rest, so the frame
    // is wanted now; otherwise a machine may hold it back to its display's pace.
    virtual void Present(bool idle) = 0;
    // Presents the picture now for ShowFrame.
    virtual void PresentHeld() = 0;
    // Deadlines of the machine's own devices (MonotonicMicros), merged into every rest.
    virtual std::optional<int64_t> DeviceDeadline() { return std::nullopt; }
    // Set by a machine as its window is hidden or shown again; showing it is input.
    void SetWindowHidden(bool hidden);
    bool windowHidden() const { return windowHidden_; }
    // The next change of a clock the program watches, as the rest about to begin waits for it.
    std::optional<int64_t> clockDeadline() const { return clockDeadline_; }

    // A host key, in order behind those already waiting.
    void QueueHostKey(BiosKey key);
    // True while Sleep waits: the program asked for the wait, it does not wait for input.
    bool sleeping() const { return sleeping_; }
    // True during the service point of an input read (not of a clock or device read).
    bool readingInput() const { return readingInput_; }
    // True while RunChild waits for its child. The child runs in real time, on the host's clock.
    bool childRunning() const { return childRunning_; }
    // Meanwhile, descriptors that turn readable when the child sends a message, when its link
    // closes and when it ends: a rest ends as soon as one of them is readable, as it does for
    // host input. Empty while no child runs.
    const std::vector<int>& childWakeFds() const { return childWakeFds_; }

    // Set by a machine when its user asks to close the window.
    bool closeRequested_ = false;

    // Printer idle flush; ends the program (ProgramExit, status 128 + the signal) when a
    // signal has asked it to stop, at the first service point after the signal.
    void ServiceDevices();

    MachineSettings settings_;
    Vga vga_;
    BiosKeyboard keyboard_;
    MouseDriver mouse_;
    DosFiles files_;
    std::unique_ptr<PrinterPort> printer_;
    WaitCounters counters_;

    IoPorts io_;

private:
    ChildRun RunChildOnConsole(const std::vector<std::string>& argv);
    std::string clipboard_;
    enum class Watch { Input, Seconds, Ticks, Device };
    // The service point of every read: marks the clock a read watches, takes input, services
    // the devices, presents, and rests when the program has been idle for kIdleRun of them.
    void ServicePoint(Watch watch);
    // Moves queued host keys into the BIOS buffer while it has room.
    void FeedKeys();
    // Keeps pressedAt_ up to date with the host's buttons.
    void NoteHeldButtons();
    // Whether anything happened since the last service point (and forgets it).
    bool TakeActivity();
    // The earliest moment at which something the program watches could change.
    std::optional<int64_t> WakeDeadline(int64_t now);

    std::deque<BiosKey> hostKeys_;
    int idleRun_ = 0;
    bool activity_ = false;
    bool sleeping_ = false;
    bool readingInput_ = false;
    // The picture at the last service point, to tell a redraw of the same pixels from a change.
    std::array<Vga::Plane, 4> seenPlanes_{};
    uint64_t seenGeneration_ = 0;
    uint64_t seenFileLookups_ = 0;
    uint64_t seenPrinterBytes_ = 0;
    // When the program last read each clock; a watch lapses once the program has not read its
    // clock for a while, so that a screen that stops showing the time stops waking for it.
    std::optional<int64_t> secondsReadAt_;
    std::optional<int64_t> ticksReadAt_;
    // The next change of a clock the program watches, as the last rest was set to wait for.
    std::optional<int64_t> clockDeadline_;
    // The last rest ended at clockDeadline_ and the program has not read a clock since.
    bool awaitingClockRead_ = false;
    bool windowHidden_ = false;
    // The stop a signal asked for has been thrown.
    bool stopTaken_ = false;
    // When the buttons held now went down (the first service point that saw them).
    std::optional<int64_t> pressedAt_;
    std::optional<int64_t> wakeBy_;
    int printerRestore_ = 0;
    bool childRunning_ = false;
    std::vector<int> childWakeFds_;
    int16_t cursorRow_ = 1;
    int16_t cursorColumn_ = 1;
};

} // namespace qb
