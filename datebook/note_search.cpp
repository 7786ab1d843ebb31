// The note search.
#include "note_search.h"

#include "bios/bios_clock.h"
#include "dos/bulk_files.h"
#include "dos/cp437.h"
#include "note_catalog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace qb {

namespace {

// Matches text by folding both sides alike, capitals by Cp437Upper and byte 255 dropped, and then
// looking for a plain substring. WriteSearch turns the wanted UTF-8 text into a code page 437
// needle once, reads the listed notes in one batch, and tests each whole file before splitting it
// into lines. Text stays in code page 437 until a matching line is written out.
constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

// "daily, Tuesday 5 January 1993", "monthly, day 5", "yearly, 5 January".
std::string NoteLabel(const DayNoteName& name, int16_t aroundYear) {
    std::string label = NoteKindWord(name.kind);
    switch (name.kind) {
    case NoteKind::Daily: {
        const int16_t year = NearestYear(name.yearDigits, aroundYear);
        // The day comes from a file name and need not exist in that month. Day 31 of April 1993
        // has no weekday to look up, so the label becomes "daily, 31 April 1993".
        if (name.day <= MonthLength(name.month, year)) {
            label += std::string(", ") + kWeekdayNames[DosWeekday(year, name.month, name.day)];
        } else {
            label += ",";
        }
        label += " " + std::to_string(name.day) + " " + MonthName(name.month) + " " +
                 std::to_string(year);
        break;
    }
    case NoteKind::Monthly:
        label += ", day " + std::to_string(name.day);
        break;
    case NoteKind::Yearly:
        label += ", " + std::to_string(name.day) + " " + MonthName(name.month);
        break;
    }
    return label;
}

// The note's date as the Tsv rows give it: "1993-01-05", "XXXX-XX-05", "XXXX-01-05".
std::string NoteDate(const DayNoteName& name, int16_t aroundYear) {
    char text[48];
    switch (name.kind) {
    case NoteKind::Daily:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", NearestYear(name.yearDigits, aroundYear),
                      name.month, name.day);
        break;
    case NoteKind::Monthly:
        std::snprintf(text, sizeof text, "XXXX-XX-%02d", name.day);
        break;
    case NoteKind::Yearly:
        std::snprintf(text, sizeof text, "XXXX-%02d-%02d", name.month, name.day);
        break;
    }
    return text;
}

// Readers of the notes at once. Two, each with a descriptor table of its own, take about the
// processor time one alone takes, and little more than half its time; more save less each,
// and take processors that a busy host may not have.
constexpr unsigned kSearchReaders = 2;

// Cp437Upper of every code, looked up.
const std::array<char, 256>& FoldTable() {
    // Built on the first call and kept, so folding a whole file costs one table look-up per byte.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (size_t c = 0; c < t.size(); ++c) {
            t[c] = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
        }
        return t;
    }();
    return table;
}

std::string Folded(std::string_view text) {
    const std::array<char, 256>& table = FoldTable();
    std::string folded;
    folded.reserve(text.size());
    for (const char c : text) {
        if (c != '\xFF') {
            folded += table[static_cast<uint8_t>(c)];
        }
    }
    return folded;
}

// Where a text holds a text of capitals (Folded), its letters compared as Cp437Upper compares
// them and the hard line end (255) passed over, without folding the text: the text's bytes
// are mostly not the first letter, and memchr passes over those many at a time. A letter has
// two spellings, its capital and its small one.
class FoldedFinder {
public:
    explicit FoldedFinder(std::string folded) : folded_(std::move(folded)) {
        if (folded_.empty()) {
            return;
        }
        first_[0] = first_[1] = folded_[0];
        const std::array<char, 256>& table = FoldTable();
        for (size_t c = 0; c < table.size(); ++c) {
            if (table[c] == folded_[0] && static_cast<char>(c) != folded_[0]) {
                first_[1] = static_cast<char>(c);
            }
        }
    }

