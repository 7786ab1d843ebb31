// The host's own clock, for the code that runs without a machine (the programs' terminal
// commands), and the local date and time that every clock of the suite is read as: the local
// date and time now, and the UTC time stamp that iCalendar files carry. Host times (a clock
// reading, a file's time stamp) compare as nanoseconds.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace qb {

// Local date and time of day.
struct LocalTime {
    int16_t year = 1980;
    int16_t month = 1;
    int16_t day = 1;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
    int32_t microsecond = 0;
};

// Local date and time now (a leap second shows as :59).
LocalTime HostLocalTime();

// UTC now as an iCalendar date-time: "19930105T093000Z".
std::string HostUtcStamp();

// A host time as nanoseconds since the epoch.
int64_t Nanoseconds(const timespec& t);

} // namespace qb
