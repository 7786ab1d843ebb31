// iCalendar files of other programs: read through libical, then imported into an empty folder
// and imported again. Every note written holds at most 159 lines of at most 255 bytes and no
// hard line end, and the second import writes nothing and leaves every note as it was.
#include "calendar/calendar_file.h"
#include "fuzz_support.h"
#include "ics_import.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::map<std::string, std::string> Notes(const std::string& folder) {
    std::map<std::string, std::string> notes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        notes[name] = qb::fuzz::ReadScratchFile(name);
    }
    return notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& folder = fuzz::ScratchFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::remove_all(entry.path());
    }
    const Date today{1, 5, 1993};
    const ImportDays days = ImportWindow(today);
    const CalendarContents calendar = ReadCalendar(bytes, days.from, days.to);
    if (!calendar.error.empty()) {
        fuzz::Require(calendar.events.empty(), "a text that is no calendar has no events");
        return 0;
    }
    DosFiles files(folder);
    std::ostringstream out;
    std::ostringstream err;
    ImportCalendar(files, calendar, today, false, out, err);
    const std::map<std::string, std::string> first = Notes(folder);
    for (const auto& [name, note] : first) {
        fuzz::Require(note.find('\xFF') == std::string::npos, "no note holds a hard line end");
        size_t lines = 0;
        for (size_t start = 0; start < note.size(); ++lines) {
            const size_t end = note.find("\r\n", start);
            fuzz::Require(end != std::string::npos, "every line ends with CR LF");
            fuzz::Require(end - start <= kMaxImportLineBytes, "no line is longer than 255");
            start = end + 2;
        }
        fuzz::Require(lines <= static_cast<size_t>(kNoteLastLine), "no note passes 159 lines");
    }
    DosFiles again(folder);
    const ImportCounts second = ImportCalendar(again, calendar, today, false, out, err);
    fuzz::Require(second.notesWritten == 0, "a second import writes no note");
    fuzz::Require(Notes(folder) == first, "a second import changes nothing");
    return 0;
}
