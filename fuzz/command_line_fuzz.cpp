// The calendar program's command line: the words (split at zero bytes) read as options and
// a note's name; no unknown option taken for a name, no agenda from a day that does not exist.
#include "agenda.h"
#include "command_line.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(data[i]);
        }
    }
    const DatebookOptions options = ParseDatebookOptions(words);
    fuzz::Require(options.noteWords.size() <= words.size(), "the note's words come from the line");
    fuzz::Require(options.action != DatebookAction::Error || !options.error.empty(),
                  "a refused command line says why");
    fuzz::Require(options.agendaDays >= 1 && options.agendaDays <= kMaxAgendaDays,
                  "the agenda covers 1 to 9999 days");
    if (!options.noteWords.empty()) {
        fuzz::Require(options.action == DatebookAction::Window, "a note's name opens the window");
        // The name is the line's last words, as they were.
        const size_t first = words.size() - options.noteWords.size();
        for (size_t i = 0; i < options.noteWords.size(); ++i) {
            fuzz::Require(options.noteWords[i] == words[first + i], "the name's words are kept");
        }
        // An unknown option never names a note: a name that starts with "-" follows "--".
        const std::string& name = options.noteWords.front();
        if (name.size() > 1 && name[0] == '-') {
            fuzz::Require(first > 0 && words[first - 1] == "--", "a name like an option needs --");
        }
    }
    if (const std::optional<Date> from = options.agendaFrom) {
        fuzz::Require(from->month >= 1 && from->month <= 12 && from->day >= 1 &&
                          from->day <= MonthLength(from->month, from->year),
                      "the agenda starts on a real day");
    }
    return 0;
}
