// The notes as an iCalendar file (RFC 5545), for calendar programs of the desktop: one all-day
// event per day note. A daily note is an event on its date; a monthly note repeats on its day
// of every month, and a yearly note on its day of its month every year, with the rule's own
// "a month without that day has no event" matching the month grid, which has no cell for such
// a day (a monthly note of the 31st, a yearly note of 29 February).
#pragma once

#include "agenda.h"
#include "bios/bios_clock.h"
#include "dos/dos_files.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Escapes text for an iCalendar TEXT value: backslash, semicolon and comma take a backslash,
// a line break becomes \n.
std::string IcsEscape(std::string_view text);

// One content line ended by CR LF, folded (CR LF and a blank) so that no line is longer than
// 75 bytes, never inside a UTF-8 character.
std::string IcsContentLine(std::string_view line);

// The UID of a note's event: the 64-bit FNV-1a hash of the folder's path, "/" and the note's
// DOS name, in 16 hexadecimal digits, and "@quillbook". The same note of the same folder
// always has the same UID, so that a calendar that imports the file again updates its events;
// the notes of two folders exported into one calendar never share one.
std::string IcsEventUid(std::string_view folderPath, std::string_view fileName);

// The event's summary: the first line of the note that is not blank, without its leading
// blanks, else "Note " and the note's date as its file name writes it (NoteDateText: "Note JAN
// 5, 93", "Note MMM 5, YY"). Every event has one, as calendar programs refuse or fail on an
// event without.
std::string IcsSummary(const std::string& fileName, const std::vector<std::string>& utf8Lines);

// Writes the calendar of every day note of the folder (in ListDayNotes's order) on `out`;
// `folderPath` is the folder's absolute path, the UIDs' (IcsEventUid). `today` places the
// notes: a daily note's two-digit year is the one in the hundred years around today's; a
// monthly or yearly note starts on its first date from 1 January of today's year. `stampUtc` is
// the DTSTAMP of every event ("19930105T093000Z"). The summary is IcsSummary's and the whole
// note the description, converted from code page 437 with the hard line end dropped; an empty
// note has no description (an empty value is not one to the readers). A daily note whose date
// does not exist in its year (FEB2993.NOT in 1993) gives no event. Stops at a note that cannot
// be read.
ReportResult WriteIcs(DosFiles& files, const std::string& folderPath, const LocalTime& today,
                      const std::string& stampUtc, std::ostream& out);

} // namespace qb
