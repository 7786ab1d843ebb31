// The iCalendar import.
#include "ics_import.h"

#include "dos/cp437.h"
#include "host/host_clock.h"
#include "host/host_file.h"
#include "host/host_io.h"
#include "note_catalog.h"
#include "printing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

namespace qb {

namespace {

constexpr char kHardLineEnd = '\xFF';

// A UTF-8 decoder that hands over each code point, and U+FFFD for a malformed sequence.
template <typename Take> void EachCodePoint(std::string_view utf8, Take take) {
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        size_t length = 1;
        char32_t cp = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            take(char32_t{0xFFFD});
            ++i;
            continue;
        }
        bool whole = i + length <= utf8.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            whole = (next & 0xC0u) == 0x80u;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (!whole) {
            take(char32_t{0xFFFD});
            ++i;
            continue;
        }
        take(cp);
        i += length;
    }
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(std::string(" ") + kHardLineEnd) == std::string::npos;
}

// A line as the comparison of "already in the note" sees it: without the hard line end and
// trailing blanks, which the editor adds and takes away as it wraps.
std::string Compared(std::string line) {
    line.erase(std::remove(line.begin(), line.end(), kHardLineEnd), line.end());
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

std::string WithoutLeadingBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::string TimeText(const CalendarMoment& start) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", start.hour % 100, start.minute % 100);
    return text;
}

