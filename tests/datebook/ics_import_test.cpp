// The import of another calendar's events into the notes, from the facts platform/calendar
// reads: the text as note lines (code page 437, wrapped, the stand-in summary, the time of a
// timed event), the note each kind of event goes to, lines added after what a note holds and
// never twice, the 159-line limit, notes that cannot be written left as they are, and the dry
// run, which writes nothing.
#include "ics_import.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

// Today of the tests: the hundred years the calendar shows are 1943-2042.
constexpr Date kToday{1, 5, 1993};

CalendarMoment At(int year, int month, int day, int hour = 0, int minute = 0) {
    return {static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day),
            static_cast<int16_t>(hour), static_cast<int16_t>(minute)};
}

CalendarMoment DaysAfter(CalendarMoment moment, int days) {
    Date date{moment.month, moment.day, moment.year};
    for (int i = 0; i < days; ++i) {
        NextDay(date);
    }
    return At(date.year, date.month, date.day, moment.hour, moment.minute);
}

// A day-long event of `days` days from its start.
CalendarEvent DayEvent(const std::string& summary, const std::string& description,
                       CalendarMoment start, int days = 1) {
    CalendarEvent event;
    event.summary = summary;
    event.description = description;
    event.allDay = true;
    event.first = {start, DaysAfter(start, days)};
    return event;
}

CalendarEvent TimedEvent(const std::string& summary, CalendarMoment start) {
    CalendarEvent event;
    event.summary = summary;
    event.first = {start, start};
    return event;
}

CalendarEvent Repeating(CalendarEvent event, RepeatFrequency frequency, CalendarRepeat repeat,
                        const std::vector<CalendarMoment>& starts = {}, int days = 1) {
    repeat.frequency = frequency;
    event.repeat = repeat;
    for (const CalendarMoment& start : starts) {
        event.occurrences.push_back({start, event.allDay ? DaysAfter(start, days) : start});
    }
    return event;
}

struct Imported {
    ImportCounts counts;
    std::string out;
    std::string err;
};

Imported Import(const ScratchDirectory& folder, const std::vector<CalendarEvent>& events,
                bool dryRun = false, int toDos = 0, int journals = 0, int undated = 0) {
    CalendarContents calendar;
    calendar.events = events;
    calendar.toDos = toDos;
    calendar.journals = journals;
    calendar.undated = undated;
    DosFiles files(folder.path());
    std::ostringstream out;
    std::ostringstream err;
    Imported imported;
    imported.counts = ImportCalendar(files, calendar, kToday, dryRun, out, err);
    imported.out = out.str();
    imported.err = err.str();
    return imported;
}

// Every file of the folder with its bytes: "NAME=bytes|".
std::string Contents(const ScratchDirectory& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += name + "=" + folder.Read(name) + "|";
    }
    return text;
}

std::string Lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

TEST(IcsImport, TextBecomesCodePage437) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const std::vector<Case> kCases = {
        {"Dentist at 10", "Dentist at 10"},
        {"Köln, Café, Ångström, ½ £5", "K\x94ln, Caf\x82, \x8Fngstr\x94m, \xAB \x9C"
                                       "5"},
        {"box ║ ░ ∞ ≥ σ", "box \xBA \xB0 \xEC \xF2 \xE5"},
        // No form in the code page: "?".
        {"– “quoted” € ☃ 日本", "? ?quoted? ? ? ??"},
        // A no-break space and a tab are blanks: code 255 is the editor's hard line end.
        {"a\xC2\xA0"
         "b\tc",
         "a b c"},
        {"ÿ stays ÿ", "\x98 stays \x98"},
        // Other control characters, and broken UTF-8, are no text.
        {"bell\x07 esc\x1B", "bell? esc?"},
        {"cut \xC3", "cut ?"},
        {"stray \x80\xBF end", "stray ?? end"},
        // The PC's symbols come back as the codes below 32 they stand for.
        {"☺ ♥ ♪", "\x01 \x03 \x0D"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ImportedText(c.utf8), c.cp437) << c.utf8;
        EXPECT_EQ(ImportedText(c.utf8).find('\xFF'), std::string::npos) << c.utf8;
    }
}

