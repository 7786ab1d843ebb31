// The contrast of text against the face it stands on, measured in pictures as the window shows
// them (0xRRGGBB pixels), and the WCAG 2 contrast ratio of the two colours.
//
// Text is found two ways. Captions in the suite's loaded font are found exactly: the same
// screen is also drawn with a blank font of the same name in the current directory, and every
// pixel that differs is a glyph's (its ink, or the shadow or emboss drawn with it), standing on
// the face that the blank picture shows there. Text in the character sets compiled into the
// programs (the 8x16 set of cell text, the 8x8 set plain and tall) is found where a cell holds
// exactly a glyph's ink in one colour and that colour nowhere else.
#pragma once

#include "machine_settings.h"
#include "video/frame_png.h"
#include "video/system_fonts.h"
#include "video/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb::testing {

// Relative luminance of an sRGB colour (0xRRGGBB): each channel linearised, weighted
// 0.2126, 0.7152, 0.0722.
inline double RelativeLuminance(uint32_t rgb) {
    const auto linear = [](uint32_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance over the darker's: 1 for equal
// colours, 21 for black and white.
inline double ContrastRatio(uint32_t a, uint32_t b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The distance of two sRGB colours in CIELAB (D65), Delta E*ab: about 2 is the least an eye
// tells apart side by side; colours that must be told apart at a glance need far more.
inline double CielabDistance(uint32_t a, uint32_t b) {
    const auto lab = [](uint32_t rgb) {
        const auto linear = [](uint32_t channel) {
            const double c = static_cast<double>(channel & 0xFF) / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const double r = linear(rgb >> 16);
        const double g = linear(rgb >> 8);
        const double bl = linear(rgb);
        const auto f = [](double t) {
            return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
        };
        const double fx = f((0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047);
        const double fy = f(0.2126 * r + 0.7152 * g + 0.0722 * bl);
        const double fz = f((0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883);
        return std::array<double, 3>{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
    };
    const auto la = lab(a);
    const auto lb = lab(b);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

// What a glyph's pixel is to the face it stands on.
enum class MarkRole {
    Text,   // the glyph's ink
    Shadow, // a caption's shadow or emboss: the glyph one pixel down and right, drawn under it
};

// A colour of glyph pixels on a face, each 0xRRGGBB.
struct InkOnFace {
    uint32_t ink = 0;
    uint32_t face = 0;
    MarkRole role = MarkRole::Text;
    auto operator<=>(const InkOnFace&) const = default;
};
// Where it was seen: the number of its pixels and one of them.
struct InkSample {
    int64_t pixels = 0;
    int x = 0;
    int y = 0;
};
using InkPairs = std::map<InkOnFace, InkSample>;

using Picture = std::vector<uint32_t>; // Vga::kWidth x Vga::kHeight, row by row

inline size_t PixelAt(int x, int y) {
    return static_cast<size_t>(y) * Vga::kWidth + static_cast<size_t>(x);
}

inline void Count(InkPairs& pairs, const InkOnFace& pair, int x, int y, int64_t pixels = 1) {
    InkSample& sample = pairs[pair];
    if (sample.pixels == 0) {
        sample.x = x;
        sample.y = y;
    }
    sample.pixels += pixels;
}

// The suite font's glyphs: the pixels where `shown` and `withoutText` (the same screen drawn
// with a blank font) differ. Such pixels of one colour that touch (across corners too) form a
// mark. A mark every pixel of which has, up and to the left, one colour that is neither its
// own nor its face's is a shadow (the glyphs it lies under, or the underline drawn in their
// colour, are there); the rest is ink.
inline void AddFontText(const Picture& shown, const Picture& withoutText, InkPairs& pairs) {
    std::vector<bool> glyph(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        glyph[i] = shown[i] != withoutText[i];
    }
    std::vector<bool> seen(shown.size(), false);
    std::vector<std::pair<int, int>> stack;
    std::vector<std::pair<int, int>> mark;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            if (!glyph[PixelAt(x, y)] || seen[PixelAt(x, y)]) {
                continue;
            }
            const uint32_t colour = shown[PixelAt(x, y)];
            bool shadow = true;
            bool casterKnown = false;
            uint32_t caster = 0;
            mark.clear();
            stack.assign(1, {x, y});
            seen[PixelAt(x, y)] = true;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                mark.emplace_back(px, py);
                const uint32_t upLeft = px > 0 && py > 0 ? shown[PixelAt(px - 1, py - 1)] : colour;
                if (upLeft == colour || upLeft == withoutText[PixelAt(px, py)] ||
                    (casterKnown && upLeft != caster)) {
                    shadow = false;
                } else {
                    caster = upLeft;
                    casterKnown = true;
                }
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= Vga::kWidth || ny >= Vga::kHeight) {
                            continue;
                        }
                        const size_t n = PixelAt(nx, ny);
                        if (glyph[n] && !seen[n] && shown[n] == colour) {
                            seen[n] = true;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
            for (const auto& [px, py] : mark) {
                Count(pairs,
                      {colour, withoutText[PixelAt(px, py)],
                       shadow ? MarkRole::Shadow : MarkRole::Text},
                      px, py);
            }
        }
    }
}

// A character set as cells of `rows` pixel rows, 8 across: the glyph's rows from a table of
// `tableRows` bytes a code, each on `repeat` scan lines.
struct CompiledSet {
    const uint8_t* table;
    int tableRows;
    int repeat;
    int rows() const { return tableRows * repeat; }
};

inline const std::array<CompiledSet, 3>& CompiledSets() {
    static const std::array<CompiledSet, 3> kSets = {
        CompiledSet{kSystemFont8x16.data(), 16, 1},
        CompiledSet{kRomFont8x8.data(), 8, 1},
        CompiledSet{kRomFont8x8.data(), 8, 2},
    };
    return kSets;
}

// A cell's pixels of one colour, a byte a scan line (bit 7 the leftmost pixel).
using CellMask = std::array<uint8_t, 16>;

struct CellMaskHash {
    size_t operator()(const CellMask& m) const {
        size_t h = 1469598103934665603ull;
        for (uint8_t b : m) {
            h = (h ^ b) * 1099511628211ull;
        }
        return h;
    }
};

// The glyphs of a set that text could be told by: letters, digits and signs of at least two
// rows and two columns of ink and not solid (a dash, a bar or a block could be any line or
// patch). Line and block drawing codes are left out for the same reason.
inline std::unordered_map<CellMask, int, CellMaskHash> TellingGlyphs(const CompiledSet& set) {
    std::unordered_map<CellMask, int, CellMaskHash> glyphs;
    for (int code = 33; code < 256; ++code) {
        if (code >= 176 && code <= 223) {
            continue;
        }
        CellMask mask{};
        int inkRows = 0;
        uint8_t columns = 0;
        int ink = 0;
        for (int r = 0; r < set.rows(); ++r) {
            const uint8_t bits = set.table[code * set.tableRows + r / set.repeat];
            mask[static_cast<size_t>(r)] = bits;
            inkRows += bits != 0 ? 1 : 0;
            columns |= bits;
            ink += std::popcount(bits);
        }
        const int inkColumns = std::popcount(columns);
        if (inkRows < 2 || inkColumns < 2 || ink == inkRows * inkColumns) {
            continue;
        }
        glyphs.emplace(mask, code);
    }
    return glyphs;
}

// The compiled-in sets' glyphs in `shown`: a cell whose pixels of one colour are exactly a
// telling glyph. Its face is the colour most of its other pixels have, leaving out those just
// down and right of the ink (a shadow); those of another colour there are the shadow.
inline void AddCompiledSetText(const Picture& shown, InkPairs& pairs) {
    // The picture's colours by number, and for each colour and pixel the eight pixels from
    // there to the right as a byte (bit 7 the pixel itself) and the colours among them.
    std::vector<uint32_t> palette;
    std::vector<uint8_t> ids(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        auto found = std::find(palette.begin(), palette.end(), shown[i]);
        if (found == palette.end()) {
            palette.push_back(shown[i]);
            found = palette.end() - 1;
        }
        ids[i] = static_cast<uint8_t>(found - palette.begin());
    }
    if (palette.size() > 16) {
        return; // no picture of the sixteen-colour screen
    }
    const size_t colourCount = palette.size();
    std::vector<uint8_t> rowBytes(colourCount * shown.size(), 0);
    std::vector<uint16_t> present(shown.size(), 0);
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = Vga::kWidth - 1; x >= 0; --x) {
            const size_t i = PixelAt(x, y);
            const bool edge = x + 1 >= Vga::kWidth;
            for (size_t c = 0; c < colourCount; ++c) {
                const uint8_t next = edge ? 0 : rowBytes[c * shown.size() + i + 1];
                rowBytes[c * shown.size() + i] =
                    static_cast<uint8_t>((next >> 1) | (ids[i] == c ? 0x80 : 0));
            }
            uint16_t colours = static_cast<uint16_t>(1u << ids[i]);
            for (size_t c = 0; c < colourCount && !edge; ++c) {
                if (rowBytes[c * shown.size() + i + 1] & 0x7F) {
                    colours = static_cast<uint16_t>(colours | (1u << c));
                }
            }
            present[i] = colours;
        }
    }
    for (const CompiledSet& set : CompiledSets()) {
        static std::map<const CompiledSet*, std::unordered_map<CellMask, int, CellMaskHash>> cache;
        const auto& glyphs = cache.try_emplace(&set, TellingGlyphs(set)).first->second;
        const int rows = set.rows();
        for (int y = 0; y + rows <= Vga::kHeight; ++y) {
            for (int x = 0; x + 8 <= Vga::kWidth; ++x) {
                uint16_t colours = 0;
                for (int r = 0; r < rows; ++r) {
                    colours = static_cast<uint16_t>(colours | present[PixelAt(x, y + r)]);
                }
                if (std::popcount(colours) < 2) {
                    continue;
                }
                for (size_t c = 0; c < colourCount; ++c) {
                    if (!(colours & (1u << c))) {
                        continue;
                    }
                    CellMask mask{};
                    for (int r = 0; r < rows; ++r) {
                        mask[static_cast<size_t>(r)] =
                            rowBytes[c * shown.size() + PixelAt(x, y + r)];
                    }
                    if (!glyphs.contains(mask)) {
                        continue;
                    }
                    const uint32_t ink = palette[c];
                    const auto underInk = [&](int r, int k) {
                        return r > 0 && k > 0 &&
                               (mask[static_cast<size_t>(r - 1)] & (0x80 >> (k - 1))) != 0;
                    };
                    std::map<uint32_t, int> around;
                    for (int r = 0; r < rows; ++r) {
                        for (int k = 0; k < 8; ++k) {
                            const uint32_t colour = shown[PixelAt(x + k, y + r)];
                            if (colour != ink && !underInk(r, k)) {
                                ++around[colour];
                            }
                        }
                    }
                    if (around.empty()) {
                        continue;
                    }
                    const uint32_t face = std::max_element(around.begin(), around.end(),
                                                           [](const auto& a, const auto& b) {
                                                               return a.second < b.second;
                                                           })
                                              ->first;
                    int inkPixels = 0;
                    for (int r = 0; r < rows; ++r) {
                        inkPixels += std::popcount(mask[static_cast<size_t>(r)]);
                        for (int k = 0; k < 8; ++k) {
                            const uint32_t colour = shown[PixelAt(x + k, y + r)];
                            if (underInk(r, k) && colour != ink && colour != face) {
                                Count(pairs, {colour, face, MarkRole::Shadow}, x + k, y + r);
                            }
                        }
                    }
                    Count(pairs, {ink, face, MarkRole::Text}, x, y, inkPixels);
                }
            }
        }
    }
}

// A copy of the suite font file `dataDir`/`name` with every glyph blank, written to `path`:
// the same memory image (its 7-byte header kept), so that it loads as the font does.
inline bool WriteBlankFont(const std::string& dataDir, const std::string& name,
                           const std::string& path) {
    std::ifstream in(dataDir + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kHeaderBytes = 7;
    if (bytes.size() <= kHeaderBytes) {
        return false;
    }
    std::fill(bytes.begin() + kHeaderBytes, bytes.end(), '\0');
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out.good();
}

// A text-on-face pair by palette index.
struct IndexPair {
    int ink = 0;
    int face = 0;
    MarkRole role = MarkRole::Text;
    auto operator<=>(const IndexPair&) const = default;
};

inline constexpr double kLeastTextContrast = 4.5;

// The pairs the screens draw text in that stay below kLeastTextContrast in the high-contrast
// palette, and why. A face cannot be dark enough for its light caption and light enough for
// black at once, light grey is held where white and black both reach 4.5:1 on it, and every
// colour must stay tellable from black and from its own hue's other shade.
struct LowPair {
    int ink;
    int face;
    const char* why;
};
inline const std::vector<LowPair>& HighContrastLowPairs() {
    static const std::vector<LowPair> kPairs = {
        {0, 1,
         "the marks of the note screen's ruler: blue is dark for the white, bright blue and "
         "light grey text on it"},
        {0, 2,
         "Print Notes shown pressed (its caption dark, with a bright green shadow): green is dark "
         "for the bright green caption of the button up"},
        {0, 3,
         "a cyan button shown pressed (F6 while its print choice is open): cyan is dark for the "
         "bright cyan captions"},
        {0, 4,
         "Esc shown pressed, the dialled number (and the shadow of the month's name where the "
         "erase list cuts it off): red is dark for the bright red captions of every message "
         "window"},
        {0, 5,
         "Erase Notes shown pressed while its list is open: magenta is dark for the bright "
         "magenta captions"},
        {3, 1,
         "the note screen's status line: cyan is dark as the cyan buttons' face, blue darker "
         "still; lighter, cyan would no longer carry its bright cyan captions"},
        {7, 1,
         "the date in the calendar's top line (4.1:1): light grey is held at most at luminance "
         "0.183 for the white captions on it, and a darker blue would no longer be told from "
         "black"},
        {7, 4,
         "the note names on the erase list's red cursor row: light grey is held for the white "
         "captions on it, red is dark for its bright red captions"},
        {12, 7,
         "the option letters of the print menus: on light grey, held where white and black both "
         "reach 4.5:1, only white or black would"},
    };
    return kPairs;
}

// What a program shows at the end of a run on a screen under a palette, drawn with the suite's
// fonts or with blank ones.
struct ShownScreen {
    Vga vga;
    std::array<uint32_t, 16> palette{};
};
using ScreenRun = std::function<ShownScreen(MachineSettings::Palette, bool blankFont)>;

inline const char* kColourNames[16] = {
    "black",      "blue",           "green",     "cyan",        "red",          "magenta",
    "brown",      "light grey",     "dark grey", "bright blue", "bright green", "bright cyan",
    "bright red", "bright magenta", "yellow",    "white"};

inline std::string PairName(const IndexPair& p) {
    return std::string(kColourNames[p.ink]) + (p.role == MarkRole::Shadow ? " shadow" : "") +
           " on " + kColourNames[p.face];
}

inline void PrintTo(const IndexPair& p, std::ostream* os) {
    *os << PairName(p);
}

// The index pairs of a screen's text as shown in `palette`, each with a pixel of it.
inline std::map<IndexPair, InkSample> MeasureScreen(const ShownScreen& real,
                                                    const ShownScreen& blank) {
    const Picture shown = CaptureRgb(real.vga, real.palette);
    InkPairs pairs;
    AddFontText(shown, CaptureRgb(blank.vga, blank.palette), pairs);
    AddCompiledSetText(shown, pairs);
    const auto index = [&](uint32_t rgb) {
        for (int i = 0; i < 16; ++i) {
            if ((0xFF000000u | real.palette[static_cast<size_t>(i)]) == rgb) {
                return i;
            }
        }
        ADD_FAILURE() << "a colour of no palette index: " << std::hex << rgb;
        return 0;
    };
    std::map<IndexPair, InkSample> byIndex;
    for (const auto& [pair, sample] : pairs) {
        byIndex[{index(pair.ink), index(pair.face), pair.role}] = sample;
    }
    return byIndex;
}

// Runs the screen under both palettes and checks its text: the program draws the same picture
// under both; some text is found; under the high-contrast palette every text pair reaches
// kLeastTextContrast or is one of HighContrastLowPairs. The ratios are recorded (and printed)
// under both, the standard palette's documenting today's low pairs; and every pair of `shows`,
// the text the screen is known to hold, is among those found.
inline void CheckScreenContrast(const std::string& screen, const ScreenRun& run,
                                const std::vector<IndexPair>& shows) {
    std::map<IndexPair, InkSample> standardPairs;
    uint64_t standardHash = 0;
    for (const auto palette :
         {MachineSettings::Palette::Standard, MachineSettings::Palette::HighContrast}) {
        const bool high = palette == MachineSettings::Palette::HighContrast;
        const ShownScreen real = run(palette, false);
        const ShownScreen blank = run(palette, true);
        EXPECT_EQ(real.palette, PaletteColours(palette)) << screen;
        if (high) {
            EXPECT_EQ(FrameHash(real.vga), standardHash)
                << screen << ": the program drew another picture under the high-contrast palette";
        } else {
            standardHash = FrameHash(real.vga);
        }
        const std::map<IndexPair, InkSample> pairs = MeasureScreen(real, blank);
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(),
                                [](const auto& p) { return p.first.role == MarkRole::Text; }))
            << screen << ": no text found";
        for (const auto& [pair, sample] : pairs) {
            const double ratio = ContrastRatio(real.palette[static_cast<size_t>(pair.ink)],
                                               real.palette[static_cast<size_t>(pair.face)]);
            char line[200];
            std::snprintf(line, sizeof line, "%-14s %-34s %5.2f:1  (%d, %d)  %s",
                          high ? "high-contrast" : "standard", PairName(pair).c_str(), ratio,
                          sample.x, sample.y, screen.c_str());
            std::printf("%s\n", line);
            ::testing::Test::RecordProperty((std::string(high ? "high-contrast " : "standard ") +
                                             screen + ": " + PairName(pair))
                                                .c_str(),
                                            line);
            if (!high || pair.role != MarkRole::Text || ratio >= kLeastTextContrast) {
                continue;
            }
            const auto& low = HighContrastLowPairs();
            EXPECT_TRUE(std::any_of(
                low.begin(), low.end(),
                [&](const LowPair& l) { return l.ink == pair.ink && l.face == pair.face; }))
                << screen << ": " << PairName(pair) << " is " << ratio
                << ":1 in the high-contrast palette, first seen at (" << sample.x << ", "
                << sample.y << ")";
        }
        if (!high) {
            standardPairs = pairs;
        } else {
            // The text is found by which pixels share a colour, the same in both palettes.
            std::vector<IndexPair> seenStandard;
            std::vector<IndexPair> seenHigh;
            for (const auto& [pair, sample] : standardPairs) {
                seenStandard.push_back(pair);
            }
            for (const auto& [pair, sample] : pairs) {
                seenHigh.push_back(pair);
            }
            EXPECT_EQ(seenHigh, seenStandard) << screen << ": other pairs found in each palette";
        }
    }
    for (const IndexPair& pair : shows) {
        EXPECT_TRUE(standardPairs.contains(pair))
            << screen << ": " << PairName(pair) << " not found";
    }
}

} // namespace qb::testing
