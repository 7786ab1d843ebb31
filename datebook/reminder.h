// The desktop reminder of `datebook --notify`: the notes the calendar lights for today (or a
// run of days from today) as one desktop notification, which opens the calendar when clicked.
#pragma once

#include "agenda.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace qb {

// Most lines the notification's body holds; notes with more end in a line "...".
inline constexpr size_t kReminderBodyLines = 10;

struct Reminder {
    std::string summary; // "Datebook: 3 notes today", "Datebook: 1 note in the next 7 days"
    std::string body;    // UTF-8 lines, joined by LF
};

// The reminder of `notes`, the notes of `days` days from today in the agenda's order. The body
// holds the notes' lines in that order, blank lines left out and an empty note as "(empty)";
// over a run of days each note's first line starts with its day ("Tue Jan 5: "). When they
// take more than kReminderBodyLines, every note keeps its first line while there is room, the
// room left goes to the further lines of the notes in order, and the last line is "...".
Reminder MakeReminder(const std::vector<AgendaNote>& notes, int days);

// `datebook --notify [DAYS]` on the notes in `folder`: the reminder shown through the desktop's
// notification service, waited on, and the calendar started when the user
// clicks it, detached, from the datebook command beside this program: with --desktop when
// `desktop` (the notes folder was read), else in the current directory. Errors go to `err`
// after "datebook: ". Returns kFoundStatus when shown, kNothingFoundStatus when there are no
// notes to tell of (nothing is shown), kErrorStatus when the notes or the service fail.
int RunReminder(const std::string& folder, int days, bool desktop, std::ostream& err);

} // namespace qb
