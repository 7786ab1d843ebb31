// The day notes of a notes folder as the command-line reports (agenda, search, iCalendar)
// read them: the day a note file's name stands for, read back from the name; the list of
// every day note in the folder; and a note's text as the note screen would load it.
//
// The reports only read: no note file is ever written or created here.
#pragma once

#include "calendar_dates.h"
#include "dos/bulk_files.h"
#include "dos/dos_files.h"
#include "host/host_io.h"
#include "note_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// What a day note's file name says.
struct DayNoteName {
    NoteKind kind = NoteKind::Daily;
    int16_t month = 0;       // 1-12; 0 for a monthly note
    int16_t day = 0;         // 1-31
    int16_t yearDigits = -1; // a daily note's two-digit year, 0-99; -1 for the other kinds
    bool operator==(const DayNoteName&) const = default;
};

// Reads a note file name back, letters compared without regard to case: exactly the names
// that NoteFileName gives for a two-digit year ("JAN593.NOT", "MMM31YY.NOT", "FEB29YY.NOT").
// Anything else gives none: other files, a day with a leading zero, a day that the month
// never has (FEB30YY.NOT, MMM32YY.NOT, APR3193.NOT), and the names of years below 10.
std::optional<DayNoteName> ParseNoteFileName(std::string_view fileName);

// The year of a daily note's two digits that lies in the hundred years around `aroundYear`:
// from 50 years before it to 49 years after it.
int16_t NearestYear(int16_t yearDigits, int16_t aroundYear);

struct DayNote {
    std::string fileName; // its DOS name, as a file search lists it
    DayNoteName name;
    // The file on disk it stands for, in the folder: the one the note screen would open,
    // whatever its spelling ("jan627.not").
    std::string hostName;
};

// Every day note of the folder (the *.NOT files whose names read back), in the host's order:
// for a report that reads them all and puts only a few of them in order. One pass over the
// folder (ListFolderFiles): a report reads the list once and ends, and a listing kept for
// later questions would cost it more than it ever saves.
std::vector<DayNote> FindDayNotes(DosFiles& files);

// A note's place in the order of the notes: daily notes first by their dates in the hundred
// years around `aroundYear`, then the monthly notes by day, then the yearly notes by month and
// day. Two notes of a folder never have one place.
uint64_t DayNoteOrder(const DayNoteName& name, int16_t aroundYear);

// Every day note of the folder in that order.
std::vector<DayNote> ListDayNotes(DosFiles& files, int16_t aroundYear);

// The whole of each note of the list, read several at a time (ReadFolderFiles), in its order.
std::vector<HostFileRead> ReadDayNotes(DosFiles& files, const std::vector<DayNote>& notes);

// A note's text as the note screen loads it, for showing outside the editor.
struct NoteText {
    bool found = false; // the file exists
    HostStatus status;  // how reading it went
    // Lines 1-159 in code page 437, without the editor's hard line end (code 255), with
    // trailing blanks and empty last lines removed: an empty note has no lines.
    std::vector<std::string> lines;
};

NoteText ReadNoteText(DosFiles& files, const std::string& fileName);
// The same for a file's bytes already read.
std::vector<std::string> NoteTextLines(std::string_view bytes);

// "daily", "monthly" or "yearly".
const char* NoteKindWord(NoteKind kind);

} // namespace qb
