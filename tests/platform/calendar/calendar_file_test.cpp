// Calendar files read through libical: what each kind of event and repetition rule becomes,
// times in UTC and in named zones turned into the local time of the TZ in force, the
// occurrences over a span of days with dates taken out, added and changed, to-dos and journal
// entries counted, and text that is no calendar refused.
#include "calendar/calendar_file.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace qb {
namespace {

// 1 January 2027 to 1 January 2028, the span the tests expand over.
constexpr CalendarMoment kFrom{2027, 1, 1, 0, 0};
constexpr CalendarMoment kTo{2028, 1, 1, 0, 0};

// A calendar of the given content lines (CR LF added) inside BEGIN/END:VCALENDAR.
std::string Calendar(const std::vector<std::string>& lines) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// One VEVENT of the given properties, with a UID.
std::vector<std::string> Event(std::vector<std::string> properties, const std::string& uid = "e1") {
    properties.insert(properties.begin(), {"BEGIN:VEVENT", "UID:" + uid});
    properties.push_back("END:VEVENT");
    return properties;
}

CalendarContents ReadOne(const std::vector<std::string>& properties) {
    return ReadCalendar(Calendar(Event(properties)), kFrom, kTo);
}

std::string Text(const CalendarMoment& m) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", m.year, m.month, m.day, m.hour,
                  m.minute);
    return text;
}

std::string Starts(const CalendarEvent& event) {
    std::string text;
    for (const CalendarSpan& span : event.occurrences) {
        text += (text.empty() ? "" : ", ") + Text(span.start);
    }
    return text;
}

// The TZ of this process for a test, put back (and the C library told) afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : guard_("TZ", std::string(zone)) { tzset(); }
    ~LocalZone() { tzset(); }

private:
    testing::EnvironmentGuard guard_;
};

TEST(CalendarFile, EventTextAndFirstOccurrence) {
    const LocalZone zone("Europe/Berlin");
    struct Case {
        const char* what;
        std::vector<std::string> properties;
        bool allDay;
        std::string start;
        std::string end;
    };
    const std::vector<Case> kCases = {
        {"a day",
         {"DTSTART;VALUE=DATE:20270105", "DTEND;VALUE=DATE:20270106"},
         true,
         "2027-01-05 00:00",
         "2027-01-06 00:00"},
        {"a day without an end lasts the day",
         {"DTSTART;VALUE=DATE:20270105"},
         true,
         "2027-01-05 00:00",
         "2027-01-06 00:00"},
        {"three days",
         {"DTSTART;VALUE=DATE:20270105", "DTEND;VALUE=DATE:20270108"},
         true,
         "2027-01-05 00:00",
         "2027-01-08 00:00"},
        {"UTC in winter",
         {"DTSTART:20270105T083000Z", "DTEND:20270105T093000Z"},
         false,
         "2027-01-05 09:30",
         "2027-01-05 10:30"},
        {"UTC in summer",
         {"DTSTART:20270705T083000Z"},
         false,
         "2027-07-05 10:30",
         "2027-07-05 10:30"},
        {"UTC late in the evening is the next local day",
         {"DTSTART:20270105T233000Z"},
         false,
         "2027-01-06 00:30",
         "2027-01-06 00:30"},
        {"a zone the TZID names",
         {"DTSTART;TZID=America/New_York:20270105T090000", "DURATION:PT90M"},
         false,
         "2027-01-05 15:00",
         "2027-01-05 16:30"},
        {"floating time stands as written",
         {"DTSTART:20270105T090000"},
         false,
         "2027-01-05 09:00",
         "2027-01-05 09:00"},
        {"so does a time in a zone nobody knows",
         {"DTSTART;TZID=Nowhere/Atlantis:20270105T090000"},
         false,
         "2027-01-05 09:00",
         "2027-01-05 09:00"},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> properties = c.properties;
        properties.push_back("SUMMARY:Dentist\\, Dr. Ames");
        properties.push_back("DESCRIPTION:bring the forms\\nand the card;");
        const CalendarContents contents = ReadOne(properties);
        ASSERT_EQ(contents.error, "") << c.what;
        ASSERT_EQ(contents.events.size(), 1u) << c.what;
        const CalendarEvent& event = contents.events[0];
        EXPECT_EQ(event.summary, "Dentist, Dr. Ames") << c.what;
        EXPECT_EQ(event.description, "bring the forms\nand the card;") << c.what;
        EXPECT_EQ(event.allDay, c.allDay) << c.what;
        EXPECT_EQ(Text(event.first.start), c.start) << c.what;
        EXPECT_EQ(Text(event.first.end), c.end) << c.what;
        EXPECT_EQ(event.repeat.frequency, RepeatFrequency::None) << c.what;
        EXPECT_TRUE(event.occurrences.empty()) << c.what;
    }
}

