// Time of day as the PC keeps it: the local date and time, the BIOS tick counter (ticks since local
// midnight at 1,193,180/65,536 Hz, about 18.2 a second), the DOS date service's rules, the clock
// texts, and the civil-calendar arithmetic that the virtual clock runs on.
#pragma once

#include "host/host_clock.h"

#include <cstdint>
#include <string>

namespace qb {

// Ticks in a whole day; the counter goes back to 0 at midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// The tick count at a time of day.
uint32_t TicksAtTimeOfDay(int hour, int minute, int second, int microsecond);

// Microseconds from a time of day until the tick counter next changes (at the last tick of the
// day: until midnight).
int64_t MicrosToNextTick(int hour, int minute, int second, int microsecond);

// Whether DOS Set Date would accept the date: years 1980-2099, a real day of the month.
bool DosAcceptsDate(int year, int month, int day);
// Day of the week as DOS Get Date reports it: 0 = Sunday ... 6 = Saturday (any Gregorian date).
int DosWeekday(int year, int month, int day);

// "MM-DD-YYYY" and "HH:MM:SS".
std::string FormatDateText(const LocalTime& t);
std::string FormatTimeText(const LocalTime& t);

// Days since 1 January 1970 of a Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);

// The local time `micros` microseconds after `start` (virtual clocks never see time zones).
LocalTime AddMicros(const LocalTime& start, int64_t micros);

} // namespace qb
