// Copied blocks to clipboard text and clipboard text to typed keys.
#include "clipboard_text.h"

#include "bios/bios_keys.h"
#include "dos/cp437.h"

#include <algorithm>

namespace qb {

// Translates between the note's code page 437 and the clipboard's UTF-8. Going out, the buffer's
// one string of cells is cut into rows of fixed width, cleaned and converted. Coming in, text
// gathers in a run that is converted at each control character and at the end, and the keys then
// go one by one to ProcessKey.
std::string BlockClipboardText(const CopyBuffer& buffer, const std::string& hardLineEnd) {
    std::string text;
    const auto width = static_cast<size_t>(std::max<int16_t>(buffer.width, 0));
    for (int16_t i = 0; i < buffer.rows; ++i) {
        const size_t start = static_cast<size_t>(i) * width;
        // Missing cells give a short or empty row: with width 10 and 25 cells, row 2 has 5.
        std::string row = start < buffer.cells.size() ? buffer.cells.substr(start, width) : "";
        if (!hardLineEnd.empty())
            std::erase(row, hardLineEnd[0]);
        // Blanks as the editor counts them: spaces and zero bytes.
        const size_t end = row.find_last_not_of(std::string_view(" \0", 2));
        row.erase(end == std::string::npos ? 0 : end + 1);
        if (i > 0)
            text += '\n';
        text += Cp437ToUtf8(row);
    }
    return text;
}

std::vector<std::string> ClipboardKeys(std::string_view utf8, size_t maxKeys) {
    std::vector<std::string> keys;
    auto add = [&](std::string key) {
        if (keys.size() < maxKeys)
            keys.push_back(std::move(key));
    };
    std::string run;
    auto flushRun = [&] {
        for (const char c : Utf8ToCp437(run)) {
            auto code = static_cast<uint8_t>(c);
            if (code == 0xFF)
                code = ' ';
            if (code < 32) {
                if (keys.size() + 2 > maxKeys) {
                    // Lowering the limit also ends the outer loop and blocks later keys. With 4
                    // keys held and a limit of 5, the pair does not fit, so the limit becomes 4.
                    maxKeys = keys.size(); // nothing more fits
                    break;
                }
                add(CharacterKey(control::CtrlP));
            }
            add(CharacterKey(code));
        }
        run.clear();
    };
    for (size_t i = 0; i < utf8.size() && keys.size() < maxKeys; ++i) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        if (byte >= 32 && byte != 127) {
            // Bytes from 128 up are pieces of longer UTF-8 characters, so they wait for the whole
            // run.
            run += static_cast<char>(byte);
            continue;
        }
        // The waiting text must become keys before this character's own key, or their order would
        // change.
        flushRun();
        if (byte == '\r' || byte == '\n') {
            add(CharacterKey(control::Enter));
            if (byte == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (byte == '\t') {
            add(CharacterKey(control::Tab));
        }
    }
    flushRun();
    return keys;
}

} // namespace qb
