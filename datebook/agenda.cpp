// The agenda of a run of days.
#include "agenda.h"

#include "bios/bios_clock.h"
#include "dos/bulk_files.h"
#include "dos/cp437.h"
#include "note_catalog.h"
#include "note_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qb {

namespace {

// Lists candidate file names for a run of days, looks them up with a single ProbeNames call, then
// reads and prints the notes that were found. Names, paths, dates and kinds are tied together by
// list position alone, so the order built in the first loop is also the order of the output.
// Errors come back in the result rather than being printed.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "Tue 1993-01-05  daily    ": the date and kind column, 25 characters.
std::string DayColumn(const Date& date, NoteKind kind) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %04d-%02d-%02d  %-7s  ",
                  kWeekdays[DosWeekday(date.year, date.month, date.day)], date.year, date.month,
                  date.day, NoteKindWord(kind));
    return text;
}

// "1993-01-05".
std::string IsoDate(const Date& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The rows of one note in the Tsv format.
void WriteNoteRows(const Date& date, NoteKind kind, const std::string& fileName,
                   const std::vector<std::string>& lines, std::ostream& out) {
    const std::string lead =
        IsoDate(date) + '\t' + NoteKindWord(kind) + '\t' + TsvField(fileName) + '\t';
    for (size_t k = 0; k < std::max<size_t>(lines.size(), 1); ++k) {
        out << lead << k + 1 << '\t' << (k < lines.size() ? TsvField(Cp437ToUtf8(lines[k])) : "")
            << '\n';
    }
}

} // namespace

std::string TsvField(std::string_view text) {
    std::string field;
    for (const char c : text) {
        if (c == '\\') {
            field += "\\\\";
        } else if (c == '\t') {
            field += "\\t";
        } else {
            field += c;
        }
    }
    return field;
}

ReportResult ReadAgenda(const std::string& directory, Date first, int days,
                        const std::function<void(const AgendaNote&)>& each) {
    ReportResult result;
    constexpr NoteKind kKinds[] = {NoteKind::Daily, NoteKind::Monthly, NoteKind::Yearly};
    std::vector<Date> dates;
    std::vector<std::string> names;
    Date date = first;
    for (int i = 0; i < days; ++i, NextDay(date)) {
        dates.push_back(date);
        for (const NoteKind kind : kKinds) {
            names.push_back(NoteFileName(kind, date.month, date.day, date.year));
        }
    }
    const ProbedNames probed = ProbeNames(directory, names);
    if (!probed.status.ok()) {
        result.error = "Cannot read the folder " + directory + ": " + probed.status.Reason();
        return result;
    }
    std::string bytes;
    AgendaNote note;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& path = probed.paths[i];
        if (path.empty()) {
            continue;
        }
        if (const HostStatus read = ReadHostPath(path, bytes); !read.ok()) {
            result.error = "Cannot read " + names[i] + ": " + read.Reason();
            return result;
        }
        note.date = dates[i / 3];
        note.kind = kKinds[i % 3];
        note.fileName = names[i];
        note.lines = NoteTextLines(bytes);
        ++result.notes;
        each(note);
    }
    return result;
}

ReportResult WriteAgenda(const std::string& directory, Date first, int days, std::ostream& out,
                         ReportFormat format) {
    return ReadAgenda(directory, first, days, [&](const AgendaNote& note) {
        const std::vector<std::string>& lines = note.lines;
        if (format == ReportFormat::Tsv) {
            WriteNoteRows(note.date, note.kind, note.fileName, lines, out);
            return;
        }
        // The first line (an empty note: the date and kind alone) carries the column.
        const std::string column = DayColumn(note.date, note.kind);
        const std::string indent(column.size(), ' ');
        for (size_t k = 0; k < std::max<size_t>(lines.size(), 1); ++k) {
            std::string shown = (k == 0 ? column : indent);
            if (k < lines.size()) {
                shown += Cp437ToUtf8(lines[k]);
            }
            shown.erase(shown.find_last_not_of(' ') + 1);
            out << shown << '\n';
        }
    });
}

} // namespace qb