TEST(CalendarFile, TheBlanksADescriptionStartsWithAreKept) {
    struct Case {
        const char* what;
        std::string line;
        std::string description;
    };
    const std::vector<Case> kCases = {
        {"plain", "DESCRIPTION:  two blanks\\n  and two", "  two blanks\n  and two"},
        {"folded in the blanks", "DESCRIPTION: \r\n  x", "  x"},
        {"after a parameter", "DESCRIPTION;LANGUAGE=en:   three", "   three"},
        {"after a quoted colon", "description;ALTREP=\"cid:a:b\": one", " one"},
        {"none", "DESCRIPTION:none", "none"},
        {"blanks alone", "DESCRIPTION:   ", "   "},
    };
    for (const Case& c : kCases) {
        const CalendarContents contents =
            ReadOne({"DTSTART;VALUE=DATE:20270105", "SUMMARY:  summary", c.line});
        ASSERT_EQ(contents.events.size(), 1u) << c.what;
        EXPECT_EQ(contents.events[0].description, c.description) << c.what;
        EXPECT_EQ(contents.events[0].summary, "summary") << c.what;
    }
}

TEST(CalendarFile, TheFilesOwnZoneComesBeforeTheSystemsOfThatName) {
    const LocalZone zone("UTC");
    // A zone called Europe/Berlin that the file defines as five hours ahead all year.
    const std::string text = Calendar(
        {"BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:STANDARD", "DTSTART:19700101T000000",
         "TZOFFSETFROM:+0500", "TZOFFSETTO:+0500", "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT",
         "UID:z", "DTSTART;TZID=Europe/Berlin:20270105T090000", "SUMMARY:x", "END:VEVENT"});
    const CalendarContents contents = ReadCalendar(text, kFrom, kTo);
    ASSERT_EQ(contents.events.size(), 1u);
    EXPECT_EQ(Text(contents.events[0].first.start), "2027-01-05 04:00");
}

TEST(CalendarFile, WhatARuleAsksFor) {
    struct Case {
        const char* rule;
        RepeatFrequency frequency;
        int interval;
        bool count;
        bool until;
        bool onStartDay;
    };
    const Case kCases[] = {
        {"FREQ=YEARLY", RepeatFrequency::Yearly, 1, false, false, true},
        {"FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=10", RepeatFrequency::Yearly, 1, false, false, true},
        {"FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=10", RepeatFrequency::Yearly, 1, false, false, false},
        {"FREQ=YEARLY;BYDAY=2SU;BYMONTH=3", RepeatFrequency::Yearly, 1, false, false, false},
        {"FREQ=YEARLY;INTERVAL=2", RepeatFrequency::Yearly, 2, false, false, true},
        {"FREQ=YEARLY;COUNT=5", RepeatFrequency::Yearly, 1, true, false, true},
        {"FREQ=YEARLY;UNTIL=20300310", RepeatFrequency::Yearly, 1, false, true, true},
        {"FREQ=MONTHLY", RepeatFrequency::Monthly, 1, false, false, true},
        {"FREQ=MONTHLY;BYMONTHDAY=10", RepeatFrequency::Monthly, 1, false, false, true},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", RepeatFrequency::Monthly, 1, false, false, false},
        {"FREQ=MONTHLY;BYMONTH=3", RepeatFrequency::Monthly, 1, false, false, false},
        {"FREQ=MONTHLY;BYDAY=2TU", RepeatFrequency::Monthly, 1, false, false, false},
        {"FREQ=WEEKLY", RepeatFrequency::Other, 1, false, false, true},
        {"FREQ=DAILY;INTERVAL=3", RepeatFrequency::Other, 3, false, false, true},
    };
    for (const Case& c : kCases) {
        const CalendarContents contents =
            ReadOne({"DTSTART;VALUE=DATE:20270310", "SUMMARY:x", std::string("RRULE:") + c.rule});
        ASSERT_EQ(contents.events.size(), 1u) << c.rule;
        const CalendarRepeat& r = contents.events[0].repeat;
        EXPECT_EQ(r.frequency, c.frequency) << c.rule;
        EXPECT_EQ(r.interval, c.interval) << c.rule;
        EXPECT_EQ(r.count, c.count) << c.rule;
        EXPECT_EQ(r.until, c.until) << c.rule;
        EXPECT_EQ(r.onStartDay, c.onStartDay) << c.rule;
        EXPECT_FALSE(r.exceptions) << c.rule;
    }
}

