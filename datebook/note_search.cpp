// The note search.
#include "note_search.h"

#include "bios/bios_clock.h"
#include "dos/bulk_files.h"
#include "dos/cp437.h"
#include "note_catalog.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qb {

namespace {

constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

// "daily, Tuesday 5 January 1993", "monthly, day 5", "yearly, 5 January".
std::string NoteLabel(const DayNoteName& name, int16_t aroundYear) {
    std::string label = NoteKindWord(name.kind);
    switch (name.kind) {
    case NoteKind::Daily: {
        const int16_t year = NearestYear(name.yearDigits, aroundYear);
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

// Cp437Upper of every code, looked up.
const std::array<char, 256>& FoldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (size_t c = 0; c < t.size(); ++c) {
            t[c] = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
        }
        return t;
    }();
    return table;
}

// The text with every letter as its capital, the hard line end (255) left out.
void FoldInto(std::string_view text, std::string& folded) {
    const std::array<char, 256>& table = FoldTable();
    folded.resize(text.size());
    size_t kept = 0;
    for (const char c : text) {
        folded[kept] = table[static_cast<uint8_t>(c)];
        kept += c != '\xFF' ? 1 : 0;
    }
    folded.resize(kept);
}

std::string Folded(std::string_view text) {
    std::string folded;
    FoldInto(text, folded);
    return folded;
}

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view wanted) {
    return Folded(text).find(Folded(wanted)) != std::string::npos;
}

ReportResult WriteSearch(DosFiles& files, const std::string& wanted, int16_t aroundYear,
                         std::ostream& out, ReportFormat format) {
    ReportResult result;
    const std::string needle = Utf8ToCp437(wanted);
    // A character the code page lacks, or the hard line end, is in no note's text.
    if (Cp437ToUtf8(needle) != wanted || needle.find('\xFF') != std::string::npos) {
        return result;
    }
    const std::string foldedNeedle = Folded(needle);
    std::string folded;
    const std::vector<DayNote> notes = ListDayNotes(files, aroundYear);
    const std::vector<HostFileRead> reads = ReadDayNotes(files, notes);
    for (size_t n = 0; n < notes.size(); ++n) {
        const DayNote& note = notes[n];
        const std::string& bytes = reads[n].bytes;
        if (!reads[n].status.ok()) {
            result.error = "Cannot read " + note.fileName + ": " + reads[n].status.Reason();
            return result;
        }
        // Most notes do not hold the text at all: one look at the whole file settles that.
        FoldInto(bytes, folded);
        if (folded.find(foldedNeedle) == std::string::npos) {
            continue;
        }
        const std::vector<std::string> lines = NoteTextLines(bytes);
        bool named = false;
        for (size_t k = 0; k < lines.size(); ++k) {
            FoldInto(lines[k], folded);
            if (folded.find(foldedNeedle) == std::string::npos) {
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
