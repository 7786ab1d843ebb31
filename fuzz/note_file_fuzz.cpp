// Note files: loading a note's lines, saving them and loading them again (which must give the
// same lines), the text the reports show, the agenda, search and iCalendar reports of a
// folder holding the note (whose content lines must be folded to 75 bytes, whose tab-separated
// rows must have five fields), and the same
// bytes read as a note file's name (a name that reads back must be the name the calendar
// makes for that day).
#include "agenda.h"
#include "dos/cp437.h"
#include "fuzz_support.h"
#include "ics_export.h"
#include "note_catalog.h"
#include "note_files.h"
#include "note_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void CheckFolded(const std::string& calendar) {
    size_t start = 0;
    while (start < calendar.size()) {
        const size_t end = calendar.find("\r\n", start);
        qb::fuzz::Require(end != std::string::npos, "every content line ends with CR LF");
        qb::fuzz::Require(end - start <= 75, "no content line is longer than 75 bytes");
        start = end + 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& folder = fuzz::ScratchFolder();
    DosFiles files(folder);
    fuzz::WriteScratchFile("JAN593.NOT", bytes);
    files.Invalidate();

    NoteLines lines;
    LoadNote(files, "JAN593.NOT", lines);
    fuzz::Require(lines.size() == kNoteListSize, "a loaded note has its 160 entries");
    files.Delete("COPY.NOT");
    const NoteSaveResult saved = WriteNoteFile(LocateNote(files, "COPY.NOT"), lines, kNoteLastLine);
    fuzz::Require(saved.saved, "a note can be written");
    NoteLines again;
    LoadNote(files, "COPY.NOT", again);
    fuzz::Require(again == lines, "a saved note loads as the lines it was saved from");

    for (const std::string& line : NoteTextLines(bytes)) {
        fuzz::Require(line.find('\xFF') == std::string::npos, "no hard line end is shown");
        fuzz::Require(ContainsIgnoringCase(line, line.substr(0, 3)), "a line holds its start");
        const std::string escaped = IcsEscape(Cp437ToUtf8(line));
        fuzz::Require(escaped.find('\n') == std::string::npos, "escaped text has no line break");
        CheckFolded(IcsContentLine("DESCRIPTION:" + escaped));
    }

    std::ostringstream out;
    WriteAgenda(folder, Date{1, 5, 1993}, 2, out);
    WriteSearch(files, std::string(bytes.substr(0, 4)), 1993, out);
    std::ostringstream rows;
    WriteAgenda(folder, Date{1, 5, 1993}, 2, rows, ReportFormat::Tsv);
    WriteSearch(files, std::string(bytes.substr(0, 4)), 1993, rows, ReportFormat::Tsv);
    std::istringstream rowLines(rows.str());
    for (std::string row; std::getline(rowLines, row);) {
        fuzz::Require(std::count(row.begin(), row.end(), '\t') == 4, "a row has five fields");
    }
    std::ostringstream calendar;
    WriteIcs(files, folder, LocalTime{1993, 1, 5, 10, 0, 0, 0}, "19930105T090000Z", calendar);
    CheckFolded(calendar.str());

    if (const auto name = ParseNoteFileName(bytes)) {
        const int16_t year =
            static_cast<int16_t>(name->kind == NoteKind::Daily ? 1900 + name->yearDigits : 1996);
        const int16_t month = name->month == 0 ? int16_t{1} : name->month;
        fuzz::Require(NoteFileName(name->kind, month, name->day, year) == DosUpper(bytes),
                      "a name read back is the calendar's name for that day");
    }
    return 0;
}
