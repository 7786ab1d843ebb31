// The iCalendar export read back by libical, a real iCalendar library: the events' dates and
// repeat rules expanded into occurrences (a monthly note of the 31st only in long months, a
// yearly note of 29 February only in leap years), summaries and descriptions converted from
// code page 437 and unescaped, long lines unfolded; and the escaping and folding themselves.
#include "datebook_fixture.h"
#include "ics_export.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::ScratchDirectory;

// The notes folder's path the events are exported under.
constexpr const char* kFolder = "/home/ann/notes";

// Two tests compare escaping and folding with exact text; the other two write notes to a scratch
// folder, export them with WriteIcs into a string and check what libical makes of it.
// ParseCalendar does the reading and returns events by UID, the note's file name followed by
// @quillbook. It reports problems as test failures but still returns what it has, so callers check
// the number of events before relying on it. Today's date is passed in, never taken from the
// clock, so the expected years stay fixed.
TEST(IcsExport, TextValuesAreEscaped) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // A real line break becomes a backslash and an n, while a backslash and an n already in the
    // text become two backslashes and an n. The two must stay distinct or they could not be told
    // apart on reading, so a backslash added by the escaping must not be escaped again.
    const Case kCases[] = {
        {"plain", "plain"}, {"a,b;c\\d", "a\\,b\\;c\\\\d"},   {"two\nlines", "two\\nlines"},
        {"\\n", "\\\\n"},   {"colon: stays", "colon: stays"}, {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IcsEscape(c.text), c.escaped) << c.text;
    }
}

// The limit counts bytes without the closing CR LF. A continuation line starts with a space that
// counts towards its 75, which leaves room for 74 bytes: 150 b's therefore split into 75, 74 and
// 1.
TEST(IcsExport, LongLinesFoldAt75BytesBetweenCharacters) {
    const std::string a75(75, 'a');
    const std::string a76(76, 'a');
    // "é" is two bytes: 74 a's and an é make 76 bytes, so the é moves to the next line whole.
    const std::string a74e = std::string(74, 'a') + "é";
    struct Case {
        const char* what;
        std::string line;
        std::string folded;
    };
    const std::vector<Case> kCases = {
        {"short", "SUMMARY:x", "SUMMARY:x\r\n"},
        {"75 bytes fit", a75, a75 + "\r\n"},
        {"76 bytes fold", a76, a75 + "\r\n a\r\n"},
        {"a character is never split", a74e, std::string(74, 'a') + "\r\n é\r\n"},
        {"the next line holds 74 more", std::string(75 + 74 + 1, 'b'),
         std::string(75, 'b') + "\r\n " + std::string(74, 'b') + "\r\n b\r\n"},
        {"empty", "", "\r\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IcsContentLine(c.line), c.folded) << c.what;
    }
}

// UIDs written out: FNV-1a of the folder's path, "/" and the note's name, worked out apart
// from the program (python3: the 64-bit FNV-1a of "/home/ann/notes/JAN593.NOT").
TEST(IcsExport, EachFolderGivesItsNotesUidsOfTheirOwn) {
    struct Case {
        const char* folder;
        const char* fileName;
        const char* uid;
    };
    const Case kCases[] = {
        {"/home/ann/notes", "JAN593.NOT", "bf7be54469fa048b@quillbook"},
        {"/home/ann/notes", "JAN594.NOT", "7d45ac6fc9c2c852@quillbook"},
        {"/home/bob/notes", "JAN593.NOT", "643a1b1450fb572f@quillbook"},
        {"/", "MMM5YY.NOT", "2c9cff8b2996b9aa@quillbook"}, // "//MMM5YY.NOT"
        {"", "", "af63a24c860189fe@quillbook"},            // "/" alone
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IcsEventUid(c.folder, c.fileName), c.uid) << c.folder << " " << c.fileName;
    }
}

