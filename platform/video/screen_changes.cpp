// Finding the changed parts of the picture and painting them scaled.
#include "video/screen_changes.h"

#include <algorithm>
#include <array>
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

// A plane's byte spread out to one bit in each of eight nibbles, the byte's leftmost pixel
// (bit 7) in the lowest nibble: the four planes' spreads, each shifted by its plane's number,
// or-ed together hold the colours of eight pixels, a nibble each.
constexpr std::array<uint32_t, 256> kSpread = [] {
    std::array<uint32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned i = 0; i < 8; ++i)
            table[b] |= ((b >> (7 - i)) & 1u) << (4 * i);
    }
    return table;
}();

// A row of painted values, each written `scale` times side by side in kBytes bytes.
template <size_t kBytes> void WidenRow(const uint32_t* values, int count, int scale, uint8_t* out) {
    for (int x = 0; x < count; ++x) {
        for (int copy = 0; copy < scale; ++copy, out += kBytes)
            std::memcpy(out, &values[x], kBytes);
    }
}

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
        // The row's pixels, from the planes' bits, eight at a time: every byte the rect
        // touches.
        const size_t lineStart = static_cast<size_t>(y) * Vga::kBytesPerLine;
        for (int column = rect.x >> 3; column < (rect.x + rect.width + 7) >> 3; ++column) {
            const size_t offset = lineStart + static_cast<size_t>(column);
            uint32_t nibbles = kSpread[planes[0][offset]] | kSpread[planes[1][offset]] << 1 |
                               kSpread[planes[2][offset]] << 2 | kSpread[planes[3][offset]] << 3;
            uint32_t* eight = row.data() + static_cast<size_t>(column) * 8;
            for (int i = 0; i < 8; ++i, nibbles >>= 4)
                eight[i] = colours.palette[nibbles & 0xFu];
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
        const uint32_t* values = row.data() + rect.x;
        if (bpp == 4)
            WidenRow<4>(values, rect.width, scale, line);
        else if (bpp == 3)
            WidenRow<3>(values, rect.width, scale, line);
        else
            WidenRow<2>(values, rect.width, scale, line);
        for (int copy = 1; copy < scale; ++copy)
            std::memcpy(line + static_cast<ptrdiff_t>(copy) * target.pitchBytes, line, lineBytes);
    }
}

} // namespace qb
