// Captures of the VGA picture for tests and tools: RGB pixels, a PNG file and a hash of display
// memory for determinism checks.
#pragma once

#include "video/vga.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// The picture as 640x480 pixels of 0xFFRRGGBB in `palette` (the default one unless told),
// row by row.
std::vector<uint32_t> CaptureRgb(const Vga& vga,
                                 const std::array<uint32_t, 16>& palette = kDefaultPalette);

// Writes the picture in `palette` as an 8-bit RGB PNG file. False when the file cannot be
// written.
bool SavePng(const Vga& vga, const std::string& path,
             const std::array<uint32_t, 16>& palette = kDefaultPalette);

// 64-bit FNV-1a over planes 0 to 3 in order: equal pictures give equal hashes.
uint64_t FrameHash(const Vga& vga);

} // namespace qb
