// The agenda on the command line: the notes of a run of days, each day's daily, monthly and
// yearly note found as the month grid finds them to light its indicators, in plain lines for
// a terminal or a status bar, or in tab-separated rows for scripts.
#pragma once

#include "calendar_dates.h"
#include "note_files.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct ReportResult {
    int notes = 0;     // notes written out
    std::string error; // why the report stopped, when it did
};

// How a report is laid out: lines for a person to read, or tab-separated values for a
// script, one row per line of a note.
enum class ReportFormat { Text, Tsv };

// A text as a field of a tab-separated row: a backslash written \\ and a tab \t, so that the
// row's tabs are only the ones between its fields.
std::string TsvField(std::string_view text);

// Longest run of days an agenda covers.
inline constexpr int kMaxAgendaDays = 9999;

// One note of an agenda day: its day, kind, file name and lines (code page 437, as
// NoteTextLines splits them).
struct AgendaNote {
    Date date;
    NoteKind kind = NoteKind::Daily;
    std::string fileName;
    std::vector<std::string> lines;
};

// Hands every note of `days` days from `first` on to `each`, day by day, in the order the
// indicators stand (daily, monthly, yearly), looked up in `directory` in one pass
// (ProbeNames); `notes` counts them. Stops at a note that exists but cannot be read, with the
// error, after the notes before it.
ReportResult ReadAgenda(const std::string& directory, Date first, int days,
                        const std::function<void(const AgendaNote&)>& each);

// For `days` days from `first` on, every note of each day in the order the indicators stand
// (daily, monthly, yearly), in UTF-8. A note's first line follows its date and kind on one
// line; its other lines follow under the first, indented to it:
//
//   Tue 1993-01-05  daily    Dentist at 10
//                            bring the forms
//   Tue 1993-01-05  yearly   Mum's birthday
//
// Days without notes write nothing. Stops at a note that exists but cannot be read.
//
// In the Tsv format every line of a note is one row of the date, the kind, the note's file
// name, the line's number and its text (TsvField); an empty note gives one row of its empty
// line 1, as the note screen shows it:
//
//   1993-01-05<TAB>daily<TAB>JAN593.NOT<TAB>1<TAB>Dentist at 10
//
// The notes are looked up in `directory` in one pass (ProbeNames), as a run that asks about
// a few dozen names once is quickest that way in a folder of thousands of notes.
ReportResult WriteAgenda(const std::string& directory, Date first, int days, std::ostream& out,
                         ReportFormat format = ReportFormat::Text);

} // namespace qb
