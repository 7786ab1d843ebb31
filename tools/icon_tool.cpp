// icon_tool: draws the datebook's desktop icon at build time.
//
// The icon is the suite's 16x16 picture in the 16 colours of the VGA palette
// (platform/video/suite_icon.h), which the windows show too. It is written as PNG files at
// whole multiples of its size (16, 32, 48, 64, 128 and 256 pixels, every pixel a square block)
// and as an SVG of rectangles for the scalable size, in the hicolor theme's folder layout:
//   DIR/hicolor/NxN/apps/org.quillbook.Datebook.png
//   DIR/hicolor/scalable/apps/org.quillbook.Datebook.svg
//
// Usage: icon_tool --out DIR. Exit status 1 when a file cannot be written.
#include "video/suite_icon.h"
#include "video/vga.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = qb::kSuiteIconSize;
constexpr const char* kIconName = "org.quillbook.Datebook";

// 0xRRGGBB of the icon's pixel at (x, y).
uint32_t Rgb(int x, int y) {
    const int colour = qb::SuiteIconColour(x, y);
    if (colour < 0) {
        std::cerr << "icon_tool: the icon's pixel (" << x << ", " << y << ") has no colour\n";
        std::exit(1);
    }
    return qb::kDefaultPalette[static_cast<size_t>(colour)] & 0xFFFFFF;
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
            const uint32_t rgb = Rgb(x / scale, y / scale);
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
            const int colour = qb::SuiteIconColour(x, y);
            int run = 1;
            while (x + run < kSize && qb::SuiteIconColour(x + run, y) == colour) {
                ++run;
            }
            char fill[8];
            std::snprintf(fill, sizeof fill, "%06X", static_cast<unsigned>(Rgb(x, y)));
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
