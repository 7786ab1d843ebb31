// The PC that both programs run on: one interface over two machines. Program code talks only
// to these services (display memory, keyboard buffer, mouse driver, clock, files, printer);
// the desktop machine backs them with an SDL2 window and the host clock, the headless machine
// with a virtual clock and scripted input for tests.
//
// Ownership: the machine owns every device. Programs hold a reference for their whole run.
#pragma once

#include "bios_clock.h"
#include "bios_keyboard.h"
#include "dos_files.h"
#include "io_ports.h"
#include "machine_settings.h"
#include "mouse_driver.h"
#include "printer_port.h"
#include "program_end.h"
#include "vga.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb {

class Machine {
public:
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

    // Looks for input without waiting: host events move into the keyboard buffer and the
    // mouse driver. The desktop presents the picture (at most once per display refresh); the
    // headless machine advances its virtual clock by a small step or to the next scripted
    // event. Every service below that reads input calls it.
    virtual void Poll() = 0;

    // Brings the mouse driver and the shift state up to date, as the PC's interrupts keep them
    // live, for programs that read them in loops of their own. The desktop takes the pending
    // host events without waiting; the headless machine polls (so its clock moves on).
    virtual void UpdateInput() { Poll(); }

    // Key read without waiting: "" (no key), one character, or a zero byte plus the scan code.
    std::string ReadKey();
    // The key that a read would return, left in the buffer.
    std::optional<BiosKey> PeekKey();

    // Local date and time now.
    virtual LocalTime Now() = 0;
    // The BIOS tick counter: ticks since local midnight at 1,193,180/65,536 Hz. A read is a
    // service point (ClockRead), so a loop that only watches the clock still sees the devices
    // move and, on the headless machine, time pass.
    uint32_t TickCount();
    // "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock) of local time.
    std::string DateText();
    std::string TimeText();
    int32_t SecondsSinceMidnight();

    // Waits about `microseconds` without spinning; the desktop keeps presenting and taking
    // input meanwhile, the headless machine moves its clock on at once.
    virtual void Sleep(int64_t microseconds) = 0;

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

    // Runs another program of the suite on this console and waits until it ends: argv[0] is
    // looked for beside this program, in the build tree, then along PATH (FindProgram), and
    // started with argv as it is, never through a shell. The child gets the display memory as
    // this machine has it and this machine's keyboard, shift state and mouse; while it runs,
    // this machine shows the child's pictures and pointer, and afterwards display memory holds
    // what the child left. A request to close the window stops the child first (it puts its
    // devices back) and then reaches this program as usual.
    struct ChildRun {
        bool started = false;
        int status = 0;    // the child's exit status, or 128 + the signal that ended it
        std::string error; // why it did not start
    };
    // A child that cannot be started is also reported on stderr.
    ChildRun RunChild(const std::vector<std::string>& argv);

    // A clock that only moves forward, for device timing (the spooler's idle time).
    virtual int64_t MonotonicMicros() = 0;

    // The command tail after the program name, as DOS would hand it over (a leading blank).
    std::string commandTail;

    // Memory budgets for the editor's checks: bytes free for texts and for large buffers.
    int32_t freeStringSpace = 64000;
    int32_t freeFarMemory = 300000;

protected:
    // What a read of the tick counter does first: input is taken in and the devices move on.
    virtual void ClockRead() { UpdateInput(); }

    // RunChild's look at the input while its child runs.
    virtual void ChildPoll() { UpdateInput(); }
    // The real time that RunChild just spent waiting for its child; a machine with a clock of
    // its own moves it on by as much.
    virtual void ChildWaited(int64_t realMicros) { (void)realMicros; }

    // Set by a machine when its user asks to close the window.
    bool closeRequested_ = false;

    // Called by machines from Poll/Sleep so that devices with their own timing (the spooler's
    // idle submission, the COM ports and their interrupts) move on; ends the program
    // (ProgramExit, status 128 + the signal) when a signal has asked it to stop.
    void ServiceDevices();

    MachineSettings settings_;
    Vga vga_;
    BiosKeyboard keyboard_;
    MouseDriver mouse_;
    DosFiles files_;
    std::unique_ptr<PrinterPort> printer_;
    IoPorts io_;

private:
    ChildRun RunChildOnConsole(const std::vector<std::string>& argv);

    int printerRestore_ = 0;
    int16_t cursorRow_ = 1;
    int16_t cursorColumn_ = 1;
};

} // namespace qb
