// icon_tool: draws the datebook's desktop icon at build time, in the suite's own look: a
// window with a light top and left edge and a dark bottom and right edge on a light blue face,
// the red title strip with its yellow caption under the rings of a calendar page, and below it
// twelve day cells bevelled like the month grid's, two lit in magenta like a note indicator and
// one in red like the selected day.
//
// The icon is one 16x16 picture in the 16 colours of the VGA palette, kept below as a table
// of rows. It is written as PNG files at whole multiples of its size (16, 32, 48, 64, 128 and
// 256 pixels, every pixel a square block) and as an SVG of rectangles for the scalable size,
// in the hicolor theme's folder layout:
//   DIR/hicolor/NxN/apps/org.quillbook.Datebook.png, DIR/hicolor/scalable/apps/org.quillbook.Datebook.svg
//
// Usage: icon_tool --out DIR. Exit status 1 when a file cannot be written.
#include "video/vga.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16;
constexpr const char* kIconName = "org.quillbook.Datebook";

// Each letter is a palette colour (see kColours).
constexpr std::array<const char*, kSize> kIcon = {
    "CCCCCCCCCCCCCCCC", //
    "CbbbKbbbbbbKbbbD", // the rings of a calendar page
    "CbRRKRRRRRRKRRbD", // the title strip
    "CbRYYYYYYYYYYRbD", //
    "CbRRRRRRRRRRRRbD", //
    "CbbbbbbbbbbbbbbD", //
    "CbWWDWWDMMDWWDbD", // day cells: plain, plain, lit, plain
    "CbWGDWGDMmDWGDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CbWWDrrDWWDWWDbD", // plain, selected, plain, plain
    "CbWGDrRDWGDWGDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CbWWDWWDWWDMMDbD", // plain, plain, plain, lit
    "CbWGDWGDWGDMmDbD", //
    "CbDDDDDDDDDDDDbD", //
    "CDDDDDDDDDDDDDDD", //
};

struct Colour {
    char letter;
    int index; // palette index
};
constexpr Colour kColours[] = {
    {'K', 0},  // black: the rings
    {'R', 4},  // red: the title strip's face
    {'m', 5},  // magenta: a lit indicator's face
    {'G', 7},  // light grey: a day cell's face
    {'D', 8},  // dark grey: every dark edge
    {'b', 9},  // light blue: the window's face
    {'C', 11}, // light cyan: the window's light edge
    {'r', 12}, // light red: the selected day's light edge
    {'M', 13}, // light magenta: a lit indicator's light edge
    {'Y', 14}, // yellow: the caption
    {'W', 15}, // white: a cell's light edge
};

// 0xRRGGBB of a letter of the table.
uint32_t Rgb(char letter) {
    for (const Colour& c : kColours) {
        if (c.letter == letter) {
            return qb::kDefaultPalette[static_cast<size_t>(c.index)] & 0xFFFFFF;
        }
    }
    std::cerr << "icon_tool: no colour for '" << letter << "'\n";
    std::exit(1);
}

bool WritePng(const std::filesystem::path& path, int scale) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    const int side = kSize * scale;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t rgb = Rgb(kIcon[static_cast<size_t>(y / scale)][x / scale]);
            png_byte* p = &row[static_cast<size_t>(x) * 4];
            p[0] = static_cast<png_byte>(rgb >> 16);
            p[1] = static_cast<png_byte>(rgb >> 8);
            p[2] = static_cast<png_byte>(rgb);
            p[3] = 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// One rectangle per run of a colour along a row.
std::string Svg() {
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSize << "\" height=\"" << kSize
        << "\" viewBox=\"0 0 " << kSize << " " << kSize << "\" shape-rendering=\"crispEdges\">\n"
        << "  <title>quillbook datebook</title>\n";
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize;) {
            const char letter = kIcon[static_cast<size_t>(y)][x];
            int run = 1;
            while (x + run < kSize && kIcon[static_cast<size_t>(y)][x + run] == letter) {
                ++run;
            }
            char fill[8];
            std::snprintf(fill, sizeof fill, "%06X", static_cast<unsigned>(Rgb(letter)));
            svg << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run
                << "\" height=\"1\" fill=\"#" << fill << "\"/>\n";
            x += run;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::cerr << "usage: icon_tool --out DIR\n";
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path theme = fs::path(argv[2]) / "hicolor";
    for (const int scale : {1, 2, 3, 4, 8, 16}) {
        const std::string size = std::to_string(kSize * scale);
        const fs::path folder = theme / (size + "x" + size) / "apps";
        std::error_code error;
        fs::create_directories(folder, error);
        if (!WritePng(folder / (std::string(kIconName) + ".png"), scale)) {
            std::cerr << "icon_tool: cannot write " << folder.string() << "\n";
            return 1;
        }
    }
    const fs::path scalable = theme / "scalable" / "apps";
    std::error_code error;
    fs::create_directories(scalable, error);
    std::ofstream svg(scalable / (std::string(kIconName) + ".svg"), std::ios::binary);
    svg << Svg();
    svg.close();
    if (!svg) {
        std::cerr << "icon_tool: cannot write " << scalable.string() << "\n";
        return 1;
    }
    return 0;
}
