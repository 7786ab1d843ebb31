// The note files: the name of each day's daily, monthly and yearly note, and loading, saving
// and deleting a note's lines. A note is one plain text file (code page 437, lines ended by
// CR LF) in the notes directory; its name alone says which day it belongs to.
//
// A note in memory is a line list of kNoteListSize texts: entry 0 is never used and entries
// 1-159 are the note's lines.
#pragma once

#include "dos_files.h"
#include "trash.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

struct Toolkit;

enum class NoteKind {
    Daily,   // that one date: JAN593.NOT
    Monthly, // that day of every month: MMM5YY.NOT
    Yearly,  // that day of that month in every year: JAN5YY.NOT
};

inline constexpr int16_t kNoteLastLine = 159;
inline constexpr size_t kNoteListSize = kNoteLastLine + 1;

using NoteLines = std::vector<std::string>;

// The two characters that stand for a year in a daily note's name: its last two decimal
// digits from year 10 on (93 for 1993, 05 for 2005). Years below 10 and negative years have no
// such form; they take a letter A-J for the tens digit of (year mod 100, counted 0-99) and then
// its units digit: year 5 is A5, year 0 is A0, year -1 is J9, year -20 is I0. So such a name
// never equals a name of the years 1900-2099 (two digits) nor a yearly note's (YY); it keeps
// two characters, so that the length of a daily name still tells a one-digit from a two-digit
// day; and, like every other year's, it repeats only every hundred years.
std::string NoteYearDigits(int16_t year);

// prefix + "JAN593.NOT" (daily), "MMM5YY.NOT" (monthly) or "JAN5YY.NOT" (yearly) for the day
// `day` of `month` in `year`; the day is written without a leading zero.
std::string NoteFileName(NoteKind kind, int16_t month, int16_t day, int16_t year,
                         const std::string& prefix = "");

// Makes `lines` kNoteListSize empty texts, then fills entries 1 ... 159 with the file's lines
// when the file exists. A line ends at CR LF, a lone LF or a lone CR, which is not kept; the
// last line need not have one; a final end-of-file mark (1Ah) is not text. A longer file loads
// as its first 159 lines. A file that exists but cannot be read ends the program (FatalError).
void LoadNote(DosFiles& files, const std::string& name, NoteLines& lines);

struct NoteSaveResult {
    bool saved = false;
    std::string reason; // why not, when not saved: the host's error text
};

// Writes lines 1 ... count (at most 159) of the list, each followed by CR LF, to the file,
// replacing it. When the old file has more than 159 lines, its lines after the 159th follow
// unchanged, byte for byte, so a long text edited as a note loses nothing.
//
// Never leaves a half-written or empty note behind (DosFiles::ReplaceFile): the new text goes
// to a fresh file beside the old one, is flushed to the disk and only then renamed over the old
// file, which keeps its permission bits (and owner, where the host allows). When any step fails
// the old file is left as it was, the fresh file is removed, and the failure is returned.
NoteSaveResult WriteNoteFile(DosFiles& files, const std::string& name, const NoteLines& lines,
                             int16_t count);

// Shows the saving window (which stays on screen; the caller redraws) and writes the note as
// WriteNoteFile does.
NoteSaveResult SaveNote(Toolkit& tk, const std::string& name, const NoteLines& lines,
                        int16_t count);

// Erases the file when it exists: into the desktop's trash, or deleted, as `mode` and the
// trash allow (EraseFile). A read-only note stays as it is. A file that exists but cannot be
// erased otherwise ends the program (FatalError).
void DeleteNote(DosFiles& files, const std::string& name, EraseMode mode);

} // namespace qb
