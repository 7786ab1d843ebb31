#include "bios/bios_clock.h"

#include <algorithm>
#include <cstdio>

namespace qb {

uint32_t TicksAtTimeOfDay(int hour, int minute, int second, int microsecond) {
    const int64_t micros =
        ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
    // 1,193,180 timer clocks a second, one tick every 65,536 of them.
    const auto ticks = static_cast<uint32_t>(micros * 1193180 / (int64_t{65536} * 1000000));
    return ticks >= kTicksPerDay ? kTicksPerDay - 1 : ticks;
}

int64_t MicrosToNextTick(int hour, int minute, int second, int microsecond) {
    constexpr int64_t kMicrosPerDay = int64_t{86400} * 1000000;
    constexpr int64_t kClockMicros = int64_t{65536} * 1000000; // per 1,193,180 ticks
    const int64_t micros =
        ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
    const int64_t ticks = micros * 1193180 / kClockMicros;
    // The first microsecond whose tick count is one higher.
    const int64_t next =
        std::min(((ticks + 1) * kClockMicros + 1193180 - 1) / 1193180, kMicrosPerDay);
    return std::max<int64_t>(next - micros, 1);
}

namespace {
bool IsLeap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}
} // namespace

bool DosAcceptsDate(int year, int month, int day) {
    if (year < 1980 || year > 2099 || month < 1 || month > 12) {
        return false;
    }
    return day >= 1 && day <= DaysInMonth(year, month);
}

// Howard Hinnant's days_from_civil: exact for the whole proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

int DosWeekday(int year, int month, int day) {
    // 1 January 1970 was a Thursday (4).
    const int64_t d = DaysFromCivil(year, month, day);
    return static_cast<int>(((d % 7) + 7 + 4) % 7);
}

std::string FormatDateText(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
    return buf;
}

std::string FormatTimeText(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

LocalTime AddMicros(const LocalTime& start, int64_t micros) {
    constexpr int64_t kMicrosPerDay = int64_t{86400} * 1000000;
    int64_t dayMicros =
        ((static_cast<int64_t>(start.hour) * 60 + start.minute) * 60 + start.second) * 1000000 +
        start.microsecond + micros;
    int64_t days = DaysFromCivil(start.year, start.month, start.day);
    int64_t carry = dayMicros / kMicrosPerDay;
    dayMicros %= kMicrosPerDay;
    if (dayMicros < 0) {
        dayMicros += kMicrosPerDay;
        --carry;
    }
    days += carry;
    LocalTime t;
    int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    t.year = static_cast<int16_t>(year);
    t.month = static_cast<int16_t>(month);
    t.day = static_cast<int16_t>(day);
    t.microsecond = static_cast<int32_t>(dayMicros % 1000000);
    int64_t secs = dayMicros / 1000000;
    t.second = static_cast<int16_t>(secs % 60);
    t.minute = static_cast<int16_t>(secs / 60 % 60);
    t.hour = static_cast<int16_t>(secs / 3600);
    return t;
}

} // namespace qb
