// The calendar's date arithmetic and date texts: the leap-year rule, month lengths, the day
// count from 1 January 1900 that lays out the month grid, the six steps of the selected date,
// and the texts of the main screen (month and weekday names, ordinal suffixes, today's
// caption). Every routine here is pure: none reads or sets the system clock.
//
// A date is three 16-bit integers: month 1-12, day 1-31 and the full year (1993, not 93).
// Weekdays are numbered 1 = Sunday ... 7 = Saturday.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

struct Date {
    int16_t month = 0;
    int16_t day = 0;
    int16_t year = 0;
    bool operator==(const Date&) const = default;
};

// The Gregorian rule: divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(int16_t year);

// Days in the month (28-31); 0 for a month outside 1-12.
int16_t MonthLength(int16_t month, int16_t year);

// Days from 1 January 1900 to the first day of the month; 0 for January 1900, for a month
// outside 1-12 and for any year before 1900.
int32_t DaysBeforeMonth(int16_t month, int16_t year);

// Weekday (1 = Sunday) of the first day of the month. From 1900 on it follows the day count
// above. Before 1900, where that count gives nothing, it is the weekday of the proleptic
// Gregorian calendar, so that the grid of such a month is still a true calendar.
int16_t FirstWeekday(int16_t month, int16_t year);

// "January" ... "December"; "" for a month outside 1-12.
std::string MonthName(int16_t month);

// Set the target to "Sunday, " ... "Saturday, ", "January " ... "December ", or the suffix
// "st, ", "nd, ", "rd, ", "th, " of a day 1-31. Any other number leaves the target as it was.
void WeekdayText(int16_t weekday, std::string& target);
void MonthText(int16_t month, std::string& target);
void OrdinalSuffix(int16_t day, std::string& target);

// Weekday (1 = Sunday) of a date written as MM-DD-YY or MM-DD-YYYY ("-" and "/" are skipped
// before each two-digit field), or 0 when the text is under 6 characters, a field is not two
// digits, or DOS would refuse the date (an impossible day, a year outside 1980-2099). A
// two-digit year is 19YY; of a four-digit year only 19xx stays in the 1900s and any other
// century is taken as 20xx, as DOS date texts only ever carry those two.
int16_t WeekdayOfDateText(const std::string& dateText);

// The main screen's caption of a system date text MM-DD-YYYY, such as
// "Tuesday, January 5th, 1993".
std::string TodayCaption(const std::string& dateText);

// Steps of the selected date. After the year and month steps the day is clipped to the new
// month's length. PrevMonth stops at January 1900 and NextMonth at December 2100 (the date is
// left as it was); the other steps have no calendar limit, only the 16-bit year's: a step
// that would take the year past -32768 or 32767 leaves the date as it was.
void PrevYear(Date& date);
void NextYear(Date& date);
void PrevMonth(Date& date);
void NextMonth(Date& date);
void PrevDay(Date& date);
void NextDay(Date& date);

} // namespace qb
