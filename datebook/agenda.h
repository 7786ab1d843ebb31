// The agenda on the command line: the notes of a run of days, each day's daily, monthly and
// yearly note found as the month grid finds them to light its indicators, in plain lines for
// a terminal or a status bar.
#pragma once

#include "calendar_dates.h"

#include <ostream>
#include <string>

namespace qb {

struct ReportResult {
    int notes = 0;     // notes written out
    std::string error; // why the report stopped, when it did
};

// Longest run of days an agenda covers.
inline constexpr int kMaxAgendaDays = 9999;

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
// The notes are looked up in `directory` in one pass (ProbeNames), as a run that asks about
// a few dozen names once is quickest that way in a folder of thousands of notes.
ReportResult WriteAgenda(const std::string& directory, Date first, int days, std::ostream& out);

} // namespace qb