TEST(CalendarFile, OccurrencesOverTheDaysAskedFor) {
    const LocalZone zone("Europe/Berlin");
    struct Case {
        const char* what;
        std::vector<std::string> properties;
        bool exceptions;
        std::string starts;
    };
    const std::vector<Case> kCases = {
        {"a rule that began long before",
         {"DTSTART;VALUE=DATE:19910310", "RRULE:FREQ=YEARLY;INTERVAL=2"},
         false,
         "2027-03-10 00:00"},
        {"steps of a hundred days from 1990 keep their phase",
         {"DTSTART;VALUE=DATE:19900101", "RRULE:FREQ=DAILY;INTERVAL=100"},
         false,
         "2027-03-28 00:00, 2027-07-06 00:00, 2027-10-14 00:00"},
        {"COUNT counts from the start, not from the span",
         {"DTSTART;VALUE=DATE:20261220", "RRULE:FREQ=WEEKLY;COUNT=4"},
         false,
         "2027-01-03 00:00, 2027-01-10 00:00"},
        {"UNTIL ends it",
         {"DTSTART;VALUE=DATE:20271201", "RRULE:FREQ=DAILY;UNTIL=20271203"},
         false,
         "2027-12-01 00:00, 2027-12-02 00:00, 2027-12-03 00:00"},
        {"nothing past the span",
         {"DTSTART;VALUE=DATE:20271230", "RRULE:FREQ=DAILY"},
         false,
         "2027-12-30 00:00, 2027-12-31 00:00"},
        {"an EXDATE takes one out",
         {"DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;COUNT=3", "EXDATE;VALUE=DATE:20270111"},
         true,
         "2027-01-04 00:00, 2027-01-18 00:00"},
        {"an EXDATE in the event's zone",
         {"DTSTART;TZID=America/New_York:20270104T090000", "RRULE:FREQ=WEEKLY;COUNT=3",
          "EXDATE;TZID=America/New_York:20270111T090000"},
         true,
         "2027-01-04 15:00, 2027-01-18 15:00"},
        {"an RDATE adds one",
         {"DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;COUNT=2", "RDATE;VALUE=DATE:20270107"},
         true,
         "2027-01-04 00:00, 2027-01-07 00:00, 2027-01-11 00:00"},
        {"RDATE alone, DTSTART the first",
         {"DTSTART;VALUE=DATE:20270104", "RDATE;VALUE=DATE:20270201,20270301"},
         true,
         "2027-01-04 00:00, 2027-02-01 00:00, 2027-03-01 00:00"},
        {"a rule that never happens",
         {"DTSTART;VALUE=DATE:20270130", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"},
         false,
         ""},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> properties = c.properties;
        properties.push_back("SUMMARY:x");
        const CalendarContents contents = ReadOne(properties);
        ASSERT_EQ(contents.events.size(), 1u) << c.what;
        EXPECT_EQ(contents.events[0].repeat.exceptions, c.exceptions) << c.what;
        EXPECT_EQ(Starts(contents.events[0]), c.starts) << c.what;
    }
}

TEST(CalendarFile, AChangedOccurrenceReplacesTheOneItChanges) {
    const std::string text =
        Calendar({"BEGIN:VEVENT", "UID:weekly", "DTSTART;VALUE=DATE:20270104",
                  "RRULE:FREQ=WEEKLY;COUNT=3", "SUMMARY:Choir", "END:VEVENT", "BEGIN:VEVENT",
                  "UID:weekly", "RECURRENCE-ID;VALUE=DATE:20270111", "DTSTART;VALUE=DATE:20270112",
                  "SUMMARY:Choir (Tuesday)", "END:VEVENT"});
    const CalendarContents contents = ReadCalendar(text, kFrom, kTo);
    ASSERT_EQ(contents.events.size(), 2u);
    EXPECT_TRUE(contents.events[0].repeat.exceptions);
    EXPECT_EQ(Starts(contents.events[0]), "2027-01-04 00:00, 2027-01-18 00:00");
    EXPECT_EQ(contents.events[1].summary, "Choir (Tuesday)");
    EXPECT_EQ(Starts(contents.events[1]), "2027-01-12 00:00");
}

TEST(CalendarFile, OccurrencesAreCappedAndSaySo) {
    const CalendarContents contents =
        ReadOne({"DTSTART:20270101T000000", "RRULE:FREQ=MINUTELY", "SUMMARY:every minute"});
    ASSERT_EQ(contents.events.size(), 1u);
    EXPECT_EQ(contents.events[0].occurrences.size(), kMaxOccurrences);
    EXPECT_TRUE(contents.events[0].occurrencesCut);
}

TEST(CalendarFile, ToDosAndJournalsAreCountedOnly) {
    const std::string text = Calendar(
        {"BEGIN:VTODO", "UID:t1", "SUMMARY:buy milk", "END:VTODO", "BEGIN:VTODO", "UID:t2",
         "SUMMARY:call", "DUE;VALUE=DATE:20270105", "END:VTODO", "BEGIN:VJOURNAL", "UID:j1",
         "DTSTART;VALUE=DATE:20270105", "SUMMARY:diary", "END:VJOURNAL", "BEGIN:VEVENT", "UID:e",
         "DTSTART;VALUE=DATE:20270105", "SUMMARY:event", "END:VEVENT",
         // An event without a start, or one that cannot be read, has no day to go to.
         "BEGIN:VEVENT", "UID:n", "SUMMARY:no start", "END:VEVENT", "BEGIN:VEVENT", "UID:g",
         "DTSTART:garbage", "SUMMARY:bad start", "END:VEVENT"});
    const CalendarContents contents = ReadCalendar(text, kFrom, kTo);
    EXPECT_EQ(contents.toDos, 2);
    EXPECT_EQ(contents.journals, 1);
    EXPECT_EQ(contents.undated, 2);
    ASSERT_EQ(contents.events.size(), 1u);
    EXPECT_EQ(contents.events[0].summary, "event");
}

TEST(CalendarFile, SeveralCalendarsInARow) {
    const std::string text = Calendar(Event({"DTSTART;VALUE=DATE:20270105", "SUMMARY:one"})) +
                             Calendar(Event({"DTSTART;VALUE=DATE:20270106", "SUMMARY:two"}));
    const CalendarContents contents = ReadCalendar(text, kFrom, kTo);
    ASSERT_EQ(contents.events.size(), 2u);
    EXPECT_EQ(contents.events[1].summary, "two");
}

TEST(CalendarFile, TextThatIsNoCalendarIsRefused) {
    const std::vector<std::string> kTexts = {
        "",
        "Dentist at 10\r\nbring the forms\r\n",
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270105\r\nSUMMARY:x\r\nEND:VEVENT\r\n",
        std::string("BEGIN:VCALENDAR\r\n\0\r\nEND:VCALENDAR\r\n", 34),
        "\x89PNG\r\n\x1a\n binary",
    };
    for (const std::string& text : kTexts) {
        const CalendarContents contents = ReadCalendar(text, kFrom, kTo);
        EXPECT_NE(contents.error, "") << text;
        EXPECT_TRUE(contents.events.empty()) << text;
    }
}

} // namespace
} // namespace qb
