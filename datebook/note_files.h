// The note files: the name of each day's daily, monthly and yearly note, and loading, saving
// and deleting a note's lines. A note is one plain text file (code page 437, lines ended by
// CR LF) in the notes directory; its name alone says which day it belongs to.
//
// A note in memory is a line list of kNoteListSize texts: entry 0 is never used and entries
// 1-159 are the note's lines.
#pragma once

#include "dos/dos_files.h"
#include "dos/trash.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The most a note file may hold: its lines and the tail after them are kept in memory.
inline constexpr size_t kMaxNoteBytes = size_t{16} * 1024 * 1024;

// A note's file as the note screen holds it from loading to saving or deleting. The host path
// is found once, so that loading, saving and deleting always work on the one same file.
struct NoteFile {
    std::string name;     // the program's name for it: JAN593.NOT, or the command line's text
    std::string hostPath; // the file on the host
    // Where the host path's links led when it was found (the path itself when it was no
    // link): a save follows no link that was not there then (ReplaceHostFile).
    std::string linkedTo;
    FileStamp loaded; // the file as it was loaded (exists false: there was none)
    // Copies of the file's old text that interrupted saves in place left, found as it was
    // loaded (InterruptedSaveCopies); the note screen tells of them.
    std::vector<std::string> oldTextCopies;
    // The file's bytes after its 159th line, which the note never holds, kept as they stand.
    std::string tail;
    // The user was told that the file changed on disk since it was loaded: the next save
    // request replaces it all the same.
    bool changeShown = false;
};

// How a note's name leads to its file.
enum class NoteNaming {
    // The calendar's own names (JAN593.NOT): as DosFiles::HostPathOf finds them, without
    // regard to case.
    Dos,
    // The name the user gave in single-note mode: as DosFiles::LookUpGivenName finds it, the
    // exact spelling first.
    AsGiven,
};

// The note file of that name (any length); not loaded yet. A given name that fits several
// files ends the program (FatalError); NoteNameRefusal says so before the screen opens.
NoteFile LocateNote(DosFiles& files, const std::string& name, NoteNaming naming = NoteNaming::Dos);

// Why the name the user gave cannot be edited as a note in single-note mode, or nullopt when
// it can (also when there is no such file yet: the note starts empty). Refused: a name with
// wildcards, a name that fits several files only without regard to case (they are named), a
// folder, a device, pipe or socket, a file that cannot be read or is larger than
// kMaxNoteBytes.
std::optional<std::string> NoteNameRefusal(DosFiles& files, const std::string& name);

// Makes `lines` kNoteListSize empty texts, then fills entries 1 ... 159 with the file's lines
// when it is a file. A line ends at CR LF, a lone LF or a lone CR, which is not kept; the last
// line need not have one; a final end-of-file mark (1Ah) is not text. A longer file loads as
// its first 159 lines, and the rest becomes the note's tail. Notes the file as it was, and the
// copies of its old text that interrupted saves left. A file that cannot be read, or is
// larger than kMaxNoteBytes, ends the program (FatalError).
void LoadNote(NoteFile& note, NoteLines& lines);
// LocateNote and LoadNote.
NoteFile LoadNote(DosFiles& files, const std::string& name, NoteLines& lines,
                  NoteNaming naming = NoteNaming::Dos);

// The bytes a save writes: lines 1 ... count (at most 159) of the list, each followed by
// CR LF. With a tail, every line up to the 159th is written, empty ones as they are, and the
// tail follows byte for byte, so a long text edited as a note loses nothing.
std::string NoteBytes(const NoteFile& note, const NoteLines& lines, int16_t count);

struct NoteSaveResult {
    bool saved = false;
    std::string reason; // why not, when not saved
};

// Writes NoteBytes to the note's file, replacing it as ReplaceHostFile does: never a
// half-written or empty note; a read-only file refused; links kept, but none followed that
// was not there when the note's file was found, nor another user's in a shared folder. A note
// whose folder is not there says so ("the folder NOTES is missing", the folder as the name
// gives it).
NoteSaveResult WriteNoteFile(const NoteFile& note, const NoteLines& lines, int16_t count);

// Shows the saving window (which stays on screen; the caller redraws) and writes the note as
// WriteNoteFile does.
NoteSaveResult SaveNote(Toolkit& tk, const NoteFile& note, const NoteLines& lines, int16_t count);

// Whether another program replaced, rewrote, created or removed the note's file since it was
// loaded.
bool ChangedOnDisk(const NoteFile& note);

struct NoteDeleteResult {
    bool deleted = false; // false also when there was no file
    std::string refused;  // why the file could not be deleted; empty when it could
};

// Erases exactly the note's file when there is one: into the desktop's trash, or deleted, as
// `mode` says (EraseHostFile). A read-only file stays, and so does one that no trash can take,
// with the trash's reason.
NoteDeleteResult DeleteNote(const NoteFile& note, EraseMode mode);

} // namespace qb
