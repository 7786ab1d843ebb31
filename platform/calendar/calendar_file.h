// A calendar file of other programs (iCalendar, RFC 5545) read into plain facts: each event's
// summary and description, its first occurrence in local date and time, what its repetition
// rule asks for, and the occurrences that start within a span of days. libical does the
// reading; nothing of it shows here, so that only the program that imports links it.
//
// Times are turned into the host's local time (TZ): a time in UTC, or in a zone its TZID
// names (the file's own VTIMEZONE first, else the system's zone of that name), becomes the
// local time of the same instant; a floating time, a time in a zone that neither names, and a
// date stand as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// A local date and time of day; a date alone has 00:00.
struct CalendarMoment {
    int16_t year = 0;
    int16_t month = 0; // 1-12
    int16_t day = 0;   // 1-31
    int16_t hour = 0;
    int16_t minute = 0;
    auto operator<=>(const CalendarMoment&) const = default;
};

// One occurrence: from `start` to `end`; for a day-long event `end` is the day after its last
// day, as the file writes it; a timed event without an end ends as it starts.
struct CalendarSpan {
    CalendarMoment start;
    CalendarMoment end;
    bool operator==(const CalendarSpan&) const = default;
};

enum class RepeatFrequency {
    None,    // no RRULE: the event happens once (RDATE aside)
    Yearly,  // FREQ=YEARLY
    Monthly, // FREQ=MONTHLY
    Other,   // any other frequency
};

// What an event's repetition rule says, for a reader that keeps only some rules as they are.
struct CalendarRepeat {
    RepeatFrequency frequency = RepeatFrequency::None;
    int interval = 1;
    bool count = false; // COUNT ends it
    bool until = false; // UNTIL ends it
    // Dates taken out or added (EXDATE, RDATE), or an occurrence changed by an event of its
    // own (RECURRENCE-ID).
    bool exceptions = false;
    // The rule names no day but the first occurrence's: no BY part besides BYMONTH of its
    // month and BYMONTHDAY of its day (nor BYSETPOS, WKST aside).
    bool onStartDay = true;
};

struct CalendarEvent {
    std::string summary;     // UTF-8, as the file has it; empty when it has none
    std::string description; // UTF-8, lines ended by "\n" between them
    bool allDay = false;     // DTSTART is a date
    CalendarSpan first;      // the first occurrence (DTSTART)
    CalendarRepeat repeat;
    // For a repeating event (an RRULE or RDATE): every occurrence that starts on one of the
    // days of the span asked for, in order; at most kMaxOccurrences.
    std::vector<CalendarSpan> occurrences;
    bool occurrencesCut = false; // more started in the span than kMaxOccurrences
};

inline constexpr size_t kMaxOccurrences = 100000;

struct CalendarContents {
    std::string error; // why the text is no calendar; the rest is empty then
    std::vector<CalendarEvent> events;
    int toDos = 0;    // VTODO components, not read further
    int journals = 0; // VJOURNAL components, not read further
    int undated = 0;  // VEVENTs without a start that can be read, which have no day
};

// Reads an iCalendar text: one VCALENDAR or several in a row. Repeating events are expanded
// over the local days from `from` up to, not including, `to` (times of day ignored). A text
// that holds no VCALENDAR, or a zero byte, is no calendar.
CalendarContents ReadCalendar(std::string_view text, const CalendarMoment& from,
                              const CalendarMoment& to);

} // namespace qb
