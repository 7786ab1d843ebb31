// Files saved as a memory image: a 7-byte header (byte FDh, then the segment, offset and length
// words, least significant byte first) followed by that many bytes of data.
#pragma once

#include "dos/dos_files.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qb {

inline constexpr uint8_t kImageSignature = 0xFD;
inline constexpr size_t kImageHeaderBytes = 7;

// The data bytes of the image file (found without regard to case). A missing or unreadable
// file, a wrong signature byte or fewer data bytes than the header gives throw FatalError.
std::vector<uint8_t> LoadImage(DosFiles& files, std::string_view name);

// The same for the file at a host path, taken as it is spelt: for a file the program already
// found and reads once, where a listing of its folder would be read for nothing.
std::vector<uint8_t> LoadImageFile(const std::string& hostPath);

} // namespace qb