std::string IsoDate(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

Date DateOf(const CalendarMoment& moment) {
    return {moment.month, moment.day, moment.year};
}

// The days an occurrence covers, at most kMaxImportDays: its start's day to its last day. A
// day-long event's end is the day after its last; so is a timed event's that ends at
// midnight.
std::vector<Date> DaysOf(const CalendarSpan& span, bool allDay) {
    std::vector<Date> days{DateOf(span.start)};
    Date last = DateOf(span.end);
    const bool endsAtMidnight = allDay || (span.end.hour == 0 && span.end.minute == 0);
    if (endsAtMidnight && span.end > span.start) {
        PrevDay(last);
    }
    const auto before = [](const Date& a, const Date& b) {
        return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
    };
    Date day = days.front();
    while (before(day, last) && days.size() < static_cast<size_t>(kMaxImportDays)) {
        NextDay(day);
        days.push_back(day);
    }
    return days;
}

// Whether a repeating event keeps as the calendar's own yearly or monthly note: every year
// (or month), for ever, on the day it starts, on that one day.
std::optional<NoteKind> KeptAsRepeatingNote(const CalendarEvent& event) {
    const CalendarRepeat& r = event.repeat;
    if (r.interval != 1 || r.count || r.until || r.exceptions || !r.onStartDay ||
        event.occurrencesCut || DaysOf(event.first, event.allDay).size() != 1) {
        return std::nullopt;
    }
    if (r.frequency == RepeatFrequency::Yearly) {
        return NoteKind::Yearly;
    }
    if (r.frequency == RepeatFrequency::Monthly) {
        return NoteKind::Monthly;
    }
    return std::nullopt;
}

// The order the report lists notes in: daily notes by date, then monthly, then yearly.
using NoteKey = std::tuple<int, int, int, int>;

struct PendingNote {
    std::string fileName;
    NoteFile file;
    NoteLines lines;
    int16_t count = 0;      // lines in use
    int16_t firstAdded = 0; // the first line the import adds, 0 while none
    bool existed = false;
    bool touched = false; // an event placed here, which creates a missing note
    std::string refused;  // why the note is left as it is
    int notFit = 0;
};

class Importer {
public:
    Importer(DosFiles& files, const Date& today, std::ostream& err)
        : files_(files), today_(today), err_(err) {}

    // Places an event's lines in the note of every day (or the repeating note) it has.
    void Place(const CalendarEvent& event) {
        bool added = false;
        bool present = false;
        const auto put = [&](NoteKey key, const std::string& fileName,
                             const CalendarMoment& start) {
            PendingNote& note = Note(key, fileName);
            const std::vector<std::string> lines = ImportedEventLines(
                event.summary, event.description, !event.allDay, start, fileName);
            switch (Append(note, lines)) {
            case Appended::Added:
                added = true;
                break;
            case Appended::Present:
                present = true;
                break;
            case Appended::Nothing:
                break;
            }
        };
        if (const std::optional<NoteKind> kind = KeptAsRepeatingNote(event)) {
            const CalendarMoment& start = event.first.start;
            const int16_t month = *kind == NoteKind::Monthly ? int16_t{0} : start.month;
            put({*kind == NoteKind::Monthly ? 1 : 2, month, start.day, 0},
                NoteFileName(*kind, month, start.day, 0), start);
        } else {
            const std::vector<CalendarSpan> once{event.first};
            const std::vector<CalendarSpan>& spans =
                event.repeat.frequency == RepeatFrequency::None ? once : event.occurrences;
            for (const CalendarSpan& span : spans) {
                for (const Date& day : DaysOf(span, event.allDay)) {
                    const int16_t digits = static_cast<int16_t>(((day.year % 100) + 100) % 100);
                    if (day.year < 10 || NearestYear(digits, today_.year) != day.year) {
                        ++counts_.datesSkipped;
                        skipped_.push_back(IsoDate(day.year, day.month, day.day) + " " +
                                           event.summary);
                        continue;
                    }
                    put({0, day.year, day.month, day.day},
                        NoteFileName(NoteKind::Daily, day.month, day.day, day.year), span.start);
                }
            }
        }
        if (added) {
            ++counts_.eventsAdded;
        } else if (present) {
            ++counts_.eventsPresent;
        }
    }

    ImportCounts Finish(bool dryRun, std::ostream& out) {
        for (auto& [key, note] : notes_) {
            if (!note.refused.empty()) {
                ++counts_.notesRefused;
                err_ << "datebook: " << note.fileName << " is left as it is: " << note.refused
                     << "\n";
                continue;
            }
            const bool changed = note.firstAdded > 0 || (!note.existed && note.touched);
            if (!changed) {
                continue;
            }
            if (dryRun) {
                Show(note, out);
            } else if (const NoteSaveResult saved =
                           WriteNoteFile(note.file, note.lines, note.count);
                       !saved.saved) {
                ++counts_.notesRefused;
                err_ << "datebook: " << note.fileName << " is left as it is: " << saved.reason
                     << "\n";
                continue;
            }
            ++counts_.notesWritten;
            counts_.notesCreated += note.existed ? 0 : 1;
        }
        if (!dryRun) {
            files_.Invalidate();
        }
        Report(dryRun, out);
        return counts_;
    }

    ImportCounts& counts() { return counts_; }

private:
    enum class Appended { Added, Present, Nothing };

    PendingNote& Note(const NoteKey& key, const std::string& fileName) {
        auto found = notes_.find(key);
        if (found != notes_.end()) {
            return found->second;
        }
        PendingNote& note = notes_[key];
        note.fileName = fileName;
        note.file = LocateNote(files_, fileName);
        note.lines.assign(kNoteListSize, std::string());
        const HostFileInfo info = InspectHostFile(note.file.hostPath);
        switch (info.kind) {
        case HostFileKind::Missing:
            return note;
        case HostFileKind::Directory:
            note.refused = "it is a folder";
            return note;
        case HostFileKind::Other:
            note.refused = "it is a device, a pipe or a socket, not a file";
            return note;
        case HostFileKind::Unreachable:
            note.refused = info.status.Reason();
            return note;
        case HostFileKind::Regular:
            break;
        }
        std::string bytes;
        if (const HostStatus read = ReadHostFile(note.file.hostPath, bytes, kMaxNoteBytes);
            !read.ok()) {
            note.refused =
                read.error == EFBIG ? read.Reason() + ", more than a note can hold" : read.Reason();
            return note;
        }
        if (info.readOnly) {
            note.refused = "the file is read-only";
            return note;
        }
        note.existed = true;
        LoadNote(note.file, note.lines);
        // With a tail the note's 159 lines are all taken; else its lines run to the last one
        // that is not blank, and what the import adds comes after it.
        note.count = note.file.tail.empty() ? int16_t{0} : kNoteLastLine;
        for (int16_t i = kNoteLastLine; note.file.tail.empty() && i >= 1; --i) {
            if (!IsBlankLine(note.lines[static_cast<size_t>(i)])) {
                note.count = i;
                break;
            }
        }
        return note;
    }

    Appended Append(PendingNote& note, const std::vector<std::string>& lines) {
        note.touched = true;
        if (!note.refused.empty() || lines.empty()) {
            return Appended::Nothing;
        }
        if (StandsIn(note, lines)) {
            return Appended::Present;
        }
        bool any = false;
        for (const std::string& line : lines) {
            if (note.count >= kNoteLastLine) {
                ++note.notFit;
                ++counts_.linesNotFit;
                continue;
            }
            ++note.count;
            note.lines[static_cast<size_t>(note.count)] = line;
            if (note.firstAdded == 0) {
                note.firstAdded = note.count;
            }
            any = true;
        }
        return any ? Appended::Added : Appended::Nothing;
    }

    // Whether the lines stand together, one after another, among the note's lines.
    static bool StandsIn(const PendingNote& note, const std::vector<std::string>& lines) {
        const size_t count = static_cast<size_t>(note.count);
        for (size_t at = 1; at + lines.size() <= count + 1; ++at) {
            bool all = true;
            for (size_t k = 0; k < lines.size() && all; ++k) {
                all = Compared(note.lines[at + k]) == Compared(lines[k]);
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    static void Show(const PendingNote& note, std::ostream& out) {
        out << note.fileName;
        if (!note.existed) {
            out << " (new note)";
        } else if (note.firstAdded > 1) {
            out << " (after line " << note.firstAdded - 1 << ")";
        }
        out << "\n";
        for (int16_t i = std::max<int16_t>(note.firstAdded, 1);
             note.firstAdded > 0 && i <= note.count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%5d  ", i);
            out << number << Cp437ToUtf8(note.lines[static_cast<size_t>(i)]) << "\n";
        }
    }

    void Report(bool dryRun, std::ostream& out) const {
        const int first = today_.year - 50;
        out << (dryRun ? "Dry run, nothing written: notes to write " : "Notes written: ")
            << counts_.notesWritten << " (" << counts_.notesCreated << " new)\n"
            << "Events added: " << counts_.eventsAdded << "\n"
            << "Events already in their notes: " << counts_.eventsPresent << "\n"
            << "To-dos skipped: " << counts_.toDos << "\n"
            << "Journal entries skipped: " << counts_.journals << "\n"
            << "Events without a start date skipped: " << counts_.undated << "\n"
            << "Dates skipped (outside " << first << "-" << first + 99
            << "): " << counts_.datesSkipped << "\n";
        for (const std::string& skipped : skipped_) {
            out << "  " << skipped << "\n";
        }
        out << "Lines that did not fit (a note holds " << kNoteLastLine
            << "): " << counts_.linesNotFit << "\n";
        for (const auto& [key, note] : notes_) {
            if (note.notFit > 0) {
                out << "  " << note.fileName << ": " << note.notFit << "\n";
            }
        }
    }

    DosFiles& files_;
    Date today_;
    std::ostream& err_;
    ImportCounts counts_;
    std::map<NoteKey, PendingNote> notes_;
    std::vector<std::string> skipped_;
};

} // namespace

std::string ImportedText(std::string_view utf8) {
    std::string text;
    EachCodePoint(utf8, [&text](char32_t cp) {
        if (cp == U'\t' || cp == 0xA0) {
            text += ' ';
            return;
        }
        const std::optional<uint8_t> code = cp >= 0x20 ? UnicodeToCp437(cp) : std::nullopt;
        text += code && *code != 0xFF ? static_cast<char>(*code) : '?';
    });
    return text;
}

std::vector<std::string> WrapImportedLine(const std::string& line) {
    std::vector<std::string> lines;
    std::string rest = line;
    while (rest.size() > kMaxImportLineBytes) {
        const size_t blank = rest.rfind(' ', kMaxImportLineBytes);
        if (blank == std::string::npos || blank == 0) {
            lines.push_back(rest.substr(0, kMaxImportLineBytes));
            rest.erase(0, kMaxImportLineBytes);
        } else {
            lines.push_back(rest.substr(0, blank));
            rest.erase(0, blank + 1);
        }
    }
    lines.push_back(rest);
    return lines;
}

std::vector<std::string> ImportedEventLines(const std::string& summary,
                                            const std::string& description, bool timed,
                                            const CalendarMoment& start,
                                            const std::string& fileName) {
    const std::string prefix = timed ? TimeText(start) + " " : "";
    std::vector<std::string> utf8;
    const std::vector<std::string> described =
        description.empty() ? std::vector<std::string>{} : SplitLines(description);
    const auto firstText = std::find_if(described.begin(), described.end(), [](const auto& l) {
        return !WithoutLeadingBlanks(l).empty();
    });
    const std::vector<std::string> summaryLines = SplitLines(summary);
    if (firstText != described.end() &&
        WithoutLeadingBlanks(*firstText) == WithoutLeadingBlanks(summaryLines.front())) {
        utf8 = described;
        std::string& first = utf8[static_cast<size_t>(firstText - described.begin())];
        if (timed) {
            first = prefix + WithoutLeadingBlanks(first);
        }
    } else {
        const bool standIn = summary == "Note " + NoteDateText(fileName);
        if (described.empty() && (summary.empty() || standIn)) {
            return {};
        }
        utf8 = summaryLines;
        utf8.front() = prefix + utf8.front();
        utf8.insert(utf8.end(), described.begin(), described.end());
    }
    std::vector<std::string> lines;
    for (const std::string& line : utf8) {
        for (std::string& wrapped : WrapImportedLine(ImportedText(line))) {
            lines.push_back(std::move(wrapped));
        }
    }
    while (!lines.empty() && IsBlankLine(lines.back())) {
        lines.pop_back();
    }
    return lines;
}

ImportDays ImportWindow(const Date& today) {
    Date to{today.month, today.day, static_cast<int16_t>(today.year + 1)};
    if (to.day > MonthLength(to.month, to.year)) {
        to = {3, 1, to.year}; // from 29 February: up to 1 March
    }
    return {{today.year, today.month, today.day, 0, 0}, {to.year, to.month, to.day, 0, 0}};
}

ImportCounts ImportCalendar(DosFiles& files, const CalendarContents& calendar, const Date& today,
                            bool dryRun, std::ostream& out, std::ostream& err) {
    Importer importer(files, today, err);
    importer.counts().toDos = calendar.toDos;
    importer.counts().journals = calendar.journals;
    importer.counts().undated = calendar.undated;
    for (const CalendarEvent& event : calendar.events) {
        importer.Place(event);
    }
    return importer.Finish(dryRun, out);
}

namespace {

// The bytes of the file to import; the reason it cannot be, after its name.
std::string ReadImportFile(const std::string& path, std::string& bytes) {
    const HostFileInfo info = InspectHostFile(path);
    if (info.kind == HostFileKind::Directory) {
        return "it is a folder";
    }
    if (info.kind == HostFileKind::Other) {
        return "it is a device, a pipe or a socket, not a file";
    }
    if (const HostStatus read = ReadHostFile(path, bytes, kMaxImportFileBytes); !read.ok()) {
        return read.error == EFBIG ? read.Reason() + ", more than an import takes" : read.Reason();
    }
    return {};
}

} // namespace

int RunImportCommand(const DatebookOptions& options, CalendarReader read, std::ostream& out,
                     std::ostream& err, int outFd) {
    // The file is read before the notes folder is entered, so that its name means what it
    // meant where the command was given.
    std::string bytes;
    if (const std::string why = ReadImportFile(options.importFile, bytes); !why.empty()) {
        err << "datebook: cannot import " << options.importFile << ": " << why << "\n";
        return kErrorStatus;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    const LocalTime now = HostLocalTime();
    const Date today{now.month, now.day, now.year};
    const ImportDays days = ImportWindow(today);
    const CalendarContents calendar = read(bytes, days.from, days.to);
    if (!calendar.error.empty()) {
        err << "datebook: cannot import " << options.importFile << ": " << calendar.error << "\n";
        return kErrorStatus;
    }
    std::string folder = ".";
    if (options.desktop) {
        if (options.dryRun) {
            const NotesToRead notes = EnterNotesFolderToRead();
            if (!notes.error.empty()) {
                err << "datebook: " << notes.error << "\n";
                return kErrorStatus;
            }
            folder = notes.folder;
        } else if (const std::optional<std::string> error = EnterNotesFolder()) {
            err << "datebook: " << *error << "\n";
            return kErrorStatus;
        }
    }
    DosFiles files(folder);
    const ImportCounts counts = ImportCalendar(files, calendar, today, options.dryRun, out, err);
    out.flush();
    if (!out && !(outFd >= 0 && ReaderGone(outFd))) {
        err << "datebook: cannot write the output\n";
        return kErrorStatus;
    }
    return counts.notesRefused > 0 ? kErrorStatus : 0;
}

} // namespace qb