TEST(IcsImport, LongLinesWrapAtBlanks) {
    const std::string word200(200, 'a');
    const std::string word100(100, 'b');
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> lines;
    };
    const std::vector<Case> kCases = {
        {"255 fit", std::string(255, 'x'), {std::string(255, 'x')}},
        {"broken at the last blank that fits",
         word200 + " " + word100 + " c",
         {word200, word100 + " c"}},
        {"a blank at 255 lets 255 fit",
         std::string(255, 'x') + " yz",
         {std::string(255, 'x'), "yz"}},
        {"no blank: cut after 255",
         std::string(600, 'z'),
         {std::string(255, 'z'), std::string(255, 'z'), std::string(90, 'z')}},
        {"empty", "", {""}},
    };
    for (const Case& c : kCases) {
        const std::vector<std::string> lines = WrapImportedLine(c.line);
        EXPECT_EQ(lines, c.lines) << c.what;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), kMaxImportLineBytes) << c.what;
        }
    }
}

TEST(IcsImport, AnEventsLines) {
    struct Case {
        const char* what;
        std::string summary;
        std::string description;
        bool timed;
        std::string fileName;
        std::vector<std::string> lines;
    };
    const std::vector<Case> kCases = {
        {"summary alone", "Dentist", "", false, "JAN593.NOT", {"Dentist"}},
        {"summary and description",
         "Dentist",
         "bring the forms\nand the card",
         false,
         "JAN593.NOT",
         {"Dentist", "bring the forms", "and the card"}},
        {"timed",
         "Dentist",
         "bring the forms",
         true,
         "JAN593.NOT",
         {"09:30 Dentist", "bring the forms"}},
        {"the description starts with the summary: as it stands",
         "Dentist",
         "\n  Dentist\nbring the forms",
         false,
         "JAN593.NOT",
         {"", "  Dentist", "bring the forms"}},
        {"so with a time too",
         "Dentist",
         "Dentist\nbring the forms",
         true,
         "JAN593.NOT",
         {"09:30 Dentist", "bring the forms"}},
        {"the stand-in summary without a description",
         "Note JAN 5, 93",
         "",
         false,
         "JAN593.NOT",
         {}},
        {"of a monthly note", "Note MMM 5, YY", "", false, "MMM5YY.NOT", {}},
        {"another note's stand-in is a summary",
         "Note JAN 6, 93",
         "",
         false,
         "JAN593.NOT",
         {"Note JAN 6, 93"}},
        {"the stand-in with a description",
         "Note JAN 5, 93",
         "text",
         false,
         "JAN593.NOT",
         {"Note JAN 5, 93", "text"}},
        {"nothing at all", "", "", false, "JAN593.NOT", {}},
        {"blank lines at the end dropped",
         "Dentist",
         "forms\n\n  \n",
         false,
         "JAN593.NOT",
         {"Dentist", "forms"}},
        {"converted", "Café", "½ ☃", false, "JAN593.NOT", {"Caf\x82", "\xAB ?"}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ImportedEventLines(c.summary, c.description, c.timed, At(1993, 1, 5, 9, 30),
                                     c.fileName),
                  c.lines)
            << c.what;
    }
}

