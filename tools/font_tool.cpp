// font_tool: builds the suite's glyph data at build time from general-purpose bitmap fonts.
//
// Inputs: GNU Unifont as a .hex file (one "CODEPOINT:HEXBITS" line per glyph, 8 or 16 pixels
// wide, 16 rows) and Spleen console fonts as gzip-compressed PSF files (PSF1 or PSF2, each
// with a Unicode table). Glyphs are picked by code page 437 code through the code point
// table of cp437.h.
//
// Outputs:
//  - a C++ source defining the character sets compiled into the programs: the system 8x16
//    set (all 256 codes from Unifont, code 0 blank), an 8x14 set cut from it, and the built-in
//    8x8 set (codes 32-126 from Spleen 5x8 centred in the 8-pixel cell, the rest blank);
//  - FONT1.FNT, FONT2.FNT and FONT3.FNT, the suite fonts, as memory-image files (byte FDh,
//    segment and offset words 0, length word 4,096, then 256 glyphs of 16 bytes): FONT1 is
//    Spleen 8x16 with Unifont for the codes Spleen lacks, FONT2 Unifont, FONT3 a bold Unifont
//    (every row OR-ed with itself shifted one pixel right). In FONT2 and FONT3 the Unifont
//    glyphs are raised so that capitals end on the same glyph row as FONT1's: the captions'
//    underlines and the buttons are placed for that row. Box drawing, shades and the integral
//    halves keep their rows (and, in the bold font, their width) so that frames still join.
//
// Usage: font_tool --unifont FILE --spleen-5x8 FILE --spleen-8x16 FILE --source FILE
//                  --fonts DIR
// Any unreadable or malformed input ends the tool with a message and exit status 1, so the
// build stops rather than shipping blank glyphs.
#include "dos/cp437.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCodes = 256;
constexpr int kTallRows = 16;
constexpr int kShortRows = 14;
constexpr int kRomRows = 8;
constexpr int kFontDataBytes = kCodes * kTallRows; // 4,096

using Glyph16 = std::array<uint8_t, kTallRows>;
using GlyphTable = std::array<Glyph16, kCodes>;

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Unifont .hex -------------------------------------------------------------------------

// Narrows a 16-pixel row to 8 pixels: each output pixel is ink when either of its two source
// pixels is, so thin strokes survive.
uint8_t NarrowRow(uint16_t row) {
    uint8_t out = 0;
    for (int k = 0; k < 8; ++k) {
        if ((row >> (14 - 2 * k)) & 3)
            out |= static_cast<uint8_t>(0x80 >> k);
    }
    return out;
}

std::map<char32_t, Glyph16> ReadUnifontHex(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw ToolError("cannot open " + path);
    std::map<char32_t, Glyph16> glyphs;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        const std::string bits = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (colon == std::string::npos || (bits.size() != 32 && bits.size() != 64))
            throw ToolError(path + ":" + std::to_string(lineNumber) + ": malformed glyph line");
        const auto codePoint =
            static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        const int hexPerRow = static_cast<int>(bits.size()) / kTallRows; // 2 or 4
        Glyph16 glyph{};
        for (int r = 0; r < kTallRows; ++r) {
            const auto row = static_cast<uint16_t>(
                std::stoul(bits.substr(r * hexPerRow, hexPerRow), nullptr, 16));
            glyph[r] = hexPerRow == 2 ? static_cast<uint8_t>(row) : NarrowRow(row);
        }
        glyphs[codePoint] = glyph;
    }
    return glyphs;
}

// ---- PSF console fonts --------------------------------------------------------------------

std::vector<uint8_t> ReadGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr)
        throw ToolError("cannot open " + path);
    std::vector<uint8_t> data;
    std::array<uint8_t, 16384> chunk;
    for (;;) {
        const int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n < 0) {
            gzclose(file);
            throw ToolError("cannot decompress " + path);
        }
        if (n == 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    gzclose(file);
    return data;
}

// A console font: glyph bitmaps (rows padded to whole bytes, bit 7 leftmost) and the first
// glyph listed for each code point in its Unicode table.
struct PsfFont {
    int width = 0;
    int height = 0;
    int bytesPerGlyph = 0;
    std::vector<uint8_t> bitmaps;
    std::map<char32_t, int> glyphOf;

