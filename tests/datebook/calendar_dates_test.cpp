// The calendar's date arithmetic and date texts: leap years, month lengths, the day count and
// the grid's first weekday, the six steps of the selected date at their limits, the texts,
// and the weekday of a date text.
#include "bios/bios_clock.h"
#include "calendar_dates.h"
#include "datebook_fixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Years on both sides of zero follow one rule: 1900 divides by 100 but not by 400, so it is
// common, and 2000 divides by 400, so it is leap. Year 0 and -400 are leap the same way and -100
// is not, so the test for divisibility has to hold for negative years too.
TEST(CalendarDates, LeapYears) {
    struct Case {
        int16_t year;
        bool leap;
    };
    static const Case kCases[] = {
        {1900, false}, {1996, true}, {2000, true}, {2100, false}, {1993, false},
        {2004, true},  {0, true},    {-4, true},   {-100, false}, {-400, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    }
}

// A month number outside 1 to 12 has length 0, which no real month has, so the result alone tells
// a caller that the month does not exist.
TEST(CalendarDates, MonthLengths) {
    struct Case {
        int16_t month, year, days;
    };
    static const Case kCases[] = {
        {2, 1900, 28}, {2, 2000, 29},  {2, 1996, 29}, {2, 1993, 28}, {13, 1993, 0},
        {0, 1993, 0},  {-1, 1993, 0},  {1, 1993, 31}, {4, 1993, 30}, {6, 1993, 30},
        {9, 1993, 30}, {11, 1993, 30}, {7, 1993, 31}, {8, 1993, 31}, {12, 1993, 31},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MonthLength(c.month, c.year), c.days) << c.month << "/" << c.year;
    }
}

TEST(CalendarDates, DaysBeforeMonth) {
    struct Case {
        int16_t month, year;
        int32_t days;
    };
    // Days count from 1 January 1900, which is 0. March 1904 is 4 * 365 + 31 + 29 = 1520; January
    // 2101 is 201 * 365 = 73365 plus the 49 leap days of 1904 to 2096, 73414. A number that is no
    // month and a year before 1900 also give 0, so a 0 does not by itself mean January 1900.
    static const Case kCases[] = {
        {1, 1900, 0},   {2, 1900, 31},    {3, 1900, 59},   // 1900 is no leap year
        {1, 1901, 365}, {1, 1905, 1826},  {3, 1904, 1520}, // 1904 is
        {13, 1993, 0},  {0, 1993, 0},     {1, 1899, 0},
        {12, 1850, 0},  {1, 2101, 73414}, // 2100 is no leap year either
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DaysBeforeMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    }
    // Every month from 1900 on agrees with the civil calendar.
    const int64_t epoch = DaysFromCivil(1900, 1, 1);
    // These 501 years hold a whole 400-year cycle of leap years. ASSERT stops at the first wrong
    // month, because one misplaced leap day would shift the count of each month after it and flood
    // the output.
    for (int16_t year = 1900; year <= 2400; ++year) {
        for (int16_t month = 1; month <= 12; ++month) {
            ASSERT_EQ(DaysBeforeMonth(month, year), DaysFromCivil(year, month, 1) - epoch)
                << month << "/" << year;
        }
    }
}

TEST(CalendarDates, FirstWeekdays) {
    struct Case {
        int16_t month, year, weekday;
    };
    // Weekdays run from 1 for Sunday to 7 for Saturday. Day count 0 is a Monday, 2; January 1993
    // starts 33968 days later, 4 days past whole weeks, so it gives 2 + 4 = 6, a Friday.
    static const Case kCases[] = {
        {1, 1900, 2}, {1, 1993, 6}, {2, 1993, 2}, {1, 2001, 2},
        {2, 1998, 1}, {5, 1993, 7}, {1, 2101, 7}, {13, 1993, 2}, // no month: as day count 0
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FirstWeekday(c.month, c.year), c.weekday) << c.month << "/" << c.year;
    }
    // Before 1900 as after it, the grid starts on the true weekday.
    for (int16_t year = -50; year <= 2200; year = static_cast<int16_t>(year + 7)) {
        // DaysBeforeMonth gives 0 for years before 1900, so the true weekday there cannot come
        // from that count. Steps of 7 years still meet each place in the four-year leap cycle, as
        // 7 leaves 3 when divided by 4. DosWeekday numbers Sunday 0, hence the + 1.
        for (int16_t month = 1; month <= 12; ++month) {
            ASSERT_EQ(FirstWeekday(month, year), DosWeekday(year, month, 1) + 1)
                << month << "/" << year;
        }
    }
}

