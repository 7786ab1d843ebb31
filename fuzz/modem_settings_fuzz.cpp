// VMODEM.DAT: its five items as the dialer reads them, then a whole call with them on a
// machine whose COM1 is the simulated modem (a number without macros, Space pressed to hang
// up): the port either opens at the speed the file gives and is closed and put back at the
// end, or cannot be opened and nothing reaches the modem.
#include "callout.h"
#include "com/pic.h"
#include "com/sim_modem.h"
#include "dial.h"
#include "dial_files.h"
#include "dos/text_file.h"
#include "fuzz_support.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "serial_port.h"
#include "windows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr qb::LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};
// Far more than the slowest call takes: the modem test's two waits, sends that time out at
// the slowest speed and the pauses.
constexpr int64_t kIdleLimitMicros = int64_t{600} * 1000000;

// The vectors of IRQ 3 and IRQ 4.
constexpr uint8_t kVectorIrq3 = 0x0B;
constexpr uint8_t kVectorIrq4 = 0x0C;

bool OnlyBlanksAndLineEnds(std::string_view bytes) {
    return bytes.find_first_not_of(" \r\n") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    fuzz::Require(fuzz::EnterScratchFolder(), "the scratch folder is the current directory");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteScratchFile(kModemFile, bytes);

    MachineSettings machineSettings = HeadlessSettings();
    machineSettings.com[0] = "sim";
    HeadlessMachine pc(kStart, machineSettings);
    pc.idleLimitMicros = kIdleLimitMicros;
    std::ostringstream warnings;
    Callout co(pc, QUILLBOOK_FUZZ_DATA_DIR, warnings);
    LoadFont(co.tk, co.fontNumber);

    // Every item is its default or a piece of the file, never longer than an item can be.
    const ModemSettings defaults;
    const ModemSettings modem = ReadModemSettings(pc.files(), co.dataPrefix);
    const std::array<std::pair<const std::string*, const std::string*>, 5> items = {{
        {&modem.port, &defaults.port},
        {&modem.speed, &defaults.speed},
        {&modem.dialPrefix, &defaults.dialPrefix},
        {&modem.dialSuffix, &defaults.dialSuffix},
        {&modem.hangUp, &defaults.hangUp},
    }};
    for (const auto& [item, fallback] : items) {
        fuzz::Require(*item == *fallback || bytes.find(*item) != std::string_view::npos,
                      "an item is its default or a piece of the file");
        fuzz::Require(item->size() <= kMaxItemBytes, "an item is no longer than the longest");
        if (OnlyBlanksAndLineEnds(bytes)) {
            fuzz::Require(*item == *fallback, "a file without items leaves every default");
        }
    }

    const InterruptHandler irq3Before = pc.io().Vector(kVectorIrq3);
    const InterruptHandler irq4Before = pc.io().Vector(kVectorIrq4);
    const uint8_t maskBefore = pc.io().pic().mask();
    pc.Key(" ");
    std::string number = "5";
    bool ended = false;
    try {
        Dial(co, number);
    } catch (const FatalError& error) {
        ended = true;
        const std::string words = error.what();
        fuzz::Require(words.starts_with("the port settings COM") || words.starts_with("COM"),
                      "a port that cannot be opened ends the program naming it");
    } catch (const ScriptEnded&) {
        fuzz::Require(false, "a call ends once Space is pressed");
    }
    const SerialModule& serial = co.serial;
    const Uart* com1 = pc.io().comPort(1);
    const auto* sim = com1 == nullptr ? nullptr : dynamic_cast<const SimModem*>(com1->device());
    if (ended) {
        const int16_t code = ComResult(serial);
        fuzz::Require(code == kComBadArgument || code == kComNoMemory || code == kComNoUart,
                      "a port that cannot be opened says why with one of its codes");
        fuzz::Require(sim == nullptr || sim->commands().empty(),
                      "nothing reaches the modem when the port is not opened");
    } else if (serial.slots[0].port == 1) {
        // The UART keeps its divisor after the close: the largest that the speed allows.
        fuzz::Require(serial.speed >= 2 && serial.speed <= 115200, "the speed fits the UART");
        const int64_t divisor = com1->divisor();
        fuzz::Require(divisor * serial.speed <= 115200 && (divisor + 1) * serial.speed > 115200,
                      "the divisor is the one for the speed");
    }
    fuzz::Require(serial.slots[0].open == 0 && serial.claimedIrq[0] == 0,
                  "the port is closed at the end");
    fuzz::Require(pc.io().Vector(kVectorIrq3) == irq3Before &&
                      pc.io().Vector(kVectorIrq4) == irq4Before,
                  "the interrupt vectors are put back");
    fuzz::Require(pc.io().pic().mask() == maskBefore, "the interrupt mask is put back");
    fuzz::Require(com1 == nullptr || !com1->mcr().Dtr(), "DTR is off once the call is over");
    fuzz::Require(sim == nullptr || !sim->offHook(), "the modem is on-hook once the call is over");
    return 0;
}
