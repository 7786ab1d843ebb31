#include "machine.h"

#include "bios_clock.h"
#include "com_devices.h"
#include "host_restore.h"
#include "system_fonts.h"

#include <algorithm>

namespace qb {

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

std::string Machine::ReadKey() {
    Poll();
    if (auto key = keyboard_.Pop()) {
        return KeyText(*key);
    }
    return {};
}

std::optional<BiosKey> Machine::PeekKey() {
    Poll();
    return keyboard_.Peek();
}

uint32_t Machine::TickCount() {
    ClockRead();
    const LocalTime t = Now();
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

void Machine::ServiceDevices() {
    printer_->Service(MonotonicMicros());
    io_.Service();
    // A signal asked the program to stop: end it here, in ordinary code, so that it unwinds
    // and every device is put back by its owner.
    if (const int sig = HostRestore::StopSignal(); sig != 0) {
        throw ProgramExit{128 + sig};
    }
}

} // namespace qb