    bool In(std::string_view text) const {
        if (folded_.empty() || text.empty()) {
            return folded_.empty();
        }
        const char* end = text.data() + text.size();
        const char* next[2] = {Next(text.data(), end, first_[0]),
                               first_[1] != first_[0] ? Next(text.data(), end, first_[1])
                                                      : nullptr};
        while (next[0] != nullptr || next[1] != nullptr) {
            const int k = next[1] == nullptr || (next[0] != nullptr && next[0] < next[1]) ? 0 : 1;
            if (StartsAt(next[k], end)) {
                return true;
            }
            next[k] = Next(next[k] + 1, end, first_[k]);
        }
        return false;
    }

private:
    static const char* Next(const char* from, const char* end, char c) {
        return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
    }

    bool StartsAt(const char* at, const char* end) const {
        const std::array<char, 256>& table = FoldTable();
        size_t k = 0;
        for (; at < end && k < folded_.size(); ++at) {
            if (*at == '\xFF') {
                continue;
            }
            if (table[static_cast<uint8_t>(*at)] != folded_[k]) {
                return false;
            }
            ++k;
        }
        return k == folded_.size();
    }

    std::string folded_;
    char first_[2] = {0, 0};
};

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view wanted) {
    return FoldedFinder(Folded(wanted)).In(text);
}

ReportResult WriteSearch(DosFiles& files, const std::string& wanted, int16_t aroundYear,
                         std::ostream& out, ReportFormat format) {
    ReportResult result;
    const std::string needle = Utf8ToCp437(wanted);
    // A character the code page lacks, or the hard line end, is in no note's text.
    if (Cp437ToUtf8(needle) != wanted || needle.find('\xFF') != std::string::npos) {
        return result;
    }
    const FoldedFinder finder(Folded(needle));
    // Read in the host's order; only the notes kept are put in the notes' order.
    const std::vector<DayNote> notes = FindDayNotes(files);
    // Most notes do not hold the text at all: one look at the whole file as it is read
    // settles that, and only the few that do, or cannot be read, are kept, each by its reader.
    struct Kept {
        uint64_t place;
        size_t index;
        HostStatus status;
        std::string bytes;
    };
    std::vector<std::vector<Kept>> keptBy(kSearchReaders);
    ReadFolderFiles(
        files.directory(), notes.size(),
        [&notes](size_t n) -> const std::string& { return notes[n].hostName; }, kSearchReaders,
        [&](unsigned reader, size_t n, const HostStatus& status, std::string_view bytes) {
            if (status.ok() && !finder.In(bytes)) {
                return;
            }
            keptBy[reader].push_back(
                {DayNoteOrder(notes[n].name, aroundYear), n, status, std::string(bytes)});
        });
    std::vector<Kept> kept;
    for (std::vector<Kept>& some : keptBy) {
        std::move(some.begin(), some.end(), std::back_inserter(kept));
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.place < b.place; });
    for (const Kept& one : kept) {
        const DayNote& note = notes[one.index];
        if (!one.status.ok()) {
            result.error = "Cannot read " + note.fileName + ": " + one.status.Reason();
            return result;
        }
        const std::vector<std::string> lines = NoteTextLines(one.bytes);
        bool named = false;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!finder.In(lines[k])) {
                continue;
            }
            if (!named) {
                named = true;
                ++result.notes;
                if (format == ReportFormat::Text) {
                    out << note.fileName << "  " << NoteLabel(note.name, aroundYear) << '\n';
                }
            }
            if (format == ReportFormat::Tsv) {
                out << NoteDate(note.name, aroundYear) << '\t' << NoteKindWord(note.name.kind)
                    << '\t' << TsvField(note.fileName) << '\t' << k + 1 << '\t'
                    << TsvField(Cp437ToUtf8(lines[k])) << '\n';
                continue;
            }
            char number[32];
            std::snprintf(number, sizeof number, "%5zu  ", k + 1);
            out << number << Cp437ToUtf8(lines[k]) << '\n';
        }
    }
    return result;
}

} // namespace qb
