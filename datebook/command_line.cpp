// The command line's options and the commands that print.
#include "command_line.h"

#include "agenda.h"
#include "dos/dos_files.h"
#include "host/host_clock.h"
#include "host/host_io.h"
#include "host/user_folders.h"
#include "ics_export.h"
#include "note_search.h"

#include <algorithm>
#include <cerrno>

namespace qb {

namespace {

bool IsNumber(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The words the command line takes as options, "--" among them.
bool IsOptionWord(const std::string& word) {
    for (const char* option :
         {"--", "--help", "--version", "--desktop", "--agenda", "--search", "--ics"}) {
        if (word == option) {
            return true;
        }
    }
    return false;
}

DatebookOptions Failed(std::string error) {
    DatebookOptions options;
    options.action = DatebookAction::Error;
    options.error = std::move(error);
    return options;
}

} // namespace

DatebookOptions ParseDatebookOptions(const std::vector<std::string>& args) {
    DatebookOptions options;
    size_t i = 0;
    // Sets the one report of the command line; a second one is an error.
    auto report = [&options](DatebookAction action, const std::string& word) {
        if (options.action != DatebookAction::Window) {
            options.error = word + " cannot go with another of --agenda, --search and --ics";
            return false;
        }
        options.action = action;
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            ++i;
            break;
        }
        if (word == "--help" || word == "--version") {
            DatebookOptions done;
            done.action = word == "--help" ? DatebookAction::Help : DatebookAction::Version;
            return done;
        }
        if (word == "--desktop") {
            options.desktop = true;
        } else if (word == "--agenda") {
            if (!report(DatebookAction::Agenda, word)) {
                return Failed(options.error);
            }
            // DAYS is optional: the next word is DAYS unless it is an option.
            if (i + 1 < args.size() && !IsOptionWord(args[i + 1])) {
                const std::string& days = args[++i];
                const int value = !IsNumber(days)   ? 0
                                  : days.size() > 4 ? kMaxAgendaDays + 1
                                                    : std::stoi(days);
                if (value < 1 || value > kMaxAgendaDays) {
                    return Failed("--agenda DAYS must be a number from 1 to " +
                                  std::to_string(kMaxAgendaDays) + ", not " +
                                  (days.empty() ? "\"\"" : days));
                }
                options.agendaDays = value;
            }
        } else if (word == "--search") {
            if (!report(DatebookAction::Search, word)) {
                return Failed(options.error);
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return Failed("--search needs the text to look for");
            }
            options.searchText = args[++i];
        } else if (word == "--ics") {
            if (!report(DatebookAction::Ics, word)) {
                return Failed(options.error);
            }
        } else {
            break;
        }
    }
    options.noteWords.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (options.action != DatebookAction::Window && !options.noteWords.empty()) {
        return Failed("unexpected " + options.noteWords.front() +
                      " (a note opens only in the window)");
    }
    return options;
}

std::string DatebookUsage() {
    return "Usage: datebook [--desktop] [--] [NOTE]\n"
           "       datebook [--desktop] --agenda [DAYS]\n"
           "       datebook [--desktop] --search TEXT\n"
           "       datebook [--desktop] --ics\n"
           "       datebook --help | --version\n"
           "\n"
           "The quillbook Calendar/Notepad Module. Without NOTE it shows the month calendar of\n"
           "the notes in the current directory; with NOTE it edits that one file alone\n"
           "(single-note mode): the file of exactly that name, else the one file whose name\n"
           "matches it without regard to case. Everything after the options is the note's\n"
           "name; a name that starts with -- opens after -- (datebook -- --help).\n"
           "\n"
           "  --desktop        work in the notes folder, $QUILLBOOK_NOTES or\n"
           "                   $XDG_DATA_HOME/quillbook/notes; the window creates it\n"
           "                   when missing, the printing options only read it\n"
           "  --agenda [DAYS]  print the notes of today and the next DAYS-1 days (default 1)\n"
           "  --search TEXT    print every note holding TEXT (case ignored), with its lines\n"
           "  --ics            print the notes as an iCalendar file\n"
           "  --help           print this help and end\n"
           "  --version        print the version and end\n"
           "  --               end the options\n"
           "\n"
           "--agenda and --search end with status 0 when they print a note, 1 when there is\n"
           "none and 2 on an error. See datebook(1).\n";
}

std::string DatebookVersion() {
    return "datebook (quillbook) " QUILLBOOK_VERSION "\n";
}

namespace {

constexpr const char* kNoNotesFolderText =
    "no notes folder: neither QUILLBOOK_NOTES nor HOME is set";

std::string CannotEnterText(const std::string& folder, const HostStatus& status) {
    return "cannot enter the notes folder " + folder + ": " + status.Reason();
}

} // namespace

std::optional<std::string> EnterNotesFolder() {
    const std::optional<std::string> folder = NotesFolder();
    if (!folder) {
        return kNoNotesFolderText;
    }
    if (const HostStatus entered = EnterFolder(*folder); !entered.ok()) {
        return CannotEnterText(*folder, entered);
    }
    return std::nullopt;
}

NotesToRead EnterNotesFolderToRead() {
    const std::optional<std::string> folder = NotesFolder();
    if (!folder) {
        return {.folder = "", .error = kNoNotesFolderText};
    }
    const HostStatus entered = EnterExistingFolder(*folder);
    if (entered.error == ENOENT) {
        return {.folder = *folder, .error = ""};
    }
    if (!entered.ok()) {
        return {.folder = "", .error = CannotEnterText(*folder, entered)};
    }
    return {.folder = ".", .error = ""};
}

int RunTerminalCommand(const DatebookOptions& options, std::ostream& out, std::ostream& err,
                       int outFd) {
    switch (options.action) {
    case DatebookAction::Help:
        out << DatebookUsage();
        return 0;
    case DatebookAction::Version:
        out << DatebookVersion();
        return 0;
    case DatebookAction::Error:
        err << "datebook: " << options.error << "\nTry 'datebook --help'.\n";
        return kErrorStatus;
    case DatebookAction::Window:
        return kErrorStatus;
    case DatebookAction::Agenda:
    case DatebookAction::Search:
    case DatebookAction::Ics:
        break;
    }
    std::string folder = ".";
    if (options.desktop) {
        const NotesToRead notes = EnterNotesFolderToRead();
        if (!notes.error.empty()) {
            err << "datebook: " << notes.error << "\n";
            return kErrorStatus;
        }
        folder = notes.folder;
    }
    DosFiles files(folder);
    const LocalTime now = HostLocalTime();
    ReportResult result;
    switch (options.action) {
    case DatebookAction::Agenda:
        result = WriteAgenda(folder, Date{now.month, now.day, now.year}, options.agendaDays, out);
        break;
    case DatebookAction::Search:
        result = WriteSearch(files, options.searchText, now.year, out);
        break;
    default:
        result = WriteIcs(files, now, HostUtcStamp(), out);
        break;
    }
    out.flush();
    if (!result.error.empty()) {
        err << "datebook: " << result.error << "\n";
        return kErrorStatus;
    }
    // A reader that has gone (head, having its lines) wants no more: nothing is lost.
    if (!out && !(outFd >= 0 && ReaderGone(outFd))) {
        err << "datebook: cannot write the output\n";
        return kErrorStatus;
    }
    if (options.action == DatebookAction::Ics) {
        return 0;
    }
    return result.notes > 0 ? kFoundStatus : kNothingFoundStatus;
}

} // namespace qb
