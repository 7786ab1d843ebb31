// Importing the events of another calendar program (an iCalendar file, read by
// platform/calendar) into the notes: each event becomes lines of the notes of its days. An
// event on one day, or over several (at most kMaxImportDays), goes into each day's daily
// note; a yearly event that keeps to its date for ever, every year, into that date's yearly
// note, and a monthly one likewise into the monthly note of its day; every other repeating
// event into the daily notes of its occurrences over the next twelve months. To-dos and
// journal entries are counted and left out, and so is a day whose two-digit note name would
// stand for another year of the hundred years the calendar shows.
//
// Nothing is overwritten: an event's lines go after the last non-blank line of a note that
// exists, and an event whose lines already stand together in the note is not added again, so
// a file imported twice changes nothing the second time.
#pragma once

#include "calendar/calendar_file.h"
#include "calendar_dates.h"
#include "command_line.h"
#include "dos/dos_files.h"
#include "note_files.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The most days one occurrence of an event adds its lines to.
inline constexpr int kMaxImportDays = 31;

// The longest note line the import writes; longer text is wrapped at blanks.
inline constexpr size_t kMaxImportLineBytes = 255;

// The largest iCalendar file the import reads, as large as a note may be.
inline constexpr size_t kMaxImportFileBytes = kMaxNoteBytes;

// One line of UTF-8 text in code page 437: a character the code page lacks becomes "?", a
// no-break space and a tab a blank, other control characters "?"; so no line holds the
// editor's hard line end (255).
std::string ImportedText(std::string_view utf8);

// A line of code page 437 text as note lines of at most kMaxImportLineBytes bytes, broken at
// the last blank that lets the part before it fit (that blank dropped), else after
// kMaxImportLineBytes bytes.
std::vector<std::string> WrapImportedLine(const std::string& line);

// The lines an event gives the note `fileName`: its summary, after the time of day
// ("09:30 Dentist") when `timed`, then the lines of its description. Where the description's
// first non-blank line is the summary (leading blanks aside), the description is the text as
// it stands, the time put before that line. An event whose summary is the stand-in
// "Note " + NoteDateText(fileName) and that has no description gives no lines, and neither
// does one with neither summary nor description. Blank lines at the end are dropped.
std::vector<std::string> ImportedEventLines(const std::string& summary,
                                            const std::string& description, bool timed,
                                            const CalendarMoment& start,
                                            const std::string& fileName);

// The days the import expands repeating events over: from `today` to the same day twelve
// months on, not included.
struct ImportDays {
    CalendarMoment from;
    CalendarMoment to;
};
ImportDays ImportWindow(const Date& today);

// What an import did, or would do.
struct ImportCounts {
    int notesWritten = 0;  // note files written or created
    int notesCreated = 0;  // of which there was none before
    int eventsAdded = 0;   // events that added lines to some note
    int eventsPresent = 0; // events whose lines stood in every note already
    int toDos = 0;
    int journals = 0;
    int undated = 0;      // events without a start date
    int datesSkipped = 0; // days outside the hundred years the calendar shows
    int linesNotFit = 0;  // lines past a note's 159th
    int notesRefused = 0; // notes that could not be read or written
};

// Imports the calendar (its to-dos, journal entries and events without a date counted only)
// into the notes of `files`'s folder, the years of daily notes placed in
// the hundred years around `today`. With `dryRun` nothing is written, and `out` shows, note
// by note, the lines each would get; else each changed note is written as a save writes it
// (WriteNoteFile: the safe replace, read-only notes refused, links kept). Then `out` has the
// report: the counts, the dates skipped and the notes whose lines did not all fit. A note
// that cannot be read (a folder, a file larger than a note may be) or written is left as it
// is, and `err` says why, after "datebook: ".
ImportCounts ImportCalendar(DosFiles& files, const CalendarContents& calendar, const Date& today,
                            bool dryRun, std::ostream& out, std::ostream& err);

// How the calendar's text is read: ReadCalendar, which only the import program links.
using CalendarReader = CalendarContents (*)(std::string_view text, const CalendarMoment& from,
                                            const CalendarMoment& to);

// `datebook --import FILE` and `--import --dry-run FILE`: reads FILE (at most
// kMaxImportFileBytes; a folder, a pipe or a device refused, none waited for), reads it as a
// calendar, then works in the folder the calendar would use: the current one, or with
// --desktop the notes folder, created when missing unless it is a dry run. Bad input writes
// nothing. Returns 0 when done, kErrorStatus when the input is refused, output cannot be
// written, or a note was left as it was.
int RunImportCommand(const DatebookOptions& options, CalendarReader read, std::ostream& out,
                     std::ostream& err, int outFd = -1);

} // namespace qb
