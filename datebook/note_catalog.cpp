// Day note names read back, the folder's day notes, a note's text for the reports.
#include "note_catalog.h"

#include "dos/dos_text.h"

#include <algorithm>
#include <utility>

namespace qb {

namespace {

// Turns note file names back into the days they stand for, and note bytes into plain lines for the
// reports. ListDayNotes keeps the names that ParseNoteFileName accepts and sorts them, using
// NearestYear to give two-digit years a century. ReadDayNotes then fetches whole files in that
// order, while ReadNoteText reads one file and cleans it through NoteTextLines.
constexpr const char* kMonthPrefixes[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The longest each month can be (February in a leap year).
constexpr int16_t kLongestMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<DayNoteName> ParseNoteFileName(std::string_view fileName) {
    const std::string name = DosUpper(fileName);
    constexpr std::string_view kExtension = ".NOT";
    // Three letters, a day of one or two digits, two characters of year, the extension.
    if (name.size() < 10 || name.size() > 11 ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return std::nullopt;
    }
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    const std::string_view prefix = stem.substr(0, 3);
    // The length check leaves one or two characters here, so dayText[0] exists: JAN1593 splits
    // into JAN, 15 and 93.
    const std::string_view dayText = stem.substr(3, stem.size() - 5);
    const std::string_view yearText = stem.substr(stem.size() - 2);

    DayNoteName parsed;
    if (prefix == "MMM") {
        parsed.kind = NoteKind::Monthly;
    } else {
        for (int16_t m = 1; m <= 12; ++m) {
            if (prefix == kMonthPrefixes[m - 1]) {
                parsed.month = m;
            }
        }
        if (parsed.month == 0) {
            return std::nullopt;
        }
        parsed.kind = NoteKind::Daily;
    }
    // Refusing a leading zero also rules out day 0, so only the upper limit remains to be checked.
    if (dayText[0] == '0' || !std::all_of(dayText.begin(), dayText.end(), IsDigit)) {
        return std::nullopt;
    }
    parsed.day = static_cast<int16_t>(
        dayText.size() == 1 ? dayText[0] - '0' : (dayText[0] - '0') * 10 + dayText[1] - '0');
    const int16_t longest = parsed.month == 0 ? 31 : kLongestMonth[parsed.month - 1];
    if (parsed.day > longest) {
        return std::nullopt;
    }
    // With YY, a month prefix means a yearly note, while MMM stays monthly; yearDigits keeps its
    // -1 for both.
    if (yearText == "YY") {
        if (parsed.kind == NoteKind::Daily) {
            parsed.kind = NoteKind::Yearly;
        }
        return parsed;
    }
    if (parsed.kind == NoteKind::Monthly || !IsDigit(yearText[0]) || !IsDigit(yearText[1])) {
        return std::nullopt;
    }
    parsed.yearDigits = static_cast<int16_t>((yearText[0] - '0') * 10 + yearText[1] - '0');
    return parsed;
}

int16_t NearestYear(int16_t yearDigits, int16_t aroundYear) {
    const int first = aroundYear - 50;
    // The second remainder is needed because C++ gives a negative one for a negative difference.
    // Around 1993, first is 1943: digits 5 give -1938, then -38, then 62, hence 2005.
    const int offset = ((yearDigits - first) % 100 + 100) % 100;
    return static_cast<int16_t>(first + offset);
}

std::vector<DayNote> FindDayNotes(DosFiles& files) {
    std::vector<FolderFile> listed =
        ListFolderFiles(files.directory(), [](std::string_view dosName) {
            return ParseNoteFileName(dosName).has_value();
        });
    std::vector<DayNote> notes;
    notes.reserve(listed.size());
    for (FolderFile& file : listed) {
        const DayNoteName name = *ParseNoteFileName(file.dosName);
        notes.push_back({std::move(file.dosName), name, std::move(file.hostName)});
    }
    return notes;
}

uint64_t DayNoteOrder(const DayNoteName& name, int16_t aroundYear) {
    const int year = name.kind == NoteKind::Daily ? NearestYear(name.yearDigits, aroundYear) : 0;
    return static_cast<uint64_t>(name.kind) << 40 | static_cast<uint64_t>(year + 65536) << 16 |
           static_cast<uint64_t>(name.month) << 8 | static_cast<uint64_t>(name.day);
}

std::vector<DayNote> ListDayNotes(DosFiles& files, int16_t aroundYear) {
    std::vector<DayNote> found = FindDayNotes(files);
    // Sorted by place alone, the notes themselves moved once.
    std::vector<std::pair<uint64_t, size_t>> order;
    order.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        order.emplace_back(DayNoteOrder(found[i].name, aroundYear), i);
    }
    std::sort(order.begin(), order.end());
    std::vector<DayNote> notes;
    notes.reserve(found.size());
    for (const auto& [place, i] : order) {
        notes.push_back(std::move(found[i]));
    }
    return notes;
}

std::vector<HostFileRead> ReadDayNotes(DosFiles& files, const std::vector<DayNote>& notes) {
    std::vector<HostFileRead> reads(notes.size());
    ReadFolderFiles(
        files.directory(), notes.size(),
        [&notes](size_t n) -> const std::string& { return notes[n].hostName; }, kMaxReadThreads,
        [&reads](unsigned, size_t n, const HostStatus& status, std::string_view bytes) {
            reads[n].status = status;
            reads[n].bytes = bytes;
        });
    return reads;
}

NoteText ReadNoteText(DosFiles& files, const std::string& fileName) {
    NoteText text;
    const FileContents file = files.ReadWholeFile(fileName);
    text.found = file.found;
    text.status = file.status;
    // Lines stay empty for a missing or unreadable file too, so callers need found and status to
    // tell these from an empty note.
    if (file.found && file.status.ok()) {
        text.lines = NoteTextLines(file.bytes);
    }
    return text;
}

std::vector<std::string> NoteTextLines(std::string_view bytes) {
    std::vector<std::string> lines = SplitDosLines(bytes, kNoteLastLine).lines;
    for (std::string& line : lines) {
        // Code 255 goes first, since blanks standing before it would otherwise not count as
        // trailing.
        std::erase(line, '\xFF');
        // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
    }
    // Only empty lines at the end are dropped; those between text keep their place.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

const char* NoteKindWord(NoteKind kind) {
    switch (kind) {
    case NoteKind::Daily:
        return "daily";
    case NoteKind::Monthly:
        return "monthly";
    case NoteKind::Yearly:
        return "yearly";
    }
    return "";
}

} // namespace qb