    // Row r of the glyph for a code point, its first byte only (fonts up to 8 wide).
    std::optional<std::vector<uint8_t>> Rows(char32_t codePoint) const {
        const auto it = glyphOf.find(codePoint);
        if (it == glyphOf.end())
            return std::nullopt;
        const int rowBytes = (width + 7) / 8;
        std::vector<uint8_t> rows(height);
        for (int r = 0; r < height; ++r)
            rows[r] = bitmaps[static_cast<size_t>(it->second) * bytesPerGlyph + r * rowBytes];
        return rows;
    }
};

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// Decodes one UTF-8 sequence at d[pos]; advances pos. Malformed bytes decode as U+FFFD.
char32_t DecodeUtf8(const std::vector<uint8_t>& d, size_t& pos, size_t end) {
    const uint8_t lead = d[pos++];
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80)
        return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= end || (d[pos] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (d[pos++] & 0x3F);
    }
    return cp;
}

PsfFont ReadPsf(const std::string& path) {
    const std::vector<uint8_t> d = ReadGzip(path);
    PsfFont font;
    size_t glyphCount = 0;
    size_t tableStart = 0;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        // PSF1: mode byte (bit 0: 512 glyphs, bits 1/2: Unicode table), glyph height; 8 wide.
        const uint8_t mode = d[2];
        if (!(mode & 0x06))
            throw ToolError(path + ": font has no Unicode table");
        font.width = 8;
        font.height = d[3];
        font.bytesPerGlyph = font.height;
        glyphCount = (mode & 0x01) ? 512 : 256;
        tableStart = 4 + glyphCount * font.bytesPerGlyph;
        font.bitmaps.assign(d.begin() + 4, d.begin() + std::min(tableStart, d.size()));
    } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        const uint32_t headerSize = Le32(d, 8);
        const uint32_t flags = Le32(d, 12);
        glyphCount = Le32(d, 16);
        font.bytesPerGlyph = static_cast<int>(Le32(d, 20));
        font.height = static_cast<int>(Le32(d, 24));
        font.width = static_cast<int>(Le32(d, 28));
        if (!(flags & 1))
            throw ToolError(path + ": font has no Unicode table");
        tableStart = headerSize + glyphCount * font.bytesPerGlyph;
        font.bitmaps.assign(d.begin() + std::min<size_t>(headerSize, d.size()),
                            d.begin() + std::min(tableStart, d.size()));
    } else {
        throw ToolError(path + ": not a PSF font");
    }
    if (tableStart > d.size() || font.width > 8 || font.height < 1)
        throw ToolError(path + ": unsupported or truncated font");

    // The Unicode table: per glyph, code points, then optional sequences (introduced by FEh /
    // FFFEh), ended by FFh / FFFFh. Only the single code points matter here.
    size_t pos = tableStart;
    for (size_t glyph = 0; glyph < glyphCount && pos < d.size(); ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (pos >= d.size())
                throw ToolError(path + ": truncated Unicode table");
            if (psf2) {
                if (d[pos] == 0xFF) {
                    ++pos;
                    break;
                }
                if (d[pos] == 0xFE) {
                    ++pos;
                    inSequence = true;
                    continue;
                }
                const char32_t cp = DecodeUtf8(d, pos, d.size());
                if (!inSequence)
                    font.glyphOf.emplace(cp, static_cast<int>(glyph));
            } else {
                if (pos + 1 >= d.size())
                    throw ToolError(path + ": truncated Unicode table");
                const char32_t cp = d[pos] | (d[pos + 1] << 8);
                pos += 2;
                if (cp == 0xFFFF)
                    break;
                if (cp == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence)
                    font.glyphOf.emplace(cp, static_cast<int>(glyph));
            }
        }
    }
    return font;
}

// ---- The sets -----------------------------------------------------------------------------

// Every code page 437 code from Unifont; code 0 is blank.
GlyphTable UnifontSet(const std::map<char32_t, Glyph16>& unifont) {
    GlyphTable set{};
    for (int c = 1; c < kCodes; ++c) {
        const auto it = unifont.find(qb::kCp437ToUnicode[c]);
        if (it == unifont.end())
            throw ToolError("Unifont lacks U+" + std::to_string(qb::kCp437ToUnicode[c]) +
                            " for code " + std::to_string(c));
        set[c] = it->second;
    }
    return set;
}

