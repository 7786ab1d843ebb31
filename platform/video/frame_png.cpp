// Frame captures: RGB pixels through the presenter's conversion, PNG files through libpng's
// simplified writer (no setjmp error handling to cross C++ frames), and the plane hash.
#include "video/frame_png.h"

#include <png.h>

namespace qb {

std::vector<uint32_t> CaptureRgb(const Vga& vga, const std::array<uint32_t, 16>& palette) {
    std::vector<uint32_t> pixels(static_cast<size_t>(Vga::kWidth) * Vga::kHeight);
    PlanesToRgb(vga, pixels.data(), palette);
    return pixels;
}

bool SavePng(const Vga& vga, const std::string& path, const std::array<uint32_t, 16>& palette) {
    const std::vector<uint32_t> pixels = CaptureRgb(vga, palette);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Vga::kWidth;
    image.height = Vga::kHeight;
    image.format = PNG_FORMAT_RGB;
    const int ok =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), Vga::kWidth * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

uint64_t FrameHash(const Vga& vga) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int p = 0; p < 4; ++p) {
        for (uint8_t b : vga.plane(p)) {
            hash ^= b;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

} // namespace qb
