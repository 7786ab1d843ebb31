// The command line's options and the commands that print.
#include "command_line.h"

#include "agenda.h"
#include "dos/dos_files.h"
#include "host/host_clock.h"
#include "host/host_io.h"
#include "host/user_folders.h"
#include "ics_export.h"
#include "note_search.h"
#include "reminder.h"

#include <algorithm>
#include <cerrno>

namespace qb {

namespace {

// Turns the argument words into a DatebookOptions and carries out the actions that print. Parsing
// touches neither files nor streams: a bad command line comes back as the Error action with its
// text, which RunTerminalCommand prints. That function first settles the actions that need no
// notes, then enters the notes folder if asked, runs one report and turns its result into an exit
// status. The folder has to be entered before the report, because the agenda looks in the current
// directory.
bool IsNumber(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A word the options read as an option: one that starts with "-", but not "-" alone, which
// names a file as any other word does.
bool IsOptionWord(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

// Whether the word after --agenda or --notify is its DAYS: any word but an option and "--", a
// negative number included, so that `--agenda -1` and `--agenda abc` say what DAYS must be.
bool IsDaysWord(const std::string& word) {
    return word != "--" && (!IsOptionWord(word) || (word[1] >= '0' && word[1] <= '9'));
}

// The options that take no value, not even after "=".
bool IsFlag(const std::string& name) {
    for (const char* flag : {"--help", "--version", "--desktop", "--ics", "--dry-run"}) {
        if (name == flag) {
            return true;
        }
    }
    return false;
}

// Starts from fresh options, so nothing parsed before the mistake reaches the caller.
DatebookOptions Failed(std::string error) {
    DatebookOptions options;
    options.action = DatebookAction::Error;
    options.error = std::move(error);
    return options;
}

// Reads a date written YYYY-MM-DD; the reason it is none otherwise.
std::string ReadIsoDate(const std::string& text, Date& date) {
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                        IsNumber(text.substr(0, 4)) && IsNumber(text.substr(5, 2)) &&
                        IsNumber(text.substr(8, 2));
    if (!shaped) {
        return "write the date as YYYY-MM-DD";
    }
    date.year = static_cast<int16_t>(std::stoi(text.substr(0, 4)));
    date.month = static_cast<int16_t>(std::stoi(text.substr(5, 2)));
    date.day = static_cast<int16_t>(std::stoi(text.substr(8, 2)));
    if (date.month < 1 || date.month > 12) {
        return "there is no month " + std::to_string(date.month);
    }
    if (date.day < 1 || date.day > MonthLength(date.month, date.year)) {
        return MonthName(date.month) + " " + std::to_string(date.year) + " has no day " +
               std::to_string(date.day);
    }
    return {};
}

} // namespace

DatebookOptions ParseDatebookOptions(const std::vector<std::string>& args) {
    DatebookOptions options;
    bool formatGiven = false;
    // --import met an option where its file would follow: the file is the first word after
    // the options.
    bool importFileLater = false;
    size_t i = 0;
    // Sets the one report of the command line; a second one is an error.
    auto report = [&options](DatebookAction action, const std::string& word) {
        if (options.action != DatebookAction::Window) {
            options.error =
                word +
                " cannot go with another of --agenda, --search, --ics, --notify and --import";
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
        if (!IsOptionWord(word)) {
            break;
        }
        // "--NAME=VALUE" gives an option its value in the same word.
        const size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        std::optional<std::string> attached;
        if (equals != std::string::npos) {
            attached = word.substr(equals + 1);
        }
        // The value of an option that needs one: after "=", else the next word, whatever it is.
        auto value = [&]() -> std::optional<std::string> {
            if (attached) {
                return attached;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        if (attached && IsFlag(name)) {
            return Failed(name + " takes no value");
        }
        if (name == "--help" || name == "-h" || name == "--version" || name == "-V") {
            DatebookOptions done;
            done.action =
                name == "--help" || name == "-h" ? DatebookAction::Help : DatebookAction::Version;
            return done;
        }
        if (name == "--desktop") {
            options.desktop = true;
        } else if (name == "--agenda" || name == "--notify") {
            if (!report(name == "--agenda" ? DatebookAction::Agenda : DatebookAction::Notify,
                        name)) {
                return Failed(options.error);
            }
            std::optional<std::string> days = attached;
            if (!days && i + 1 < args.size() && IsDaysWord(args[i + 1])) {
                days = args[++i];
            }
            if (days) {
                // Longer than four digits is more than kMaxAgendaDays, and more than stoi takes.
                const int count = IsNumber(*days) && days->size() <= 4 ? std::stoi(*days) : 0;
                if (count < 1 || count > kMaxAgendaDays) {
                    return Failed((attached ? word : name + " " + *days) +
                                  ": DAYS must be a number from 1 to " +
                                  std::to_string(kMaxAgendaDays));
                }
                options.agendaDays = count;
            }
        } else if (name == "--from") {
            const std::optional<std::string> text = value();
            if (!text) {
                return Failed("--from needs a date, YYYY-MM-DD");
            }
            Date from;
            if (const std::string error = ReadIsoDate(*text, from); !error.empty()) {
                return Failed("--from " + *text + ": " + error);
            }
            options.agendaFrom = from;
        } else if (name == "--search") {
            if (!report(DatebookAction::Search, name)) {
                return Failed(options.error);
            }
            const std::optional<std::string> text = value();
            if (!text || text->empty()) {
                return Failed("--search needs the text to look for");
            }
            options.searchText = *text;
        } else if (name == "--format") {
            const std::optional<std::string> format = value();
            if (format == "text") {
                options.format = ReportFormat::Text;
            } else if (format == "tsv") {
                options.format = ReportFormat::Tsv;
            } else {
                return Failed("--format takes text or tsv" +
                              (format ? ", not " + *format : std::string()));
            }
            formatGiven = true;
        } else if (name == "--ics") {
            if (!report(DatebookAction::Ics, name)) {
                return Failed(options.error);
            }
        } else if (name == "--import") {
            if (!report(DatebookAction::Import, name)) {
                return Failed(options.error);
            }
            // The file follows, after "=" or as the next word; when options come first
            // (--import --dry-run FILE.ics), as the first word after them.
            if (attached) {
                options.importFile = *attached;
            } else if (i + 1 < args.size() && !IsOptionWord(args[i + 1])) {
                options.importFile = args[++i];
            } else {
                importFileLater = true;
            }
            if (!importFileLater && options.importFile.empty()) {
                return Failed("--import needs the iCalendar file to read");
            }
        } else if (name == "--dry-run") {
            options.dryRun = true;
        } else {
            return Failed("unknown option " + word + "; use -- NAME to open a note named so");
        }
    }
    options.noteWords.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (importFileLater) {
        if (options.noteWords.empty() || options.noteWords.front().empty()) {
            return Failed("--import needs the iCalendar file to read");
        }
        options.importFile = options.noteWords.front();
        options.noteWords.erase(options.noteWords.begin());
    }
    if (options.action != DatebookAction::Window && !options.noteWords.empty()) {
        return Failed("unexpected " + options.noteWords.front() +
                      " (a note opens only in the window)");
    }
    if (options.agendaFrom && options.action != DatebookAction::Agenda) {
        return Failed("--from goes only with --agenda");
    }
    if (options.dryRun && options.action != DatebookAction::Import) {
        return Failed("--dry-run goes only with --import");
    }
    if (formatGiven && options.action != DatebookAction::Agenda &&
        options.action != DatebookAction::Search) {
        return Failed("--format goes only with --agenda and --search");
    }
    return options;
}

std::string DatebookUsage() {
    return "Usage: datebook [--desktop] [--] [NOTE]\n"
           "       datebook [--desktop] --agenda [DAYS] [--from YYYY-MM-DD] [--format tsv]\n"
           "       datebook [--desktop] --search TEXT [--format tsv]\n"
           "       datebook [--desktop] --ics\n"
           "       datebook [--desktop] --notify [DAYS]\n"
           "       datebook [--desktop] --import [--dry-run] FILE.ics\n"
           "       datebook -h | --help | -V | --version\n"
           "\n"
           "The quillbook Calendar/Notepad Module. Without NOTE it shows the month calendar of\n"
           "the notes in the current directory; with NOTE it edits that one file alone\n"
           "(single-note mode): the file of exactly that name, else the one file whose name\n"
           "matches it without regard to case. Everything after the options is the note's\n"
           "name; a name that starts with - opens after -- (datebook -- --help).\n"
           "\n"
           "  --desktop          work in the notes folder, $QUILLBOOK_NOTES or\n"
           "                     $XDG_DATA_HOME/quillbook/notes; the window creates it\n"
           "                     when missing, the printing options only read it\n"
           "  --agenda [DAYS]    print the notes of DAYS days from today (1 to 9999,\n"
           "                     default 1)\n"
           "  --from YYYY-MM-DD  start the agenda on that day instead\n"
           "  --search TEXT      print every note holding TEXT (case ignored), with its\n"
           "                     matching lines\n"
           "  --format FORMAT    how --agenda and --search print: text (the default) or\n"
           "                     tsv, a row per line: date, kind, file, line number, text\n"
           "  --ics              print the notes as an iCalendar file\n"
           "  --notify [DAYS]    show the notes of DAYS days from today (default 1) as a\n"
           "                     desktop notification; clicking it opens the calendar\n"
           "  --import FILE.ics  add the events of an iCalendar file to the notes, after\n"
           "                     the lines they hold; nothing is overwritten\n"
           "  --dry-run          with --import: print what would be written, write nothing\n"
           "  -h, --help         print this help and end\n"
           "  -V, --version      print the version and end\n"
           "  --                 end the options\n"
           "\n"
           "A value may follow its option after = (--agenda=7). --agenda, --search and\n"
           "--notify end with status 0 when they find a note, 1 when there is none and 2 on\n"
           "an error; --import with 0 when done and 2 on an error.\n"
           "See datebook(1).\n";
}

std::string DatebookVersion() {
    // The literals are joined at compile time, so QUILLBOOK_VERSION must be defined as a string
    // literal.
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

namespace {

// The status of a command whose output is all written: `status` when `out` took it, else an
// error, as the output it meant to give is lost; but a reader that has gone (head, having its
// lines) wants no more, and nothing is lost.
int OutputStatus(std::ostream& out, std::ostream& err, int status, int outFd) {
    out.flush();
    if (!out && !(outFd >= 0 && ReaderGone(outFd))) {
        err << "datebook: cannot write the output\n";
        return kErrorStatus;
    }
    return status;
}

} // namespace

int RunTerminalCommand(const DatebookOptions& options, std::ostream& out, std::ostream& err,
                       int outFd) {
    switch (options.action) {
    case DatebookAction::Help:
        out << DatebookUsage();
        return OutputStatus(out, err, 0, outFd);
    case DatebookAction::Version:
        out << DatebookVersion();
        return OutputStatus(out, err, 0, outFd);
    case DatebookAction::Error:
        err << "datebook: " << options.error << "\nTry 'datebook --help'.\n";
        return kErrorStatus;
    case DatebookAction::Window:
        return kErrorStatus;
    case DatebookAction::Import:
        // The import program (datebook-import), the one that reads iCalendar, does it.
        err << "datebook: --import runs in datebook-import\n";
        return kErrorStatus;
    case DatebookAction::Agenda:
    case DatebookAction::Search:
    case DatebookAction::Ics:
    case DatebookAction::Notify:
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
    if (options.action == DatebookAction::Notify) {
        return RunReminder(folder, options.agendaDays, options.desktop, err);
    }
    DosFiles files(folder);
    const LocalTime now = HostLocalTime();
    ReportResult result;
    switch (options.action) {
    case DatebookAction::Agenda:
        result =
            WriteAgenda(folder, options.agendaFrom.value_or(Date{now.month, now.day, now.year}),
                        options.agendaDays, out, options.format);
        break;
    case DatebookAction::Search:
        result = WriteSearch(files, options.searchText, now.year, out, options.format);
        break;
    default:
        // The folder's one path names its events (IcsEventUid), however it was reached; a
        // notes folder not made yet holds none.
        if (const std::optional<std::string> resolved = ResolvedFolder(folder)) {
            result = WriteIcs(files, *resolved, now, HostUtcStamp(), out);
        } else if (folder != ".") {
            result = WriteIcs(files, folder, now, HostUtcStamp(), out);
        } else {
            result.error = "cannot find the path of the current folder";
        }
        break;
    }
    out.flush();
    if (!result.error.empty()) {
        err << "datebook: " << result.error << "\n";
        return kErrorStatus;
    }
    if (options.action == DatebookAction::Ics) {
        return OutputStatus(out, err, 0, outFd);
    }
    return OutputStatus(out, err, result.notes > 0 ? kFoundStatus : kNothingFoundStatus, outFd);
}

} // namespace qb
