// DMACRO.DAT and a number to dial: the bytes up to the first zero byte are the number, the rest
// (when there is a zero byte) is the file. Each macro line as the dialer reads it, the number
// expanded, and the number handed to Dial on a machine with no COM1, which either refuses the
// number for its macros or goes on to the port and finds none.
#include "callout.h"
#include "dial.h"
#include "dial_files.h"
#include "dial_macros.h"
#include "fuzz_support.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "serial_port.h"
#include "windows.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr qb::LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};

// The number as the dialer works on it: without blanks at either end.
std::string WithoutBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsBlank(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

bool EveryByteFrom(const std::string& text, std::string_view a, std::string_view b) {
    for (const char c : text) {
        if (a.find(c) == std::string_view::npos && b.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    fuzz::Require(fuzz::EnterScratchFolder(), "the scratch folder is the current directory");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string number(bytes.substr(0, split));
    const std::string_view file =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    const bool hasFile = split != std::string_view::npos;
    if (hasFile) {
        fuzz::WriteScratchFile(kMacroFile, file);
    } else {
        std::remove(kMacroFile);
    }
    std::remove(kLastNumberFile);

    MachineSettings settings = HeadlessSettings();
    settings.com[0] = "none";
    HeadlessMachine pc(kStart, settings);
    std::ostringstream warnings;
    Callout co(pc, QUILLBOOK_FUZZ_DATA_DIR, warnings);
    LoadFont(co.tk, co.fontNumber);

    // The macro lines. A line's text is a piece of the file, after the name that takes its
    // first ten bytes, with no line end in it, no blank or zero byte at either end and no
    // longer than a macro line leaves room for; and a file that has line k has every line
    // before it. The LFs counted are those that end the file's first pieces short enough to
    // hold only macro lines (at most kMaxMacroLineBytes before a CR LF or LF).
    bool shorter = false;
    size_t lineEnds = 0;
    for (size_t start = 0, end; (end = file.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        const size_t length = end - start - (end > start && file[end - 1] == '\r' ? 1 : 0);
        if (length > kMaxMacroLineBytes) {
            break;
        }
        ++lineEnds;
    }
    for (int k = 1; k <= kMacroCount; ++k) {
        const std::optional<std::string> macro = ReadMacro(pc.files(), co.dataPrefix, k);
        fuzz::Require(hasFile || !macro, "without DMACRO.DAT there is no macro");
        fuzz::Require(!(shorter && macro), "a file with line k has the lines before it");
        fuzz::Require(macro || !hasFile || lineEnds < static_cast<size_t>(k),
                      "a file with k short lines ended by LF has line k");
        fuzz::Require(!macro || macro->size() <= kMaxMacroLineBytes - 10,
                      "a macro fits its line after the name");
        shorter = !macro;
        if (!macro) {
            continue;
        }
        fuzz::Require(macro->empty() || macro->size() + 10 <= file.size(),
                      "a macro follows its ten-byte name");
        fuzz::Require(file.find(*macro) != std::string_view::npos,
                      "a macro is a piece of the file");
        fuzz::Require(macro->find_first_of("\r\n") == std::string::npos,
                      "a macro holds no line end");
        fuzz::Require(!EndsBlank(*macro), "a macro has no blank or zero byte at either end");
    }

    // The expansion of the number without its blanks. It ends; what it gives holds no
    // reference, no byte that neither the number nor the file had, and is at most the number
    // with every one of the expansions allowed adding the whole file.
    const std::string working = WithoutBlanks(number);
    const std::optional<std::string> expanded = ExpandDialMacros(co, working);
    const size_t h = working.find('[');
    if (h == std::string::npos) {
        fuzz::Require(expanded == working, "a number without a reference is dialled as it is");
    }
    if (h != std::string::npos && h + 1 == working.size()) {
        fuzz::Require(!expanded, "a reference without a letter is refused");
    }
    if (h != std::string::npos && h + 1 < working.size() &&
        (working[h + 1] < 'A' || working[h + 1] > 'T')) {
        fuzz::Require(!expanded, "a reference to a letter other than A-T is refused");
    }
    if (expanded) {
        fuzz::Require(expanded->find('[') == std::string::npos, "an expansion leaves no reference");
        fuzz::Require(expanded->size() <= working.size() + kMaxExpansions * file.size(),
                      "an expansion is no longer than its expansions can make it");
        fuzz::Require(EveryByteFrom(*expanded, working, file),
                      "an expansion is made of the number's and the file's bytes");
        fuzz::Require(h == std::string::npos || hasFile, "a reference needs DMACRO.DAT");
    }

    // Dial: the number is recorded as received; a refused one comes back as it was, with the
    // port never opened; one that is taken goes on to COM1, which is not there.
    std::string dialled = number;
    bool ended = false;
    try {
        Dial(co, dialled);
    } catch (const FatalError& error) {
        ended = true;
        fuzz::Require(
            std::string_view(error.what()).starts_with("COM1 cannot be opened: no device"),
            "a port that cannot be opened ends the program saying why");
        fuzz::Require(ComResult(co.serial) == kComBadArgument, "COM1 has no base address");
    }
    fuzz::Require(dialled == number, "Dial leaves the number as it was received");
    fuzz::Require(ended == expanded.has_value(),
                  "Dial refuses just the numbers that do not expand");
    fuzz::Require(co.serial.slots[0].open == 0 && co.serial.claimedIrq[0] == 0,
                  "the port is not left open");
    fuzz::Require(fuzz::ReadScratchFile(kLastNumberFile) == number + "\r\n",
                  "LASTNUM.DAT holds the number as received");
    return 0;
}