// A number that is no month gives an empty name here, whereas MonthText leaves its target as it
// was.
TEST(CalendarDates, MonthNames) {
    struct Case {
        int16_t month;
        const char* name;
    };
    static const Case kCases[] = {
        {1, "January"},   {2, "February"}, {5, "May"}, {9, "September"},
        {12, "December"}, {0, ""},         {13, ""},   {-1, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MonthName(c.month), c.name) << c.month;
    }
}

// The texts carry their own commas and blanks, so that "Tuesday, ", "January ", 5, "th, " and 1993
// make a caption with nothing added between them. OrdinalSuffix accepts 1 to 31, and 11 to 13 take
// "th" in spite of their last digit.
TEST(CalendarDates, TextsLeaveTheTargetForOtherNumbers) {
    struct Case {
        void (*routine)(int16_t, std::string&);
        const char* routineName;
        int16_t number;
        const char* result;
    };
    static const Case kCases[] = {
        {WeekdayText, "WeekdayText", 1, "Sunday, "},
        {WeekdayText, "WeekdayText", 4, "Wednesday, "},
        {WeekdayText, "WeekdayText", 7, "Saturday, "},
        {WeekdayText, "WeekdayText", 0, "old"},
        {WeekdayText, "WeekdayText", 8, "old"},
        {MonthText, "MonthText", 1, "January "},
        {MonthText, "MonthText", 12, "December "},
        {MonthText, "MonthText", 0, "old"},
        {MonthText, "MonthText", 13, "old"},
        {OrdinalSuffix, "OrdinalSuffix", 1, "st, "},
        {OrdinalSuffix, "OrdinalSuffix", 2, "nd, "},
        {OrdinalSuffix, "OrdinalSuffix", 3, "rd, "},
        {OrdinalSuffix, "OrdinalSuffix", 4, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 11, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 12, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 13, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 20, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 21, "st, "},
        {OrdinalSuffix, "OrdinalSuffix", 22, "nd, "},
        {OrdinalSuffix, "OrdinalSuffix", 23, "rd, "},
        {OrdinalSuffix, "OrdinalSuffix", 24, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 30, "th, "},
        {OrdinalSuffix, "OrdinalSuffix", 31, "st, "},
        {OrdinalSuffix, "OrdinalSuffix", 0, "old"},
        {OrdinalSuffix, "OrdinalSuffix", 32, "old"},
        {OrdinalSuffix, "OrdinalSuffix", -1, "old"},
    };
    for (const Case& c : kCases) {
        // Set anew for each row, since a row that expects "old" would otherwise find the text of
        // an earlier one, such as the "st, " of 31 just before number 0.
        std::string target = "old";
        c.routine(c.number, target);
        EXPECT_EQ(target, c.result) << c.routineName << "(" << c.number << ")";
    }
}

