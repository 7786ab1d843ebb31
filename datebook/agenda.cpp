// The agenda of a run of days.
#include "agenda.h"

#include "bios_clock.h"
#include "cp437.h"
#include "note_catalog.h"
#include "note_files.h"

#include <algorithm>
#include <cstdio>

namespace qb {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "Tue 1993-01-05  daily    ": the date and kind column, 25 characters.
std::string DayColumn(const Date& date, NoteKind kind) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %04d-%02d-%02d  %-7s  ",
                  kWeekdays[DosWeekday(date.year, date.month, date.day)], date.year, date.month,
                  date.day, NoteKindWord(kind));
    return text;
}

} // namespace

ReportResult WriteAgenda(DosFiles& files, Date first, int days, std::ostream& out) {
    ReportResult result;
    Date date = first;
    for (int i = 0; i < days; ++i, NextDay(date)) {
        for (const NoteKind kind : {NoteKind::Daily, NoteKind::Monthly, NoteKind::Yearly}) {
            const std::string name = NoteFileName(kind, date.month, date.day, date.year);
            if (!files.FileExists(name)) {
                continue;
            }
            const NoteText text = ReadNoteText(files, name);
            if (!text.status.ok()) {
                result.error = "Cannot read " + name + ": " + text.status.Reason();
                return result;
            }
            // The first line (an empty note: the date and kind alone) carries the column.
            const std::string column = DayColumn(date, kind);
            const std::string indent(column.size(), ' ');
            const size_t lines = std::max<size_t>(text.lines.size(), 1);
            for (size_t k = 0; k < lines; ++k) {
                const std::string line = k < text.lines.size() ? text.lines[k] : std::string();
                std::string shown = (k == 0 ? column : indent) + Cp437ToUtf8(line);
                shown.erase(shown.find_last_not_of(' ') + 1);
                out << shown << '\n';
            }
            ++result.notes;
        }
    }
    return result;
}

} // namespace qb
