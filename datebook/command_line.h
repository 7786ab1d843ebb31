// The calendar program's command line: the options that make it print something and end
// instead of opening its window (help, version, agenda, search, iCalendar, the desktop
// reminder), the option that
// makes it work in the user's notes folder, and the words that name the one note of
// single-note mode.
//
// The options are --help (-h), --version (-V), --desktop, --agenda [DAYS], --from DATE,
// --search TEXT, --format FORMAT, --ics, --notify [DAYS], --import FILE and --dry-run; an
// option's value may also follow it after "="
// (--agenda=3). The options come first; the first word that does not start with "-", a lone
// "-" included, and every word after it name the note. Any other word that starts with "-" is
// an unknown option and refused, so that a mistyped option never opens or creates a note of
// that name; "--" ends the options, so that a note named --help opens with
// `datebook -- --help`. The word after --agenda or --notify is its DAYS unless it is an
// option, and DAYS must be a number from 1 to kMaxAgendaDays. --import takes the word after it
// as its FILE unless it is an option; then FILE is the first word after the options
// (`--import --dry-run FILE.ics`, `--import -- -cal.ics`).
#pragma once

#include "agenda.h"
#include "calendar_dates.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qb {

enum class DatebookAction {
    Window,  // the calendar, or single-note mode when noteWords is not empty
    Help,    // print the usage and end
    Version, // print the version and end
    Agenda,  // print the notes of agendaDays days from agendaFrom (today when none)
    Search,  // print the notes holding searchText
    Ics,     // print the notes as an iCalendar file
    Notify,  // show the notes of agendaDays days from today as a desktop notification
    Import,  // add the events of importFile to the notes (datebook-import does it)
    Error,   // the command line makes no sense: print `error` and end
};

struct DatebookOptions {
    DatebookAction action = DatebookAction::Window;
    // Work in the user's notes folder (NotesFolder): the window's, created when missing; the
    // printing commands only read it.
    bool desktop = false;
    int agendaDays = 1; // the DAYS of --agenda and --notify
    std::optional<Date> agendaFrom;
    // How --agenda and --search lay out their report.
    ReportFormat format = ReportFormat::Text;
    std::string searchText;
    // The iCalendar file --import reads, as given; with dryRun nothing is written.
    std::string importFile;
    bool dryRun = false;
    // The note's name, word by word, as the command tail gives it to single-note mode.
    std::vector<std::string> noteWords;
    std::string error;
};

DatebookOptions ParseDatebookOptions(const std::vector<std::string>& args);

// The texts of --help and --version.
std::string DatebookUsage();
std::string DatebookVersion();

// Makes the user's notes folder (NotesFolder) the current directory, creating it when
// missing; the error to show when that cannot be done. For the window, which saves there.
std::optional<std::string> EnterNotesFolder();

// The folder the printing commands read with --desktop: the user's notes folder, which they
// make the current directory when it exists and never create, as they only read. A missing
// one holds no notes and is read as such.
struct NotesToRead {
    std::string folder; // "." once entered, else the missing folder's path
    std::string error;  // what to show when it cannot be read: none is named, or it cannot be
                        // entered
};
NotesToRead EnterNotesFolderToRead();

// Exit statuses of the commands that print: 0 done (the agenda, the search and the reminder:
// some note found), 1 nothing found, 2 an error.
inline constexpr int kFoundStatus = 0;
inline constexpr int kNothingFoundStatus = 1;
inline constexpr int kErrorStatus = 2;

// Carries out every action but Window: enters the notes folder first with --desktop
// (EnterNotesFolderToRead), then writes the report, the usage or the version on `out` and
// errors on `err` (after "datebook: "). Reads the notes of the current directory and today's
// date from the host. Returns the exit status; output that cannot be written (a full disk) is
// an error, whatever was to be written. `outFd` is the host descriptor behind `out` when there
// is one: when its reader has gone (`datebook --agenda 7 | head -1`), output that did not reach
// it is no error, and the status is the one the report would have had.
int RunTerminalCommand(const DatebookOptions& options, std::ostream& out, std::ostream& err,
                       int outFd = -1);

} // namespace qb