// Spleen 8x16 where it has the code, the Unifont set elsewhere.
GlyphTable SpleenSet(const PsfFont& spleen, const GlyphTable& fallback) {
    if (spleen.height != kTallRows)
        throw ToolError("the 8x16 Spleen font is not 16 rows high");
    GlyphTable set = fallback;
    for (int c = 1; c < kCodes; ++c) {
        if (const auto rows = spleen.Rows(qb::kCp437ToUnicode[c]))
            std::copy(rows->begin(), rows->end(), set[c].begin());
    }
    return set;
}

bool IsBoxOrShade(int code) {
    return code >= 176 && code <= 223;
}

// Glyphs that join the glyphs above or below them: box drawing, shades, the integral halves.
bool JoinsVertically(int code) {
    return IsBoxOrShade(code) || code == 244 || code == 245;
}

// The lowest glyph row with ink in the capitals that have no descender.
int CapitalsBottomRow(const GlyphTable& set) {
    int bottom = -1;
    for (const char c : std::string("ABCDEFGHIKLMNOPRSTUVWXYZ")) {
        const Glyph16& g = set[static_cast<uint8_t>(c)];
        for (int r = 0; r < kTallRows; ++r) {
            if (g[static_cast<size_t>(r)] != 0)
                bottom = std::max(bottom, r);
        }
    }
    if (bottom < 0)
        throw ToolError("the capitals have no ink");
    return bottom;
}

// Removes `count` rows of a glyph from row `from` on; the rows below move up.
void RemoveRows(Glyph16& g, int from, int count) {
    for (int r = from; r < kTallRows; ++r) {
        const int source = r + count;
        g[static_cast<size_t>(r)] = source < kTallRows ? g[static_cast<size_t>(source)] : 0;
    }
}

// The set with every glyph moved up by `rows`, except those that join vertically. A glyph
// with ink too near its top (a capital with an accent) moves up as far as it can and closes
// the blank rows between its parts by the rest, so that its letter still ends on the row the
// others end on; no ink is lost.
GlyphTable RaisedSet(const GlyphTable& base, int rows) {
    GlyphTable set = base;
    for (int c = 0; c < kCodes; ++c) {
        if (JoinsVertically(c))
            continue;
        Glyph16& g = set[static_cast<size_t>(c)];
        int top = 0;
        while (top < kTallRows && g[static_cast<size_t>(top)] == 0)
            ++top;
        if (top == kTallRows)
            continue; // blank
        const int shift = std::min(rows, top);
        RemoveRows(g, 0, shift);
        int rest = rows - shift;
        // The first run of blank rows below ink, when ink follows it.
        int gap = 0;
        while (gap < kTallRows && g[static_cast<size_t>(gap)] != 0)
            ++gap;
        int gapEnd = gap;
        while (gapEnd < kTallRows && g[static_cast<size_t>(gapEnd)] == 0)
            ++gapEnd;
        if (rest > 0 && gapEnd < kTallRows)
            RemoveRows(g, gap, std::min(rest, gapEnd - gap));
    }
    return set;
}

GlyphTable BoldSet(const GlyphTable& base) {
    GlyphTable set = base;
    for (int c = 0; c < kCodes; ++c) {
        if (IsBoxOrShade(c))
            continue;
        for (auto& row : set[c])
            row = static_cast<uint8_t>(row | (row >> 1));
    }
    return set;
}

// Codes 32-126 of the 5x8 font, the ink of the whole range centred in the 8-pixel cell.
std::array<uint8_t, kCodes * kRomRows> RomSet(const PsfFont& small) {
    if (small.height != kRomRows)
        throw ToolError("the 5x8 Spleen font is not 8 rows high");
    std::array<uint8_t, kCodes * kRomRows> set{};
    uint8_t ink = 0;
    for (int c = 32; c <= 126; ++c) {
        const auto rows = small.Rows(static_cast<char32_t>(c));
        if (!rows)
            throw ToolError("the 5x8 Spleen font lacks code " + std::to_string(c));
        for (uint8_t r : *rows)
            ink |= r;
    }
    int first = 0;
    while (first < 8 && !(ink & (0x80 >> first)))
        ++first;
    int last = 7;
    while (last > first && !(ink & (0x80 >> last)))
        --last;
    const int shift = (8 - (last - first + 1)) / 2 - first;
    for (int c = 32; c <= 126; ++c) {
        const auto rows = *small.Rows(static_cast<char32_t>(c));
        for (int r = 0; r < kRomRows; ++r)
            set[c * kRomRows + r] =
                static_cast<uint8_t>(shift >= 0 ? rows[r] >> shift : rows[r] << -shift);
    }
    return set;
}

