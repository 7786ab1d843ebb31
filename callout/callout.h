// The dialer's program-wide state: the settings read at start-up, the command line, the number
// being dialled, the serial port module and the dial log. One Callout exists per run; it owns
// the program's toolkit state and lives until the program ends. When it goes, the serial
// module closes whatever port is still open.
#pragma once

#include "dial_log.h"
#include "serial_port.h"
#include "toolkit.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <utility>

namespace qb {

struct Callout {
    // dataDir: the suite's data folder (Toolkit::dataDir).
    Callout(Machine& machine, std::string dataDir, std::ostream& warnings = std::cerr)
        : tk(machine, std::move(dataDir)), serial(machine),
          log(machine, machine.settings().dialLog, warnings) {}

    Machine& pc() { return tk.pc; }

    Toolkit tk;
    // FONTTYPE.DAT's number: every font load of the program.
    int16_t fontNumber = 1;
    // Put in front of DMACRO.DAT and VMODEM.DAT; empty, so they are read from the current
    // directory.
    std::string dataPrefix;
    // The command tail from its first non-blank byte, upper-cased: the number, "?" or "".
    std::string commandLine;
    // The number field's contents: 80 characters once the field has returned.
    std::string numberText;
    SerialModule serial;
    DialLog log;
};

} // namespace qb
