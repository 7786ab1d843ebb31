#include "machine.h"

#include "bios_clock.h"
#include "host_restore.h"

namespace qb {

Machine::Machine(MachineSettings settings)
    : settings_(std::move(settings)),
      printer_(std::make_unique<PrinterPort>(settings_.lpt1, files_)) {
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

void Machine::ServiceDevices() {
    printer_->Service(MonotonicMicros());
    // A signal asked the program to stop: end it here, in ordinary code, so that it unwinds
    // and every device is put back by its owner.
    if (const int sig = HostRestore::StopSignal(); sig != 0) {
        throw ProgramExit{128 + sig};
    }
}

} // namespace qb