TEST(IcsImport, EachKindOfEventGoesToItsNotes) {
    const CalendarRepeat forEver;
    CalendarRepeat everyOther;
    everyOther.interval = 2;
    CalendarRepeat fiveTimes;
    fiveTimes.count = true;
    CalendarRepeat onAnotherDay;
    onAnotherDay.onStartDay = false;
    CalendarRepeat withExceptions;
    withExceptions.exceptions = true;
    CalendarRepeat untilSome;
    untilSome.until = true;
    struct Case {
        const char* what;
        CalendarEvent event;
        std::string contents;
    };
    const std::vector<Case> kCases = {
        {"a day", DayEvent("Dentist", "bring the forms", At(1993, 1, 5)),
         "JAN593.NOT=Dentist\r\nbring the forms\r\n|"},
        {"a time", TimedEvent("Dentist", At(2005, 12, 25, 9, 5)), "DEC2505.NOT=09:05 Dentist\r\n|"},
        {"three days", DayEvent("Trip", "", At(1993, 1, 30), 3),
         "FEB193.NOT=Trip\r\n|JAN3093.NOT=Trip\r\n|JAN3193.NOT=Trip\r\n|"},
        {"a timed event into the next day",
         [] {
             CalendarEvent e = TimedEvent("Night shift", At(1993, 1, 5, 22, 0));
             e.first.end = At(1993, 1, 6, 6, 0);
             return e;
         }(),
         "JAN593.NOT=22:00 Night shift\r\n|JAN693.NOT=22:00 Night shift\r\n|"},
        {"a timed event to midnight",
         [] {
             CalendarEvent e = TimedEvent("Party", At(1993, 1, 5, 20, 0));
             e.first.end = At(1993, 1, 6, 0, 0);
             return e;
         }(),
         "JAN593.NOT=20:00 Party\r\n|"},
        {"yearly for ever",
         Repeating(DayEvent("Birthday", "", At(1960, 3, 10)), RepeatFrequency::Yearly, forEver),
         "MAR10YY.NOT=Birthday\r\n|"},
        {"monthly for ever",
         Repeating(TimedEvent("Rent", At(1993, 1, 31, 8, 0)), RepeatFrequency::Monthly, forEver),
         "MMM31YY.NOT=08:00 Rent\r\n|"},
        {"every other year: its occurrences",
         Repeating(DayEvent("Games", "", At(1992, 7, 1)), RepeatFrequency::Yearly, everyOther,
                   {At(1994, 7, 1)}),
         "JUL194.NOT=Games\r\n|"},
        {"monthly five times",
         Repeating(DayEvent("Course", "", At(1993, 1, 10)), RepeatFrequency::Monthly, fiveTimes,
                   {At(1993, 1, 10), At(1993, 2, 10)}),
         "FEB1093.NOT=Course\r\n|JAN1093.NOT=Course\r\n|"},
        {"monthly until a day",
         Repeating(DayEvent("Course", "", At(1993, 1, 10)), RepeatFrequency::Monthly, untilSome,
                   {At(1993, 3, 10)}),
         "MAR1093.NOT=Course\r\n|"},
        {"monthly on the second Tuesday",
         Repeating(DayEvent("Club", "", At(1993, 1, 12)), RepeatFrequency::Monthly, onAnotherDay,
                   {At(1993, 2, 9)}),
         "FEB993.NOT=Club\r\n|"},
        {"yearly with a date taken out",
         Repeating(DayEvent("Fair", "", At(1990, 5, 1)), RepeatFrequency::Yearly, withExceptions,
                   {At(1994, 5, 1)}),
         "MAY194.NOT=Fair\r\n|"},
        {"yearly over two days",
         Repeating(DayEvent("Fair", "", At(1990, 5, 1), 2), RepeatFrequency::Yearly, forEver,
                   {At(1993, 5, 1)}, 2),
         "MAY193.NOT=Fair\r\n|MAY293.NOT=Fair\r\n|"},
        {"weekly",
         Repeating(DayEvent("Choir", "", At(1993, 1, 4)), RepeatFrequency::Other, forEver,
                   {At(1993, 1, 4), At(1993, 1, 11)}),
         "JAN1193.NOT=Choir\r\n|JAN493.NOT=Choir\r\n|"},
        {"the stand-in summary: an empty note", DayEvent("Note JAN 5, 93", "", At(1993, 1, 5)),
         "JAN593.NOT=|"},
        {"outside the hundred years", DayEvent("Far", "", At(2043, 1, 5)), ""},
        {"the last of the hundred years", DayEvent("Near", "", At(2042, 12, 31)),
         "DEC3142.NOT=Near\r\n|"},
        {"the first of them", DayEvent("Old", "", At(1943, 1, 1)), "JAN143.NOT=Old\r\n|"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory folder;
        const Imported imported = Import(folder, {c.event});
        EXPECT_EQ(Contents(folder), c.contents) << c.what;
        EXPECT_EQ(imported.err, "") << c.what;
    }
}

TEST(IcsImport, AnEventOverManyDaysFillsAtMost31) {
    ScratchDirectory folder;
    const Imported imported = Import(folder, {DayEvent("Holiday", "", At(1993, 7, 1), 45)});
    const std::vector<std::string> kExpected = {"JUL193.NOT", "JUL3193.NOT"};
    for (const std::string& name : kExpected) {
        EXPECT_EQ(folder.Read(name), "Holiday\r\n") << name;
    }
    EXPECT_FALSE(folder.Exists("AUG193.NOT"));
    EXPECT_EQ(imported.counts.notesWritten, 31);
    EXPECT_EQ(imported.counts.notesCreated, 31);
    EXPECT_EQ(imported.counts.eventsAdded, 1);
}

TEST(IcsImport, TheReportCounts) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", "Dentist\r\n");
    const Imported imported =
        Import(folder,
               {DayEvent("Dentist", "", At(1993, 1, 5)), DayEvent("Lunch", "", At(1993, 1, 5)),
                DayEvent("Trip", "", At(1993, 2, 1), 2), DayEvent("Moon", "", At(2050, 7, 20)),
                DayEvent("Sun", "", At(1900, 1, 1))},
               false, 2, 1, 3);
    EXPECT_EQ(imported.counts.notesWritten, 3);
    EXPECT_EQ(imported.counts.notesCreated, 2);
    EXPECT_EQ(imported.counts.eventsAdded, 2);
    EXPECT_EQ(imported.counts.eventsPresent, 1);
    EXPECT_EQ(imported.counts.datesSkipped, 2);
    EXPECT_EQ(imported.out, "Notes written: 3 (2 new)\n"
                            "Events added: 2\n"
                            "Events already in their notes: 1\n"
                            "To-dos skipped: 2\n"
                            "Journal entries skipped: 1\n"
                            "Events without a start date skipped: 3\n"
                            "Dates skipped (outside 1943-2042): 2\n"
                            "  2050-07-20 Moon\n"
                            "  1900-01-01 Sun\n"
                            "Lines that did not fit (a note holds 159): 0\n");
    EXPECT_EQ(folder.Read("JAN593.NOT"), "Dentist\r\nLunch\r\n");
}