TEST(IcsExport, EveryEventHasASummary) {
    struct Case {
        const char* fileName;
        std::vector<std::string> lines;
        const char* summary;
    };
    const Case kCases[] = {
        {"JAN593.NOT", {"Dentist at 10", "bring the forms"}, "Dentist at 10"},
        {"JAN593.NOT", {"", "   ", "  second thoughts", "x"}, "second thoughts"},
        {"JAN593.NOT", {}, "Note JAN 5, 93"},
        {"DEC2593.NOT", {"", "  "}, "Note DEC 25, 93"},
        {"MMM5YY.NOT", {}, "Note MMM 5, YY"},
        {"FEB29YY.NOT", {}, "Note FEB 29, YY"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IcsSummary(c.fileName, c.lines), c.summary) << c.fileName;
    }
}

// An event of the parsed calendar.
struct Event {
    std::string summary;
    std::string description;
    std::string dtstart;
    // The end is the first day after the event, so a note for 5 January 1993 ends on 1993-01-06.
    std::string dtend;
    std::string rule; // the RRULE as libical writes it back (in its own order), or ""
    std::vector<std::string> occurrences; // the first ones, as YYYY-MM-DD
};

std::string DateOf(const icaltimetype& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

struct CalendarDeleter {
    // Freeing the calendar also frees the components inside it. Those met while walking it are
    // borrowed and must not be freed, and whatever is kept of them has to be copied first.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// Parses the calendar and expands every event's first `count` occurrences; events by UID.
std::map<std::string, Event> ParseCalendar(const std::string& text, size_t count) {
    std::map<std::string, Event> events;
    std::unique_ptr<icalcomponent, CalendarDeleter> calendar(icalparser_parse_string(text.c_str()));
    if (!calendar) {
        ADD_FAILURE() << "libical cannot parse the calendar";
        return events;
    }
    EXPECT_EQ(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
    // The calendar itself remembers the position of this walk, so a second walk over it must not
    // start inside the loop. Asking for any kind of component lets an unexpected one fail the
    // check below and not be skipped.
    for (icalcomponent* c = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(calendar.get(), ICAL_ANY_COMPONENT)) {
        EXPECT_EQ(icalcomponent_isa(c), ICAL_VEVENT_COMPONENT);
        // libical records every problem it meets as an X-LIC-ERROR property.
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
            ADD_FAILURE() << "libical: " << icalproperty_get_xlicerror(p);
        }
        // The iCalendar standard requires this property in each event.
        EXPECT_NE(icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY), nullptr);
        Event event;
        const char* summary = icalcomponent_get_summary(c);
        const char* description = icalcomponent_get_description(c);
        // The marker keeps a missing property apart from an empty one. Both texts are copied, as
        // libical's strings belong to the component.
        event.summary = summary != nullptr ? summary : "(none)";
        event.description = description != nullptr ? description : "(none)";
        const icaltimetype start = icalcomponent_get_dtstart(c);
        EXPECT_TRUE(start.is_date) << "an all-day event";
        event.dtstart = DateOf(start);
        event.dtend = DateOf(icalcomponent_get_dtend(c));
        if (icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            // The cast is there because libical takes a non-const pointer. The text it returns
            // lives in memory libical manages, so it is copied at once.
            event.rule = icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule));
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            // These rules have no end, so the count is what stops the loop. The null time covers a
            // rule that runs out sooner.
            for (icaltimetype t = icalrecur_iterator_next(it);
                 !icaltime_is_null_time(t) && event.occurrences.size() < count;
                 t = icalrecur_iterator_next(it)) {
                event.occurrences.push_back(DateOf(t));
            }
            icalrecur_iterator_free(it);
        } else {
            // An event without a rule happens once, on its start date.
            event.occurrences.push_back(event.dtstart);
        }
        const char* uid = icalcomponent_get_uid(c);
        // Inserting fails when the UID is already there: the first event is kept and the second is
        // reported.
        EXPECT_TRUE(events.emplace(uid != nullptr ? uid : "", event).second)
            << "a second event with the UID " << (uid != nullptr ? uid : "");
    }
    return events;
}

