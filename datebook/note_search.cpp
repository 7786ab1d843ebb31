// The note search.
#include "note_search.h"

#include "bios_clock.h"
#include "cp437.h"
#include "note_catalog.h"

#include <algorithm>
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

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view wanted) {
    if (wanted.empty()) {
        return true;
    }
    const auto same = [](char a, char b) {
        return Cp437Upper(static_cast<uint8_t>(a)) == Cp437Upper(static_cast<uint8_t>(b));
    };
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), same) != text.end();
}

ReportResult WriteSearch(DosFiles& files, const std::string& wanted, int16_t aroundYear,
                         std::ostream& out) {
    ReportResult result;
    const std::string needle = Utf8ToCp437(wanted);
    if (Cp437ToUtf8(needle) != wanted) {
        return result;
    }
    for (const DayNote& note : ListDayNotes(files, aroundYear)) {
        const NoteText text = ReadNoteText(files, note.fileName);
        if (!text.status.ok()) {
            result.error = "Cannot read " + note.fileName + ": " + text.status.Reason();
            return result;
        }
        bool named = false;
        for (size_t k = 0; k < text.lines.size(); ++k) {
            if (!ContainsIgnoringCase(text.lines[k], needle)) {
                continue;
            }
            if (!named) {
                out << note.fileName << "  " << NoteLabel(note.name, aroundYear) << '\n';
                named = true;
                ++result.notes;
            }
            char number[32];
            std::snprintf(number, sizeof number, "%5zu  ", k + 1);
            out << number << Cp437ToUtf8(text.lines[k]) << '\n';
        }
    }
    return result;
}

} // namespace qb