TEST(IcsImport, LinesGoAfterTheLastNonBlankLineAndNeverTwice) {
    ScratchDirectory folder;
    // A note the editor saved, with blank lines after its text, under a name in small letters.
    folder.Write("jan593.not", "Call Ann\r\n\r\n  \r\n");
    folder.Write("MMM5YY.NOT", "Rent\r\n");
    const std::vector<CalendarEvent> events = {
        DayEvent("Dentist", "bring the forms", At(1993, 1, 5)),
        TimedEvent("Lunch", At(1993, 1, 5, 12, 0)),
        Repeating(DayEvent("Rent", "", At(1993, 1, 5)), RepeatFrequency::Monthly, {}),
    };
    const Imported first = Import(folder, events);
    const std::string after = Contents(folder);
    EXPECT_EQ(after, "MMM5YY.NOT=Rent\r\n|"
                     "jan593.not=Call Ann\r\nDentist\r\nbring the forms\r\n12:00 Lunch\r\n|");
    EXPECT_EQ(first.counts.eventsAdded, 2);
    EXPECT_EQ(first.counts.eventsPresent, 1);
    EXPECT_EQ(first.counts.notesWritten, 1);

    const Imported second = Import(folder, events);
    EXPECT_EQ(Contents(folder), after);
    EXPECT_EQ(second.counts.notesWritten, 0);
    EXPECT_EQ(second.counts.eventsAdded, 0);
    EXPECT_EQ(second.counts.eventsPresent, 3);
}

TEST(IcsImport, LinesStandTogetherOrTheEventIsAdded) {
    ScratchDirectory folder;
    // Both lines are there, but not one after the other; the hard line end and trailing
    // blanks the editor leaves do not make lines differ.
    folder.Write("JAN593.NOT", "Dentist\r\nCall Ann\r\nbring the forms\r\nLunch \xFF\r\n");
    Import(folder, {DayEvent("Dentist", "bring the forms", At(1993, 1, 5)),
                    DayEvent("Lunch", "", At(1993, 1, 5))});
    EXPECT_EQ(
        folder.Read("JAN593.NOT"),
        "Dentist\r\nCall Ann\r\nbring the forms\r\nLunch \xFF\r\nDentist\r\nbring the forms\r\n");
}