TEST(IcsExport, LibicalReadsTheNotesAsRepeatingAllDayEvents) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Dentist at 10\xFF\r\nbring the forms\xFF\r\n");
    dir.Write("MAR3124.NOT", "clocks forward\r\n");
    dir.Write("JUN1525.NOT", "");
    dir.Write("JUL425.NOT", "\r\nsecond line\r\n");
    dir.Write("MMM31YY.NOT", "month end; pay, or else\\\r\n");
    dir.Write("FEB29YY.NOT", "leap day\r\n");
    dir.Write("DEC25YY.NOT", "Christmas\r\n\r\n\x9B"
                             "5 for the \x82tude\r\n");
    dir.Write("FEB2993.NOT", "a day 1993 does not have\r\n");
    dir.Write("README.NOT", "not a day's note\r\n");
    // A first line of 120 characters, many of them two or three bytes long in UTF-8.
    std::string longLine;
    std::string longLineUtf8;
    for (int i = 0; i < 40; ++i) {
        longLine += "\x82\xC4x";
        longLineUtf8 += "é─x";
    }
    dir.Write("MMM5YY.NOT", longLine + "\r\n");

    DosFiles files(dir.path());
    std::ostringstream out;
    const ReportResult result =
        WriteIcs(files, kFolder, LocalTime{2025, 3, 10, 12, 0, 0, 0}, "20250310T110000Z", out);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.notes, 8);
    const std::string text = out.str();
    size_t longest = 0;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        longest = std::max(longest, end - start);
    }
    EXPECT_LE(longest, 75u) << "content lines are folded";

    const std::map<std::string, Event> events = ParseCalendar(text, 8);
    struct Expected {
        const char* fileName;
        const char* summary;
        const char* description;
        const char* dtend;
        const char* rule;
        std::vector<std::string> occurrences;
    };
    const Expected kExpected[] = {
        {"JAN593.NOT",
         "Dentist at 10",
         "Dentist at 10\nbring the forms",
         "1993-01-06",
         "",
         {"1993-01-05"}},
        {"MAR3124.NOT", "clocks forward", "clocks forward", "2024-04-01", "", {"2024-03-31"}},
        // Every event has a summary; an empty note has no description, as an empty value is
        // not one.
        {"JUN1525.NOT", "Note JUN 15, 25", "(none)", "2025-06-16", "", {"2025-06-15"}},
        {"JUL425.NOT", "second line", "\nsecond line", "2025-07-05", "", {"2025-07-04"}},
        {"MMM31YY.NOT",
         "month end; pay, or else\\",
         "month end; pay, or else\\",
         "2025-02-01",
         "FREQ=MONTHLY;BYMONTHDAY=31",
         {"2025-01-31", "2025-03-31", "2025-05-31", "2025-07-31", "2025-08-31", "2025-10-31",
          "2025-12-31", "2026-01-31"}},
        {"MMM5YY.NOT",
         longLineUtf8.c_str(),
         longLineUtf8.c_str(),
         "2025-01-06",
         "FREQ=MONTHLY;BYMONTHDAY=5",
         {"2025-01-05", "2025-02-05", "2025-03-05", "2025-04-05", "2025-05-05", "2025-06-05",
          "2025-07-05", "2025-08-05"}},
        {"FEB29YY.NOT",
         "leap day",
         "leap day",
         "2028-03-01",
         "FREQ=YEARLY;BYMONTHDAY=29;BYMONTH=2",
         {"2028-02-29", "2032-02-29", "2036-02-29", "2040-02-29", "2044-02-29", "2048-02-29",
          "2052-02-29", "2056-02-29"}},
        {"DEC25YY.NOT",
         "Christmas",
         "Christmas\n\n¢5 for the étude",
         "2025-12-26",
         "FREQ=YEARLY;BYMONTHDAY=25;BYMONTH=12",
         {"2025-12-25", "2026-12-25", "2027-12-25", "2028-12-25", "2029-12-25", "2030-12-25",
          "2031-12-25", "2032-12-25"}},
    };
    EXPECT_EQ(events.size(), std::size(kExpected));
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.fileName);
        const auto found = events.find(IcsEventUid(kFolder, e.fileName));
        ASSERT_NE(found, events.end());
        const Event& event = found->second;
        EXPECT_EQ(event.summary, e.summary);
        EXPECT_EQ(event.description, e.description);
        EXPECT_EQ(event.dtstart, e.occurrences.front());
        EXPECT_EQ(event.dtend, e.dtend);
        EXPECT_EQ(event.rule, e.rule);
        EXPECT_EQ(event.occurrences, e.occurrences);
    }
}

