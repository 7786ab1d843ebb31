// Searching the notes on the command line: every day note whose text holds a given text,
// letters compared without regard to case, with the day it belongs to and its matching lines,
// for a person to read or, tab-separated, for a script.
#pragma once

#include "agenda.h"
#include "dos/dos_files.h"

#include <ostream>
#include <string>

namespace qb {

// Whether the code page 437 `text` holds `wanted`, letters compared as Cp437Upper compares
// them and the editor's hard line end (255) passed over. An empty `wanted` is held by every
// text.
bool ContainsIgnoringCase(std::string_view text, std::string_view wanted);

// Every day note of the folder whose lines (as ReadNoteText gives them) hold `wanted`, a
// UTF-8 text, in the order of ListDayNotes with daily notes dated in the hundred years around
// `aroundYear`. Each note gives a line naming it and then its matching lines with their line
// numbers, all in UTF-8:
//
//   JAN593.NOT  daily, Tuesday 5 January 1993
//       2  Dentist at 10
//   MMM5YY.NOT  monthly, day 5
//       1  Pay the rent
//       4  rent for the garage too
//   JAN5YY.NOT  yearly, 5 January
//       1  Mum's birthday
//
// A text that holds a character code page 437 lacks is in no note. Stops at a note that
// cannot be read.
//
// In the Tsv format every matching line is one row of the note's date, its kind, its file
// name, the line's number and its text (TsvField). A monthly or yearly note has no one date:
// the parts it leaves open are written X, as ISO 8601-2 writes unspecified digits:
//
//   1993-01-05<TAB>daily<TAB>JAN593.NOT<TAB>2<TAB>Dentist at 10
//   XXXX-XX-05<TAB>monthly<TAB>MMM5YY.NOT<TAB>1<TAB>Pay the rent
//   XXXX-01-05<TAB>yearly<TAB>JAN5YY.NOT<TAB>1<TAB>Mum's birthday
ReportResult WriteSearch(DosFiles& files, const std::string& wanted, int16_t aroundYear,
                         std::ostream& out, ReportFormat format = ReportFormat::Text);

} // namespace qb
