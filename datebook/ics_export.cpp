// The iCalendar export.
#include "ics_export.h"

#include "calendar_dates.h"
#include "dos/cp437.h"
#include "note_catalog.h"
#include "printing.h"

#include <cstdint>
#include <cstdio>

namespace qb {

namespace {

// Counts the bytes before the CR LF, which is not part of the limit.
constexpr size_t kMaxLineBytes = 75;

std::string DateValue(int year, int month, int day) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

// The first date of the note from 1 January of `year` on: false when the note never has one
// there (a daily note of a day its year lacks).
bool FirstDate(const DayNoteName& name, int16_t year, Date& date) {
    // The date is only meaningful when true is returned; the daily case fills it in before testing
    // it.
    switch (name.kind) {
    case NoteKind::Daily:
        date = {name.month, name.day, NearestYear(name.yearDigits, year)};
        // FEB2993.NOT gives 29 February 1993, a month of 28 days, and so false.
        return name.day <= MonthLength(date.month, date.year);
    case NoteKind::Monthly:
        // Every day number 1-31 is in January.
        date = {1, name.day, year};
        return true;
    case NoteKind::Yearly:
        // Only 29 February is missing from some years; a leap year comes within eight.
        for (int16_t y = year; y < year + 8; ++y) {
            if (name.day <= MonthLength(name.month, y)) {
                date = {name.month, name.day, y};
                return true;
            }
        }
        // Reached for a day its month never has, such as 31 April.
        return false;
    }
    return false;
}

} // namespace

std::string IcsEventUid(std::string_view folderPath, std::string_view fileName) {
    // FNV-1a: the same digits on every host and in every version, which a calendar's record
    // of the events it imported relies on.
    uint64_t hash = 0xcbf29ce484222325u;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
        }
    };
    add(folderPath);
    add("/");
    add(fileName);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text) + "@quillbook";
}

std::string IcsSummary(const std::string& fileName, const std::vector<std::string>& utf8Lines) {
    for (const std::string& line : utf8Lines) {
        if (const size_t first = line.find_first_not_of(' '); first != std::string::npos) {
            return line.substr(first);
        }
    }
    return "Note " + NoteDateText(fileName);
}

// Works byte by byte, which is sound for UTF-8: no byte of a multi-byte character equals one of
// these ASCII characters.
std::string IcsEscape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
        case ';':
        case ',':
            escaped += '\\';
            escaped += c;
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string IcsContentLine(std::string_view line) {
    std::string folded;
    size_t width = 0; // bytes on the current physical line
    for (size_t i = 0; i < line.size();) {
        // One whole UTF-8 character: a lead byte and its continuation bytes.
        size_t length = 1;
        while (i + length < line.size() &&
               (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        // The whole character moves to the next line when it does not fit: three bytes at width 73
        // would make 76.
        if (width + length > kMaxLineBytes) {
            folded += "\r\n ";
            // The blank that marks a continuation counts too, leaving 74 bytes. A line of 80 ASCII
            // characters becomes 75, then a blank and 5.
            width = 1;
        }
        folded.append(line, i, length);
        width += length;
        i += length;
    }
    return folded + "\r\n";
}

ReportResult WriteIcs(DosFiles& files, const std::string& folderPath, const LocalTime& today,
                      const std::string& stampUtc, std::ostream& out) {
    ReportResult result;
    std::string calendar;
    auto line = [&calendar](std::string_view text) { calendar += IcsContentLine(text); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//quillbook//datebook " QUILLBOOK_VERSION "//EN");
    line("CALSCALE:GREGORIAN");
    const std::vector<DayNote> notes = ListDayNotes(files, today.year);
    const std::vector<HostFileRead> reads = ReadDayNotes(files, notes);
    for (size_t n = 0; n < notes.size(); ++n) {
        const DayNote& note = notes[n];
        Date start;
        if (!FirstDate(note.name, today.year, start)) {
            continue;
        }
        if (!reads[n].status.ok()) {
            result.error = "Cannot read " + note.fileName + ": " + reads[n].status.Reason();
            return result;
        }
        std::vector<std::string> lines = NoteTextLines(reads[n].bytes);
        std::string description;
        for (size_t k = 0; k < lines.size(); ++k) {
            lines[k] = Cp437ToUtf8(lines[k]);
            description += (k == 0 ? "" : "\n") + lines[k];
        }
        const std::string fileName = DosUpper(note.fileName);
        Date end = start;
        NextDay(end);
        line("BEGIN:VEVENT");
        line("UID:" + IcsEventUid(folderPath, fileName));
        line("DTSTAMP:" + stampUtc);
        line("DTSTART;VALUE=DATE:" + DateValue(start.year, start.month, start.day));
        line("DTEND;VALUE=DATE:" + DateValue(end.year, end.month, end.day));
        if (note.name.kind == NoteKind::Monthly) {
            line("RRULE:FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(note.name.day));
        } else if (note.name.kind == NoteKind::Yearly) {
            line("RRULE:FREQ=YEARLY;BYMONTH=" + std::to_string(note.name.month) +
                 ";BYMONTHDAY=" + std::to_string(note.name.day));
        }
        line("SUMMARY:" + IcsEscape(IcsSummary(fileName, lines)));
        // An empty note has no description: readers refuse empty values.
        if (!description.empty()) {
            line("DESCRIPTION:" + IcsEscape(description));
        }
        line("TRANSP:TRANSPARENT");
        line("END:VEVENT");
        ++result.notes;
    }
    line("END:VCALENDAR");
    out << calendar;
    return result;
}

} // namespace qb