// The digits are read in pairs: month, day, then either a year (12-25-93) or a century and a year
// (12-25-1993 is 12, 25, 19, 93). A weekday is numbered 1 to 7 as in the grid, which leaves 0 to
// mean that the text was refused.
TEST(CalendarDates, WeekdayOfDateText) {
    struct Case {
        const char* text;
        int16_t weekday;
    };
    static const Case kCases[] = {
        {"12-25-1993", 7},                    // Saturday
        {"01-05-1993", 3},                    // Tuesday
        {"12/25/1993", 7},                    // "/" separates as "-" does
        {"12251993", 7},                      // separators are optional
        {"12-25-93", 7},                      // a two-digit year is 19YY
        {"02-29-1996", 5}, {"01-01-1980", 3}, // the first and last days DOS takes
        {"12-31-2099", 5}, {"02-30-1993", 0}, // no such day
        {"02-29-1993", 0}, {"13-01-1993", 0}, {"00-10-1993", 0},
        {"12-00-1993", 0}, {"12-31-1979", 0}, // DOS takes only 1980-2099
        {"02-29-1900", 0}, {"01-01-79", 0},   // 1979
        {"01-01-80", 3},                      // 1980
        {"01-05-05", 0},                      // 1905
        {"01-01-2100", 7},                    // any century but 19 reads as 20: 1 January 2000
        {"12-25", 0},                         // under 6 characters
        {"", 0},           {"------", 0},     // no fields at all
        {"12-25-199", 0},                     // the fourth field is one digit short
        {"12-25-93-", 0},                     // something after the third field, but no fourth
        {"ab-cd-efgh", 0},                    // not digits
        {"1 -25-1993", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(WeekdayOfDateText(c.text), c.weekday) << '"' << c.text << '"';
    }
    // The century rule: 1893 reads as 2093, so its weekday is 2093's.
    EXPECT_EQ(WeekdayOfDateText("01-05-1893"), DosWeekday(2093, 1, 5) + 1);
    EXPECT_EQ(WeekdayOfDateText("01-05-2093"), DosWeekday(2093, 1, 5) + 1);
    // 17 is a century other than 19, so it reads as 20 and 1799 becomes 2099, the last year that
    // is taken.
    EXPECT_EQ(WeekdayOfDateText("01-05-1799"), DosWeekday(2099, 1, 5) + 1);
}

// The day loses its leading zero, so 01-05 is January 5th, and the rows bring up all four suffixes
// as well as the 11th.
TEST(CalendarDates, TodayCaptions) {
    struct Case {
        const char* dateText;
        const char* caption;
    };
    static const Case kCases[] = {
        {"01-05-1993", "Tuesday, January 5th, 1993"},
        {"12-23-1993", "Thursday, December 23rd, 1993"},
        {"03-01-2000", "Wednesday, March 1st, 2000"},
        {"11-11-2011", "Friday, November 11th, 2011"},
        {"02-22-1980", "Friday, February 22nd, 1980"},
        {"10-10-2099", "Saturday, October 10th, 2099"},
        // Outside the years DOS knows there is no weekday to name.
        {"01-05-1950", "January 5th, 1950"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TodayCaption(c.dateText), c.caption) << c.dateText;
    }
}

TEST(CalendarDates, StepsAtTheirLimits) {
    struct Case {
        void (*step)(Date&);
        const char* stepName;
        Date before; // month, day, year
        Date after;
    };
    static const Case kCases[] = {
        {NextYear, "NextYear", {2, 29, 2000}, {2, 28, 2001}},
        {PrevYear, "PrevYear", {2, 29, 2000}, {2, 28, 1999}},
        {NextYear, "NextYear", {2, 29, 1996}, {2, 28, 1997}},
        {PrevYear, "PrevYear", {1, 1, 1900}, {1, 1, 1899}}, // no calendar limit
        {NextYear, "NextYear", {12, 31, 2100}, {12, 31, 2101}},
        {PrevYear, "PrevYear", {6, 1, -32768}, {6, 1, -32768}}, // the 16-bit year's limit
        {NextYear, "NextYear", {6, 1, 32767}, {6, 1, 32767}},
        {PrevMonth, "PrevMonth", {3, 31, 1993}, {2, 28, 1993}},
        {PrevMonth, "PrevMonth", {3, 31, 1996}, {2, 29, 1996}},
        {PrevMonth, "PrevMonth", {1, 15, 1901}, {12, 15, 1900}},
        {PrevMonth, "PrevMonth", {1, 1, 1900}, {1, 1, 1900}},
        {PrevMonth, "PrevMonth", {1, 31, 1900}, {1, 31, 1900}},
        {PrevMonth, "PrevMonth", {2, 28, 1900}, {1, 28, 1900}},
        {NextMonth, "NextMonth", {1, 31, 1993}, {2, 28, 1993}},
        {NextMonth, "NextMonth", {1, 31, 1996}, {2, 29, 1996}},
        {NextMonth, "NextMonth", {5, 31, 1993}, {6, 30, 1993}},
        {NextMonth, "NextMonth", {12, 15, 2099}, {1, 15, 2100}},
        {NextMonth, "NextMonth", {12, 1, 2100}, {12, 1, 2100}},
        {NextMonth, "NextMonth", {12, 31, 2100}, {12, 31, 2100}},
        {PrevDay, "PrevDay", {3, 1, 1996}, {2, 29, 1996}},
        {PrevDay, "PrevDay", {3, 1, 1900}, {2, 28, 1900}},
        {PrevDay, "PrevDay", {1, 1, 1993}, {12, 31, 1992}},
        {PrevDay, "PrevDay", {1, 1, 1900}, {12, 31, 1899}},
        {PrevDay, "PrevDay", {5, 15, 1993}, {5, 14, 1993}},
        {PrevDay, "PrevDay", {1, 1, -32768}, {1, 1, -32768}},
        {NextDay, "NextDay", {12, 31, 2100}, {1, 1, 2101}},
        {NextDay, "NextDay", {2, 28, 1900}, {3, 1, 1900}},
        {NextDay, "NextDay", {2, 28, 2000}, {2, 29, 2000}},
        {NextDay, "NextDay", {4, 30, 1993}, {5, 1, 1993}},
        {NextDay, "NextDay", {12, 31, 32767}, {12, 31, 32767}},
    };
    for (const Case& c : kCases) {
        Date d = c.before;
        c.step(d);
        EXPECT_EQ(d, c.after) << c.stepName << " from " << ::testing::PrintToString(c.before);
    }
}

} // namespace
} // namespace qb
