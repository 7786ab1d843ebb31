// Finding the changed parts of the picture and painting them scaled.
#include "video/screen_changes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qb {

namespace {

constexpr int kBandRows = 16;

// '#' outline, '.' body, ' ' leaves the picture.
constexpr const char* kPointer[kPointerHeight] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "     #..#  ", "     ###   ",
};

ScreenRect Clip(ScreenRect r) {
    const int x2 = std::min(r.x + r.width, Vga::kWidth);
    const int y2 = std::min(r.y + r.height, Vga::kHeight);
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    r.width = std::max(x2 - r.x, 0);
    r.height = std::max(y2 - r.y, 0);
    return r;
}

} // namespace

ScreenRect PointerRect(int x, int y) {
    return Clip(ScreenRect{x, y, kPointerWidth, kPointerHeight});
}

std::vector<ScreenRect> ShownPicture::TakeChanges(const Vga& vga) {
    std::vector<ScreenRect> changes;
    if (!valid_) {
        for (int p = 0; p < 4; ++p)
            planes_[p] = vga.plane(p);
        valid_ = true;
        generation_ = vga.generation();
        changes.push_back(ScreenRect{0, 0, Vga::kWidth, Vga::kHeight});
        return changes;
    }
    for (int band = 0; band < Vga::kHeight / kBandRows; ++band) {
        int firstRow = -1;
        int lastRow = -1;
        int firstByte = Vga::kBytesPerLine;
        int lastByte = -1;
        for (int row = band * kBandRows; row < (band + 1) * kBandRows; ++row) {
            if (vga.lineGeneration(row) <= generation_)
                continue; // not drawn on since it was shown
            const size_t start = static_cast<size_t>(row) * Vga::kBytesPerLine;
            for (int p = 0; p < 4; ++p) {
                const uint8_t* now = vga.plane(p).data() + start;
                uint8_t* shown = planes_[p].data() + start;
                if (std::memcmp(now, shown, Vga::kBytesPerLine) == 0)
                    continue;
                int first = 0;
                while (now[first] == shown[first])
                    ++first;
                int last = Vga::kBytesPerLine - 1;
                while (now[last] == shown[last])
                    --last;
                firstByte = std::min(firstByte, first);
                lastByte = std::max(lastByte, last);
                if (firstRow < 0)
                    firstRow = row;
                lastRow = row;
                std::memcpy(shown + first, now + first, static_cast<size_t>(last - first + 1));
            }
        }
        if (firstRow >= 0) {
            changes.push_back(ScreenRect{firstByte * 8, firstRow, (lastByte - firstByte + 1) * 8,
                                         lastRow - firstRow + 1});
        }
    }
    generation_ = vga.generation();
    return changes;
}

void PaintScaled(const Vga& vga, const ScreenRect& area, std::optional<std::array<int, 2>> pointer,
                 const PaintColours& colours, int scale, const PaintTarget& target) {
    static_assert(std::endian::native == std::endian::little,
                  "pixels are stored low byte first, as SDL does on little-endian hosts");
    const ScreenRect rect = Clip(area);
    const int bpp = target.bytesPerPixel;
    if (rect.width == 0 || rect.height == 0 || scale < 1 || bpp < 2 || bpp > 4)
        return;
    std::array<uint32_t, Vga::kWidth> row{};
    const uint8_t* planes[4] = {vga.plane(0).data(), vga.plane(1).data(), vga.plane(2).data(),
                                vga.plane(3).data()};
    const size_t lineBytes =
        static_cast<size_t>(rect.width) * static_cast<size_t>(scale) * static_cast<size_t>(bpp);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        // The row's pixels, from the planes' bits.
        const size_t lineStart = static_cast<size_t>(y) * Vga::kBytesPerLine;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const size_t offset = lineStart + static_cast<size_t>(x >> 3);
            const int bit = 7 - (x & 7);
            const unsigned colour =
                ((planes[0][offset] >> bit) & 1u) | (((planes[1][offset] >> bit) & 1u) << 1) |
                (((planes[2][offset] >> bit) & 1u) << 2) | (((planes[3][offset] >> bit) & 1u) << 3);
            row[static_cast<size_t>(x)] = colours.palette[colour];
        }
        if (pointer && y >= (*pointer)[1] && y < (*pointer)[1] + kPointerHeight) {
            const char* shape = kPointer[y - (*pointer)[1]];
            for (int c = 0; c < kPointerWidth; ++c) {
                const int x = (*pointer)[0] + c;
                if (x < rect.x || x >= rect.x + rect.width || shape[c] == ' ')
                    continue;
                row[static_cast<size_t>(x)] =
                    shape[c] == '#' ? colours.pointerOutline : colours.pointerBody;
            }
        }
        uint8_t* line =
            target.pixels + static_cast<ptrdiff_t>(y - rect.y) * scale * target.pitchBytes;
        uint8_t* out = line;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const uint32_t value = row[static_cast<size_t>(x)];
            for (int copy = 0; copy < scale; ++copy, out += bpp)
                std::memcpy(out, &value, static_cast<size_t>(bpp));
        }
        for (int copy = 1; copy < scale; ++copy)
            std::memcpy(line + static_cast<ptrdiff_t>(copy) * target.pitchBytes, line, lineBytes);
    }
}

} // namespace qb
