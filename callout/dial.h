// Dial: the dialer's one real job. It records the number in LASTNUM.DAT, replaces dial macros
// by their digits, opens the modem's COM port with the modem settings, checks that a
// Hayes-compatible modem answers, dials, then dials every further digit the user types until
// Space or a click on the bar at the bottom hangs up and closes the port. Serial slot 1 only.
#pragma once

#include "callout.h"

#include <string>

namespace qb {

// The working number expanded, or nullopt for a macro error; DMACRO.DAT is read for each
// reference.
std::optional<std::string> ExpandDialMacros(Callout& co, const std::string& number);

// Dials `number` and returns when the call is hung up (or refused for a bad macro), with
// `number` as it was received. A port that cannot be opened, and a line that goes away on the
// host side during the call, end the program after their captions, with the reason
// (FatalError: which port, and why).
void Dial(Callout& co, std::string& number);

} // namespace qb
