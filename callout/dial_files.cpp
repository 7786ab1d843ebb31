// LASTNUM.DAT, DMACRO.DAT and VMODEM.DAT.
#include "dial_files.h"

#include "dial_macros.h"
#include "dos/text_file.h"
#include "support.h"

#include <array>

namespace qb {

// Keeps the dialer's small text files, going through DosFiles for each of them. The readers test
// for the file first and treat its absence as an ordinary case: ReadMacro reports nullopt, and
// ReadModemSettings hands back the defaults.
void WriteLastNumber(DosFiles& files, const std::string& number) {
    TextFile file;
    file.Open(files, kLastNumberFile, TextFile::Mode::Write);
    file.WriteLine(number);
    file.Close();
}

std::optional<std::string> ReadMacro(DosFiles& files, const std::string& prefix, int k) {
    if (k < 1 || k > kMacroCount) {
        return std::nullopt;
    }
    const std::string name = prefix + kMacroFile;
    if (!files.FileExists(name)) {
        return std::nullopt;
    }
    TextFile file;
    file.Open(files, name, TextFile::Mode::Read);
    std::optional<std::string> line;
    for (int n = 1; n <= k; ++n) {
        if (file.AtEnd()) {
            return std::nullopt;
        }
        // A longer line is no macro, and where the lines after it start is not looked for.
        line = file.ReadLineOfAtMost(kMaxMacroLineBytes);
        if (!line) {
            return std::nullopt;
        }
    }
    // Characters 1-10 name the macro for whoever edits the file; the digits follow.
    return TrimBlanks(line->size() > 10 ? line->substr(10) : std::string());
}

ModemSettings ReadModemSettings(DosFiles& files, const std::string& prefix) {
    ModemSettings settings;
    const std::string name = prefix + kModemFile;
    if (!files.FileExists(name)) {
        return settings;
    }
    const std::array<std::string*, 5> items = {&settings.port, &settings.speed,
                                               &settings.dialPrefix, &settings.dialSuffix,
                                               &settings.hangUp};
    TextFile file;
    file.Open(files, name, TextFile::Mode::Read);
    // Items are filled strictly in file order, so a file with two items replaces the port and the
    // speed and leaves the other three at their defaults.
    for (std::string* item : items) {
        if (file.NoItemLeft()) {
            break;
        }
        *item = file.ReadField();
    }
    return settings;
}

} // namespace qb