// ---- Output -------------------------------------------------------------------------------

void WriteFnt(const std::filesystem::path& path, const GlyphTable& set) {
    std::vector<uint8_t> image = {0xFD, 0, 0, 0, 0, kFontDataBytes & 0xFF, kFontDataBytes >> 8};
    for (const auto& glyph : set)
        image.insert(image.end(), glyph.begin(), glyph.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out)
        throw ToolError("cannot write " + path.string());
}

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes,
                int bytesPerGlyph) {
    out << "const std::array<uint8_t, " << bytes.size() << "> " << name << " = {\n";
    char buffer[8];
    for (size_t g = 0; g < bytes.size() / bytesPerGlyph; ++g) {
        out << "   ";
        for (int r = 0; r < bytesPerGlyph; ++r) {
            std::snprintf(buffer, sizeof buffer, " 0x%02X,", bytes[g * bytesPerGlyph + r]);
            out << buffer;
        }
        out << " // " << g << "\n";
    }
    out << "};\n\n";
}

void WriteSource(const std::filesystem::path& path, const GlyphTable& system,
                 const std::array<uint8_t, kCodes * kRomRows>& rom) {
    std::vector<uint8_t> tall;
    std::vector<uint8_t> shortSet;
    for (const auto& glyph : system) {
        tall.insert(tall.end(), glyph.begin(), glyph.end());
        // The 14-row set drops the top and bottom rows, which Unifont leaves blank in letters.
        shortSet.insert(shortSet.end(), glyph.begin() + 1, glyph.begin() + 1 + kShortRows);
    }
    std::ostringstream out;
    out << "// Generated by font_tool from GNU Unifont and Spleen; do not edit.\n"
           "#include \"video/system_fonts.h\"\n\nnamespace qb {\n\n";
    WriteArray(out, "kSystemFont8x16", tall, kTallRows);
    WriteArray(out, "kSystemFont8x14", shortSet, kShortRows);
    WriteArray(out, "kRomFont8x8", std::vector<uint8_t>(rom.begin(), rom.end()), kRomRows);
    out << "} // namespace qb\n";
    std::ofstream file(path, std::ios::trunc);
    file << out.str();
    if (!file)
        throw ToolError("cannot write " + path.string());
}

struct Options {
    std::string unifont;
    std::string spleenSmall;
    std::string spleen;
    std::string source;
    std::string fontsDir;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    const std::map<std::string, std::string*> flags = {
        {"--unifont", &o.unifont}, {"--spleen-5x8", &o.spleenSmall}, {"--spleen-8x16", &o.spleen},
        {"--source", &o.source},   {"--fonts", &o.fontsDir},
    };
    for (int i = 1; i < argc; ++i) {
        const auto it = flags.find(argv[i]);
        if (it == flags.end() || i + 1 >= argc)
            throw ToolError(std::string("unknown or incomplete option ") + argv[i]);
        *it->second = argv[++i];
    }
    for (const auto& [flag, value] : flags) {
        if (value->empty())
            throw ToolError("missing option " + flag);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        const GlyphTable unifont = UnifontSet(ReadUnifontHex(options.unifont));
        const PsfFont spleen = ReadPsf(options.spleen);
        const PsfFont spleenSmall = ReadPsf(options.spleenSmall);

        std::filesystem::create_directories(options.fontsDir);
        const std::filesystem::path dir = options.fontsDir;
        const GlyphTable font1 = SpleenSet(spleen, unifont);
        const GlyphTable raised =
            RaisedSet(unifont, std::max(0, CapitalsBottomRow(unifont) - CapitalsBottomRow(font1)));
        WriteFnt(dir / "FONT1.FNT", font1);
        WriteFnt(dir / "FONT2.FNT", raised);
        WriteFnt(dir / "FONT3.FNT", BoldSet(raised));
        WriteSource(options.source, unifont, RomSet(spleenSmall));
    } catch (const std::exception& e) {
        std::cerr << "font_tool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
