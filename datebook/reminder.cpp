// The reminder's words and the command that shows it.
#include "reminder.h"

#include "bios/bios_clock.h"
#include "command_line.h"
#include "dos/cp437.h"
#include "host/data_folder.h"
#include "host/host_clock.h"
#include "host/host_process.h"
#include "notify/desktop_notification.h"

#include <algorithm>
#include <cstdio>

namespace qb {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The names the desktop knows the calendar by: its desktop entry and its installed icon.
constexpr const char* kDesktopId = "org.quillbook.Datebook";

// "Tue Jan 5: ", what a note's first line starts with over a run of days.
std::string DayLead(const Date& date) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "%s %s %d: ", kWeekdays[DosWeekday(date.year, date.month, date.day)],
                  MonthName(date.month).substr(0, 3).c_str(), date.day);
    return text;
}

// A note's lines as the body shows them: UTF-8, without trailing blanks, blank lines left out.
std::vector<std::string> ShownLines(const AgendaNote& note, bool withDay) {
    std::vector<std::string> shown;
    for (const std::string& line : note.lines) {
        std::string text = Cp437ToUtf8(line);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) {
            shown.push_back(std::move(text));
        }
    }
    if (shown.empty()) {
        shown.emplace_back("(empty)");
    }
    if (withDay) {
        shown.front() = DayLead(note.date) + shown.front();
    }
    return shown;
}

} // namespace

Reminder MakeReminder(const std::vector<AgendaNote>& notes, int days) {
    Reminder reminder;
    const size_t count = notes.size();
    reminder.summary = "Datebook: " + std::to_string(count) + (count == 1 ? " note" : " notes") +
                       (days > 1 ? " in the next " + std::to_string(days) + " days" : " today");

    std::vector<std::vector<std::string>> lines;
    size_t total = 0;
    for (const AgendaNote& note : notes) {
        lines.push_back(ShownLines(note, days > 1));
        total += lines.back().size();
    }
    // How many lines of each note the body takes: all of them when they fit; else the room
    // but the last line, first lines first, then the further lines note by note.
    std::vector<size_t> taken(lines.size(), 0);
    const bool cut = total > kReminderBodyLines;
    size_t room = cut ? kReminderBodyLines - 1 : total;
    for (size_t i = 0; i < lines.size() && room > 0; ++i, --room) {
        taken[i] = 1;
    }
    for (size_t i = 0; i < lines.size() && room > 0; ++i) {
        const size_t more = std::min(room, lines[i].size() - taken[i]);
        taken[i] += more;
        room -= more;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < taken[i]; ++k) {
            reminder.body += (reminder.body.empty() ? "" : "\n") + lines[i][k];
        }
    }
    if (cut) {
        reminder.body += "\n...";
    }
    return reminder;
}

int RunReminder(const std::string& folder, int days, bool desktop, std::ostream& err) {
    const LocalTime now = HostLocalTime();
    std::vector<AgendaNote> notes;
    const ReportResult read =
        ReadAgenda(folder, Date{now.month, now.day, now.year}, days,
                   [&notes](const AgendaNote& note) { notes.push_back(note); });
    if (!read.error.empty()) {
        err << "datebook: " << read.error << "\n";
        return kErrorStatus;
    }
    if (notes.empty()) {
        return kNothingFoundStatus;
    }
    const Reminder reminder = MakeReminder(notes, days);
    const NotificationOutcome outcome = ShowDesktopNotification({
        .appName = "Datebook",
        .icon = kDesktopId,
        .desktopEntry = kDesktopId,
        .summary = reminder.summary,
        .body = reminder.body,
        .actionLabel = "Open the calendar",
    });
    if (!outcome.shown) {
        err << "datebook: cannot show the reminder: " << outcome.error << "\n";
        return kErrorStatus;
    }
    if (outcome.end == NotificationEnd::Acted) {
        // The calendar of the notes just told of: the notes folder's, or this folder's, which
        // the calendar inherits as its current directory.
        const std::string datebook = SuiteProgramFor(ExecutablePath(), "datebook");
        const std::vector<std::string> args =
            desktop ? std::vector<std::string>{"--desktop"} : std::vector<std::string>{};
        if (const HostStatus started = StartDetached(datebook, args); !started.ok()) {
            err << "datebook: cannot start " << datebook << ": " << started.Reason() << "\n";
            return kErrorStatus;
        }
    }
    return kFoundStatus;
}

} // namespace qb
