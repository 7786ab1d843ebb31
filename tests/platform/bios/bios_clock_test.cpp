// The BIOS clock: tick counts at times of day, the day's wrap, the DOS date rules, the clock
// texts and the virtual clock's calendar arithmetic.
#include "bios/bios_clock.h"
#include "headless_machine.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(BiosClock, TicksAtTimesOfDay) {
    struct Case {
        int h, m, s, us;
        uint32_t ticks;
    };
    static const Case kCases[] = {
        {0, 0, 0, 0, 0},
        {0, 0, 0, 54924, 0},           // just under one tick (54,925.4 us)
        {0, 0, 0, 54926, 1},           // the first tick
        {0, 0, 1, 0, 18},              // 18.2065 ticks a second
        {0, 1, 0, 0, 1092},            // 60 * 18.2065 = 1092.39
        {1, 0, 0, 0, 65543},           // 3600 * 18.2065 = 65543.6
        {12, 0, 0, 0, 786520},         // half the day
        {23, 59, 59, 999999, 1573039}, // last tick of the day
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TicksAtTimeOfDay(c.h, c.m, c.s, c.us), c.ticks)
            << c.h << ":" << c.m << ":" << c.s << "." << c.us;
    }
    EXPECT_EQ(kTicksPerDay, 1573040u);
}

TEST(BiosClock, TickCounterWrapsAtMidnight) {
    HeadlessMachine pc(LocalTime{1993, 12, 31, 23, 59, 59, 900000});
    const uint32_t before = pc.TickCount();
    EXPECT_EQ(before, 1573038u);
    pc.Sleep(200000);
    EXPECT_EQ(pc.DateText(), "01-01-1994");
    EXPECT_EQ(pc.TimeText(), "00:00:00");
    EXPECT_EQ(pc.TickCount(), 1u); // 0.1 s after midnight
    EXPECT_EQ(pc.SecondsSinceMidnight(), 0);
}

TEST(BiosClock, ClockTextsAreZeroPadded) {
    HeadlessMachine pc(LocalTime{1993, 1, 5, 9, 7, 3, 0});
    EXPECT_EQ(pc.DateText(), "01-05-1993");
    EXPECT_EQ(pc.TimeText(), "09:07:03");
    EXPECT_EQ(pc.SecondsSinceMidnight(), 9 * 3600 + 7 * 60 + 3);
}

TEST(BiosClock, DosDateRules) {
    struct Case {
        int y, m, d;
        bool accepted;
        int weekday; // 0 = Sunday
    };
    static const Case kCases[] = {
        {1993, 12, 25, true, 6},  {1993, 1, 5, true, 2},    {1980, 1, 1, true, 2},
        {2099, 12, 31, true, 4},  {1979, 12, 31, false, 1}, {2100, 1, 1, false, 5},
        {1993, 2, 30, false, -1}, {1996, 2, 29, true, 4},   {1900, 2, 29, false, -1},
        {2000, 2, 29, true, 2},   {1993, 13, 1, false, -1}, {1993, 4, 31, false, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DosAcceptsDate(c.y, c.m, c.d), c.accepted) << c.y << "-" << c.m << "-" << c.d;
        if (c.weekday >= 0) {
            EXPECT_EQ(DosWeekday(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        }
    }
}

TEST(BiosClock, VirtualClockCrossesMonthsAndLeapDays) {
    struct Case {
        LocalTime start;
        int64_t plusMicros;
        const char* date;
        const char* time;
    };
    static const Case kCases[] = {
        {{1996, 2, 28, 23, 0, 0, 0}, int64_t{3600} * 1000000, "02-29-1996", "00:00:00"},
        {{1900, 2, 28, 12, 0, 0, 0}, int64_t{86400} * 1000000, "03-01-1900", "12:00:00"},
        {{1993, 1, 1, 0, 0, 5, 0}, -int64_t{10} * 1000000, "12-31-1992", "23:59:55"},
    };
    for (const Case& c : kCases) {
        const LocalTime t = AddMicros(c.start, c.plusMicros);
        EXPECT_EQ(FormatDateText(t), c.date);
        EXPECT_EQ(FormatTimeText(t), c.time);
    }
}

} // namespace
} // namespace qb