TEST(IcsImport, ANoteTakesWhatFitsIn159Lines) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", Lines(1, 157));
    // Longer than a note: its lines after the 159th are kept as they are.
    folder.Write("JAN693.NOT", Lines(1, 170));
    const Imported imported =
        Import(folder, {DayEvent("Dentist", "one\ntwo\nthree", At(1993, 1, 5)),
                        DayEvent("Lunch", "", At(1993, 1, 6))});
    EXPECT_EQ(folder.Read("JAN593.NOT"), Lines(1, 157) + "Dentist\r\none\r\n");
    EXPECT_EQ(folder.Read("JAN693.NOT"), Lines(1, 170));
    EXPECT_EQ(imported.counts.linesNotFit, 3);
    EXPECT_EQ(imported.counts.notesWritten, 1);
    EXPECT_NE(imported.out.find("Lines that did not fit (a note holds 159): 3\n"
                                "  JAN593.NOT: 2\n"
                                "  JAN693.NOT: 1\n"),
              std::string::npos)
        << imported.out;

    // Again: the note is full, and the lines that did fit are not added a second time.
    const std::string before = Contents(folder);
    const Imported again = Import(folder, {DayEvent("Dentist", "one\ntwo\nthree", At(1993, 1, 5))});
    EXPECT_EQ(Contents(folder), before);
    EXPECT_EQ(again.counts.notesWritten, 0);
}

TEST(IcsImport, NotesThatCannotBeWrittenAreLeftAsTheyAre) {
    ScratchDirectory folder;
    ScratchDirectory elsewhere;
    folder.Write("JAN593.NOT", "Read only\r\n");
    ASSERT_EQ(chmod((folder / "JAN593.NOT").c_str(), 0444), 0);
    std::filesystem::create_directory(folder / "JAN693.NOT");
    // More than a note may hold, made without writing 16 MB.
    folder.Write("JAN793.NOT", "");
    std::filesystem::resize_file(folder / "JAN793.NOT", kMaxNoteBytes + 1);
    // A link to a note elsewhere: the note it names takes the lines, and the link stays.
    elsewhere.Write("real.not", "Linked\r\n");
    std::filesystem::create_symlink(elsewhere / "real.not", folder / "JAN893.NOT");
    const std::vector<CalendarEvent> events = {
        DayEvent("A", "", At(1993, 1, 5)), DayEvent("B", "", At(1993, 1, 6)),
        DayEvent("C", "", At(1993, 1, 7)), DayEvent("D", "", At(1993, 1, 8)),
        DayEvent("E", "", At(1993, 1, 9))};
    const Imported imported = Import(folder, events);
    EXPECT_EQ(folder.Read("JAN593.NOT"), "Read only\r\n");
    EXPECT_EQ(std::filesystem::file_size(folder / "JAN793.NOT"), kMaxNoteBytes + 1);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "JAN893.NOT"));
    EXPECT_EQ(elsewhere.Read("real.not"), "Linked\r\nD\r\n");
    EXPECT_EQ(folder.Read("JAN993.NOT"), "E\r\n");
    EXPECT_EQ(imported.counts.notesRefused, 3);
    EXPECT_EQ(imported.counts.notesWritten, 2);
    EXPECT_NE(imported.err.find("datebook: JAN593.NOT is left as it is: the file is read-only\n"),
              std::string::npos)
        << imported.err;
    EXPECT_NE(imported.err.find("datebook: JAN693.NOT is left as it is: it is a folder\n"),
              std::string::npos)
        << imported.err;
    EXPECT_NE(imported.err.find("datebook: JAN793.NOT is left as it is: it is larger than 16 MB, "
                                "more than a note can hold\n"),
              std::string::npos)
        << imported.err;
}

TEST(IcsImport, ADryRunShowsTheLinesAndWritesNothing) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", "Call Ann\r\n\r\n");
    const std::string before = Contents(folder);
    const Imported imported = Import(folder,
                                     {DayEvent("Dentist", "bring the forms", At(1993, 1, 5)),
                                      DayEvent("Café", "", At(1993, 1, 6)),
                                      DayEvent("Note JAN 7, 93", "", At(1993, 1, 7))},
                                     true);
    EXPECT_EQ(Contents(folder), before);
    EXPECT_EQ(imported.out, "JAN593.NOT (after line 1)\n"
                            "    2  Dentist\n"
                            "    3  bring the forms\n"
                            "JAN693.NOT (new note)\n"
                            "    1  Café\n"
                            "JAN793.NOT (new note)\n"
                            "Dry run, nothing written: notes to write 3 (2 new)\n"
                            "Events added: 2\n"
                            "Events already in their notes: 0\n"
                            "To-dos skipped: 0\n"
                            "Journal entries skipped: 0\n"
                            "Events without a start date skipped: 0\n"
                            "Dates skipped (outside 1943-2042): 0\n"
                            "Lines that did not fit (a note holds 159): 0\n");
}

} // namespace
} // namespace qb