// Daily notes are dated in the hundred years around today; monthly and yearly notes start in
// today's year.
TEST(IcsExport, TheYearsComeFromToday) {
    ScratchDirectory dir;
    dir.Write("JAN505.NOT", "a\r\n");
    dir.Write("JAN593.NOT", "b\r\n");
    dir.Write("MMM1YY.NOT", "c\r\n");
    dir.Write("FEB29YY.NOT", "d\r\n");
    struct Case {
        int16_t year;
        const char* jan505;
        const char* jan593;
        const char* monthly;
        const char* yearly;
    };
    const Case kCases[] = {
        {1993, "2005-01-05", "1993-01-05", "1993-01-01", "1996-02-29"},
        {1950, "1905-01-05", "1993-01-05", "1950-01-01", "1952-02-29"},
        {2044, "2005-01-05", "2093-01-05", "2044-01-01", "2044-02-29"},
        {2097, "2105-01-05", "2093-01-05", "2097-01-01", "2104-02-29"},
    };
    for (const Case& c : kCases) {
        DosFiles files(dir.path());
        std::ostringstream out;
        WriteIcs(files, kFolder, LocalTime{c.year, 6, 1, 0, 0, 0, 0}, "20250101T000000Z", out);
        const std::map<std::string, Event> events = ParseCalendar(out.str(), 1);
        SCOPED_TRACE(c.year);
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events.at(IcsEventUid(kFolder, "JAN505.NOT")).dtstart, c.jan505);
        EXPECT_EQ(events.at(IcsEventUid(kFolder, "JAN593.NOT")).dtstart, c.jan593);
        EXPECT_EQ(events.at(IcsEventUid(kFolder, "MMM1YY.NOT")).dtstart, c.monthly);
        EXPECT_EQ(events.at(IcsEventUid(kFolder, "FEB29YY.NOT")).dtstart, c.yearly);
    }
}

// The events of one calendar's text, from the first BEGIN:VEVENT to the last END:VEVENT.
std::string EventsOf(const std::string& calendar) {
    const size_t first = calendar.find("BEGIN:VEVENT\r\n");
    const size_t end = calendar.rfind("END:VEVENT\r\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    return calendar.substr(first, end + 12 - first);
}

// Two folders with notes of the same names, exported into one calendar, are all its events,
// the same notes read again replace their events: each note's UID is its folder's own.
TEST(IcsExport, TwoFoldersInOneCalendar) {
    ScratchDirectory home;
    ScratchDirectory work;
    for (const ScratchDirectory* dir : {&home, &work}) {
        dir->Write("JAN593.NOT", "Dentist\r\n");
        dir->Write("MMM5YY.NOT", "rent\r\n");
    }
    const auto calendarOf = [](const ScratchDirectory& dir, const char* folder) {
        DosFiles files(dir.path());
        std::ostringstream out;
        EXPECT_EQ(
            WriteIcs(files, folder, LocalTime{1993, 1, 5, 0, 0, 0, 0}, "19930105T000000Z", out)
                .notes,
            2);
        return out.str();
    };
    const std::string homeCalendar = calendarOf(home, "/home/ann/notes");
    const std::string workCalendar = calendarOf(work, "/srv/office/notes");
    const std::string both = homeCalendar.substr(0, homeCalendar.find("BEGIN:VEVENT")) +
                             EventsOf(homeCalendar) + EventsOf(workCalendar) + "END:VCALENDAR\r\n";
    EXPECT_EQ(ParseCalendar(both, 1).size(), 4u) << both;
    EXPECT_EQ(calendarOf(home, "/home/ann/notes"), homeCalendar) << "exported again, the same";
}

} // namespace
} // namespace qb
