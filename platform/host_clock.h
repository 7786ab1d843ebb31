// The host's own clock, for the code that runs without a machine (the programs' terminal
// commands): the local date and time now, and the UTC time stamp that iCalendar files carry.
#pragma once

#include "bios_clock.h"

#include <string>

namespace qb {

// Local date and time now (a leap second shows as :59).
LocalTime HostLocalTime();

// UTC now as an iCalendar date-time: "19930105T093000Z".
std::string HostUtcStamp();

} // namespace qb
