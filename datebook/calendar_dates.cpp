// The calendar's date arithmetic and date texts.
#include "calendar_dates.h"

#include "bios/bios_clock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

namespace qb {

namespace {

// Does calendar arithmetic on 16-bit dates and turns dates into caption text. The grid's layout
// rests on a chain: FirstWeekday takes the day count of DaysBeforeMonth, which adds up
// MonthLength, which asks IsLeapYear. The date steps change the caller's Date in place, and those
// by month or year finish in ClipDay. The text setters leave their target alone on a bad number,
// so TodayCaption hands them empty strings and an unreadable part simply drops out.
constexpr int16_t kEpochYear = 1900;

// Twelve names, each padded with blanks to 10 characters, in calendar order.
constexpr const char kMonthTable[] = "January   February  March     April     "
                                     "May       June      July      August    "
                                     "September October   November  December  ";

constexpr std::array<const char*, 7> kWeekdayTexts = {
    "Sunday, ", "Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, "};

// Leap years from year 1 to year n (n >= 0), by the Gregorian rule.
int32_t LeapYearsThrough(int32_t n) {
    // For 1899 this is 474 - 18 + 4 = 460 and for 1992 it is 498 - 19 + 4 = 483, so 23 leap years
    // lie between 1900 and 1992.
    return n / 4 - n / 100 + n / 400;
}

// 31 January 1993 stepped on a month becomes 28 February. The old day is not remembered, so the
// next step gives 28 March.
void ClipDay(Date& date) {
    const int16_t length = MonthLength(date.month, date.year);
    if (date.day > length) {
        date.day = length;
    }
}

// Two bytes as decimal digits, or nothing when either is not a digit.
std::optional<int> TwoDigits(char first, char second) {
    if (first < '0' || first > '9' || second < '0' || second > '9') {
        return std::nullopt;
    }
    return (first - '0') * 10 + (second - '0');
}

// Reads one field of a date text at `pos`: any "-" and "/" are skipped, then two digits.
std::optional<int> ReadDateField(const std::string& text, size_t& pos) {
    // The separators are optional and may repeat, so "010593" reads like "01-05-93".
    while (pos < text.size() && (text[pos] == '-' || text[pos] == '/')) {
        ++pos;
    }
    if (pos + 2 > text.size()) {
        return std::nullopt;
    }
    const std::optional<int> value = TwoDigits(text[pos], text[pos + 1]);
    pos += 2;
    return value;
}

// The number in two characters of a date text starting at `pos` (0-based), 0 when they are
// not digits or are missing.
int16_t NumberAt(const std::string& text, size_t pos) {
    if (pos + 2 > text.size()) {
        return 0;
    }
    // Text that is not digits becomes 0, a number that MonthText and OrdinalSuffix both ignore.
    return static_cast<int16_t>(TwoDigits(text[pos], text[pos + 1]).value_or(0));
}

} // namespace

bool IsLeapYear(int16_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int16_t MonthLength(int16_t month, int16_t year) {
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

int32_t DaysBeforeMonth(int16_t month, int16_t year) {
    if (month < 1 || month > 12 || year < kEpochYear) {
        return 0;
    }
    // Widened to 32 bits first, as the count passes the 16-bit range within a century: January
    // 1993 gives 93 * 365 + 23 = 33968.
    int32_t days = (int32_t{year} - kEpochYear) * 365;
    // Leap years from 1900 up to and including the year before; 1900 itself is not one.
    days += LeapYearsThrough(int32_t{year} - 1) - LeapYearsThrough(kEpochYear - 1);
    for (int16_t m = 1; m < month; ++m) {
        days += MonthLength(m, year);
    }
    return days;
}

int16_t FirstWeekday(int16_t month, int16_t year) {
    // Years before 1900 must be caught here, because DaysBeforeMonth answers 0 for them and every
    // such month would seem to start on a Monday.
    if (year < kEpochYear && month >= 1 && month <= 12) {
        return static_cast<int16_t>(DosWeekday(year, month, 1) + 1);
    }
    // 1 January 1900 was a Monday (2).
    int16_t w = static_cast<int16_t>(DaysBeforeMonth(month, year) % 7 + 2);
    if (w == 8) {
        w = 1;
    }
    return w;
}

std::string MonthName(int16_t month) {
    if (month < 1 || month > 12) {
        return "";
    }
    // Month 3 starts at offset 20 of the table. A name not padded to exactly 10 characters would
    // shift the months after it.
    std::string name(kMonthTable + (month - 1) * 10, 10);
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

void WeekdayText(int16_t weekday, std::string& target) {
    if (weekday >= 1 && weekday <= 7) {
        target = kWeekdayTexts[static_cast<size_t>(weekday - 1)];
    }
}

void MonthText(int16_t month, std::string& target) {
    if (month >= 1 && month <= 12) {
        target = MonthName(month) + " ";
    }
}

void OrdinalSuffix(int16_t day, std::string& target) {
    switch (day) {
    case 1:
    case 21:
    case 31:
        target = "st, ";
        break;
    case 2:
    case 22:
        target = "nd, ";
        break;
    case 3:
    case 23:
        target = "rd, ";
        break;
    // 11, 12 and 13 take "th" because the cases above name whole days, not last digits.
    default:
        if ((day >= 4 && day <= 20) || (day >= 24 && day <= 30)) {
            target = "th, ";
        }
        break;
    }
}

int16_t WeekdayOfDateText(const std::string& dateText) {
    // The length alone is not enough: "1-5-93" has 6 characters but fails below, since "1-" is not
    // two digits.
    if (dateText.size() < 6) {
        return 0;
    }
    size_t pos = 0;
    const std::optional<int> month = ReadDateField(dateText, pos);
    const std::optional<int> day = ReadDateField(dateText, pos);
    const std::optional<int> century = ReadDateField(dateText, pos);
    if (!month || !day || !century) {
        return 0;
    }
    // The third pair is first taken as a two-digit year, so "01-05-93" gives 1993. If text
    // remains, the pair was a century: "01-05-1993" reads 19, then 93, and "01-05-2005" reads 20,
    // then 05.
    int year = 1900 + *century;
    if (pos < dateText.size()) {
        const std::optional<int> yy = ReadDateField(dateText, pos);
        if (!yy) {
            return 0;
        }
        year = (*century == 19 ? 1900 : 2000) + *yy;
    }
    // The date service's own rules decide what counts as a date.
    if (!DosAcceptsDate(year, *month, *day)) {
        return 0;
    }
    return static_cast<int16_t>(DosWeekday(year, *month, *day) + 1);
}

std::string TodayCaption(const std::string& dateText) {
    std::string weekday;
    WeekdayText(WeekdayOfDateText(dateText), weekday);
    std::string month;
    // Unlike the weekday, month, day and year are taken from fixed positions 0, 3 and 6, so the
    // text must have its separators and two-digit fields.
    MonthText(NumberAt(dateText, 0), month);
    std::string suffix;
    OrdinalSuffix(NumberAt(dateText, 3), suffix);
    // substr throws when the start lies past the end, hence the clamp to the text's size.
    std::string dayText = dateText.substr(std::min<size_t>(dateText.size(), 3), 2);
    if (!dayText.empty() && dayText[0] == '0') {
        dayText.erase(0, 1);
    }
    const std::string year = dateText.size() > 6 ? dateText.substr(6, 4) : std::string();
    return weekday + month + dayText + suffix + year;
}

void PrevYear(Date& date) {
    if (date.year == std::numeric_limits<int16_t>::min()) {
        return;
    }
    --date.year;
    ClipDay(date);
}

void NextYear(Date& date) {
    if (date.year == std::numeric_limits<int16_t>::max()) {
        return;
    }
    ++date.year;
    ClipDay(date);
}

void PrevMonth(Date& date) {
    if (date.month > 1) {
        --date.month;
    } else if (date.year > 1900) {
        --date.year;
        date.month = 12;
    }
    ClipDay(date);
}

void NextMonth(Date& date) {
    if (date.month < 12) {
        ++date.month;
    } else if (date.year < 2100) {
        ++date.year;
        date.month = 1;
    }
    ClipDay(date);
}

void PrevDay(Date& date) {
    if (date.day > 1) {
        --date.day;
    } else if (date.month > 1) {
        --date.month;
        // The month is lowered first so that the length is that of the month entered: 1 March 1992
        // becomes 29 February.
        date.day = MonthLength(date.month, date.year);
    } else if (date.year > std::numeric_limits<int16_t>::min()) {
        --date.year;
        date.month = 12;
        date.day = 31;
    }
}

void NextDay(Date& date) {
    // A day already past the month's end also rolls over to the next month.
    if (date.day < MonthLength(date.month, date.year)) {
        ++date.day;
    } else if (date.month != 12) {
        date.day = 1;
        ++date.month;
    } else if (date.year < std::numeric_limits<int16_t>::max()) {
        date.day = 1;
        date.month = 1;
        ++date.year;
    }
}

} // namespace qb
