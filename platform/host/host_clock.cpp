// The host clock in local time and in UTC.
#include "host/host_clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qb {

LocalTime HostLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime t;
    t.year = static_cast<int16_t>(local.tm_year + 1900);
    t.month = static_cast<int16_t>(local.tm_mon + 1);
    t.day = static_cast<int16_t>(local.tm_mday);
    t.hour = static_cast<int16_t>(local.tm_hour);
    t.minute = static_cast<int16_t>(local.tm_min);
    t.second = static_cast<int16_t>(std::min(local.tm_sec, 59));
    t.microsecond = static_cast<int32_t>(now.tv_nsec / 1000);
    return t;
}

std::string HostUtcStamp() {
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, std::min(utc.tm_sec, 59));
    return text;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace qb
