// Helpers of the calendar program's tests: the scratch directory of every test, dates printed
// readably in failure messages, case names, text of the built-in 8x8 set read back, and whole
// program runs.
#pragma once

#include <cctype>

#include "calendar_dates.h"
#include "case_name.h"
#include "datebook.h"
#include "headless_machine.h"
#include "scratch_directory.h"
#include "startup.h"
#include "video/system_fonts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qb {

// Dates print as day/month/year in failure messages.
inline void PrintTo(const Date& d, std::ostream* os) {
    *os << d.day << "/" << d.month << "/" << d.year;
}

} // namespace qb

namespace qb::testing_support {

using qb::testing::CaseName;

// Text in the built-in 8x8 set read back from the screen: `count` cells of 8x8 pixels from
// (x, y), a pixel in `colour` being a glyph's ink whatever the other pixels are (a shadow, the
// background). A cell that is no glyph of codes 32-126 reads as '#'; blanks at the end are
// dropped.
inline std::string RomTextAt(const Vga& vga, int x, int y, int count, uint8_t colour) {
    static const std::map<std::array<uint8_t, 8>, char> kGlyphs = [] {
        std::map<std::array<uint8_t, 8>, char> glyphs;
        for (int code = 32; code < 127; ++code) {
            std::array<uint8_t, 8> g{};
            for (size_t r = 0; r < 8; ++r) {
                g[r] = kRomFont8x8[static_cast<size_t>(code) * 8 + r];
            }
            glyphs.emplace(g, static_cast<char>(code));
        }
        return glyphs;
    }();
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::array<uint8_t, 8> g{};
        for (int r = 0; r < 8; ++r) {
            for (int k = 0; k < 8; ++k) {
                if (vga.Pixel(x + 8 * i + k, y + r) == colour) {
                    g[static_cast<size_t>(r)] |= static_cast<uint8_t>(0x80 >> k);
                }
            }
        }
        const auto found = kGlyphs.find(g);
        text += found == kGlyphs.end() ? '#' : found->second;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// How a whole program run on the headless machine ended.
struct Outcome {
    std::optional<int> exitStatus; // ProgramExit's, or RunDatebook's return
    bool returned = false;         // RunDatebook returned (single-note mode)
    bool scriptEnded = false;      // the script ran out while the program waited
};

// Runs DATEBOOK on `db`'s machine until it ends or its script runs out.
inline Outcome RunToEnd(Datebook& db, const std::vector<std::string>& args) {
    Outcome outcome;
    try {
        outcome.exitStatus = RunDatebook(db, args);
        outcome.returned = true;
    } catch (const ProgramExit& exit) {
        outcome.exitStatus = exit.status;
    } catch (const ScriptEnded&) {
        outcome.scriptEnded = true;
    }
    return outcome;
}

} // namespace qb::testing_support
