// The VGA mode 12h register model: CPU reads and writes through the latches, the Graphics
// Controller data path and the Sequencer map mask; the drawing primitives that write the planes
// directly; and the conversion of the planes to RGB pixels for presenters.
#include "video/vga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qb {

namespace {

// Bits of the data rotate register.
constexpr uint8_t kRotateCountMask = 0x07;
constexpr int kFunctionShift = 3;
enum class AluFunction : uint8_t { kReplace = 0, kAnd = 1, kOr = 2, kXor = 3 };

// Bits of the mode register.
constexpr uint8_t kWriteModeMask = 0x03;
constexpr uint8_t kReadModeBit = 0x08;

// Bits each Graphics Controller register holds (reads return only these).
constexpr std::array<uint8_t, 9> kGcValidBits = {0x0F, 0x0F, 0x0F, 0x1F, 0x03,
                                                 0x7B, 0x0F, 0x0F, 0xFF};

uint8_t RotateRight(uint8_t value, int count) {
    count &= 7;
    if (count == 0)
        return value;
    return static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

uint16_t RotateLeft16(uint16_t value, int64_t count) {
    const int n = static_cast<int>(count & 15);
    if (n == 0)
        return value;
    return static_cast<uint16_t>((value << n) | (value >> (16 - n)));
}

uint8_t Expand(uint8_t colour, int plane) {
    return ((colour >> plane) & 1) ? 0xFF : 0x00;
}

uint8_t Alu(AluFunction function, uint8_t data, uint8_t latch) {
    switch (function) {
    case AluFunction::kAnd:
        return data & latch;
    case AluFunction::kOr:
        return data | latch;
    case AluFunction::kXor:
        return data ^ latch;
    case AluFunction::kReplace:
        break;
    }
    return data;
}

// Mask of the pixels x0..x1 (0-7, inclusive) of one display byte; bit 7 is pixel 0.
uint8_t SpanMask(int x0, int x1) {
    return static_cast<uint8_t>((0xFFu >> x0) & (0xFFu << (7 - x1)));
}

// For every plane byte, its eight bits spread to the eight bytes of a 64-bit word, leftmost
// pixel (bit 7) in the lowest byte. OR-ing the four planes' spreads shifted by the plane number
// gives eight colour indices at once.
struct SpreadTable {
    std::array<uint64_t, 256> spread{};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b) {
            uint64_t v = 0;
            for (int k = 0; k < 8; ++k)
                v |= static_cast<uint64_t>((b >> (7 - k)) & 1) << (8 * k);
            spread[b] = v;
        }
    }
};
constexpr SpreadTable kSpread;

} // namespace

const std::array<uint32_t, 16> kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The faces the captions stand on (blue, green, cyan, red, magenta) are dark and the captions
// colours (bright blue ... bright magenta) light, so that each caption reaches 4.5:1 on its face
// (WCAG 2 contrast); light grey sits where both white and black reach 4.5:1 on it, dark grey
// halfway between it and black; brown is lifted to reach 4.5:1 on black. Every two colours
// stay at least 24 apart in CIELAB (Delta E*ab), the darker and lighter of a hue at least 47.
const std::array<uint32_t, 16> kHighContrastPalette = {
    0x000000, 0x000050, 0x006000, 0x007070, 0x800000, 0x700070, 0xB07030, 0x767676,
    0x3A3A3A, 0x8080FF, 0x60FF60, 0x80FFFF, 0xFF8888, 0xFF80FF, 0xFFFF55, 0xFFFFFF,
};

Vga::Vga() {
    Reset();
}

void Vga::Reset() {
    for (auto& p : planes_)
        p.fill(0);
    latch_.fill(0);
    gc_.fill(0);
    gc_[kColorDontCare] = 0x0F;
    gc_[kMisc] = 0x05;
    gc_[kBitMask] = 0xFF;
    mapMask_ = 0x0F;
    ++generation_;
    TouchLines(0, kHeight - 1);
}

void Vga::TouchLines(int first, int last) {
    for (int y = std::max(first, 0); y <= std::min(last, kHeight - 1); ++y)
        lineGeneration_[static_cast<size_t>(y)] = generation_;
}

void Vga::SetGc(int index, uint8_t value) {
    if (index < 0 || index >= static_cast<int>(gc_.size()))
        return;
    gc_[index] = value & kGcValidBits[index];
}

uint8_t Vga::GcReg(int index) const {
    if (index < 0 || index >= static_cast<int>(gc_.size()))
        return 0;
    return gc_[index];
}

uint8_t Vga::Read(uint32_t offset) {
    if (offset >= static_cast<uint32_t>(kPlaneBytes))
        return 0;
    for (int p = 0; p < 4; ++p)
        latch_[p] = planes_[p][offset];
    if (!(gc_[kMode] & kReadModeBit))
        return latch_[gc_[kReadMapSelect] & 3];
    // Read mode 1: a bit is set where every plane taking part equals the compare colour.
    uint8_t match = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if ((gc_[kColorDontCare] >> p) & 1)
            match &= static_cast<uint8_t>(~(latch_[p] ^ Expand(gc_[kColorCompare], p)));
    }
    return match;
}

void Vga::Write(uint32_t offset, uint8_t value) {
    if (offset >= static_cast<uint32_t>(kPlaneBytes) || mapMask_ == 0)
        return;
    const auto function = static_cast<AluFunction>((gc_[kDataRotate] >> kFunctionShift) & 3);
    const uint8_t rotated = RotateRight(value, gc_[kDataRotate] & kRotateCountMask);
    const int writeMode = gc_[kMode] & kWriteModeMask;
    ++generation_;
    TouchLines(static_cast<int>(offset / kBytesPerLine), static_cast<int>(offset / kBytesPerLine));
    uint8_t bitMask = gc_[kBitMask];
    if (writeMode == 3)
        bitMask &= rotated;
    for (int p = 0; p < 4; ++p) {
        if (!((mapMask_ >> p) & 1))
            continue;
        if (writeMode == 1) {
            planes_[p][offset] = latch_[p];
            continue;
        }
        uint8_t data = 0;
        switch (writeMode) {
        case 0:
            data = ((gc_[kEnableSetReset] >> p) & 1) ? Expand(gc_[kSetReset], p) : rotated;
            break;
        case 2:
            data = Expand(value, p);
            break;
        default: // 3: set/reset supplies the data, the rotated CPU byte narrows the bit mask
            data = Expand(gc_[kSetReset], p);
            break;
        }
        const uint8_t result = Alu(function, data, latch_[p]);
        planes_[p][offset] =
            static_cast<uint8_t>((result & bitMask) | (latch_[p] & static_cast<uint8_t>(~bitMask)));
    }
}

void Vga::PaintTwoColourRun(uint32_t offset, const uint8_t* inkMasks, int count, uint8_t ink,
                            uint8_t paper) {
    if (count <= 0 || offset >= static_cast<uint32_t>(kPlaneBytes))
        return;
    count = std::min<int>(count, kPlaneBytes - static_cast<int>(offset));
    const bool paintInk = (ink & 0x80) == 0;
    const bool paintPaper = (paper & 0x80) == 0;
    if (!paintInk && !paintPaper)
        return;
    // The latches end as the last read of the sequence loads them: from the final byte,
    // after its ink (if any) was written when paper follows.
    const uint32_t last = offset + static_cast<uint32_t>(count) - 1;
    const uint8_t lastMask = inkMasks[count - 1];
    for (int p = 0; p < 4; ++p) {
        latch_[p] = planes_[p][last];
        if (paintInk && paintPaper && ((mapMask_ >> p) & 1))
            latch_[p] = static_cast<uint8_t>((latch_[p] & ~lastMask) | (Expand(ink, p) & lastMask));
    }
    if (mapMask_ != 0) {
        ++generation_;
        TouchLines(static_cast<int>(offset / kBytesPerLine),
                   static_cast<int>(last / kBytesPerLine));
        for (int p = 0; p < 4; ++p) {
            if (!((mapMask_ >> p) & 1))
                continue;
            uint8_t* plane = planes_[p].data() + offset;
            const uint8_t inkBits = Expand(ink, p);
            const uint8_t paperBits = Expand(paper, p);
            if (paintInk && paintPaper) {
                for (int i = 0; i < count; ++i)
                    plane[i] = static_cast<uint8_t>(
                        (inkBits & inkMasks[i]) | (paperBits & static_cast<uint8_t>(~inkMasks[i])));
            } else if (paintInk) {
                for (int i = 0; i < count; ++i)
                    plane[i] =
                        static_cast<uint8_t>((plane[i] & ~inkMasks[i]) | (inkBits & inkMasks[i]));
            } else {
                for (int i = 0; i < count; ++i)
                    plane[i] =
                        static_cast<uint8_t>((plane[i] & inkMasks[i]) |
                                             (paperBits & static_cast<uint8_t>(~inkMasks[i])));
            }
        }
    }
    gc_[kBitMask] = paintPaper ? static_cast<uint8_t>(~lastMask) : lastMask;
}

uint8_t Vga::Pixel(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return 0;
    const int offset = y * kBytesPerLine + (x >> 3);
    const int bit = 7 - (x & 7);
    uint8_t colour = 0;
    for (int p = 0; p < 4; ++p)
        colour |= static_cast<uint8_t>(((planes_[p][offset] >> bit) & 1) << p);
    return colour;
}

void Vga::SetPixel(int x, int y, uint8_t colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return;
    ++generation_;
    PutPixelRaw(x, y, colour);
}

void Vga::PutPixelRaw(int x, int y, uint8_t colour) {
    PutMaskedRaw(y * kBytesPerLine + (x >> 3), static_cast<uint8_t>(0x80u >> (x & 7)), colour);
}

void Vga::PutMaskedRaw(int offset, uint8_t mask, uint8_t colour) {
    lineGeneration_[static_cast<size_t>(offset / kBytesPerLine)] = generation_;
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = planes_[p][offset];
        b = static_cast<uint8_t>((b & ~mask) | (Expand(colour, p) & mask));
    }
}

void Vga::FillBox(int x1, int y1, int x2, int y2, uint8_t colour) {
    int left = std::max(std::min(x1, x2), 0);
    int right = std::min(std::max(x1, x2), kWidth - 1);
    int top = std::max(std::min(y1, y2), 0);
    int bottom = std::min(std::max(y1, y2), kHeight - 1);
    if (left > right || top > bottom)
        return;
    ++generation_;

    const int firstByte = left >> 3;
    const int lastByte = right >> 3;
    if (firstByte == 0 && lastByte == kBytesPerLine - 1 && (left & 7) == 0 && (right & 7) == 7) {
        // Whole scan lines: one contiguous stretch per plane.
        const size_t start = static_cast<size_t>(top) * kBytesPerLine;
        const size_t length = static_cast<size_t>(bottom - top + 1) * kBytesPerLine;
        TouchLines(top, bottom);
        for (int p = 0; p < 4; ++p)
            std::memset(planes_[p].data() + start, Expand(colour, p), length);
        return;
    }
    if (firstByte == lastByte) {
        const uint8_t mask = SpanMask(left & 7, right & 7);
        for (int y = top; y <= bottom; ++y)
            PutMaskedRaw(y * kBytesPerLine + firstByte, mask, colour);
        return;
    }
    const uint8_t leftMask = SpanMask(left & 7, 7);
    const uint8_t rightMask = SpanMask(0, right & 7);
    const int middleBytes = lastByte - firstByte - 1;
    for (int y = top; y <= bottom; ++y) {
        const int row = y * kBytesPerLine;
        PutMaskedRaw(row + firstByte, leftMask, colour);
        PutMaskedRaw(row + lastByte, rightMask, colour);
        if (middleBytes > 0) {
            for (int p = 0; p < 4; ++p)
                std::memset(planes_[p].data() + row + firstByte + 1, Expand(colour, p),
                            static_cast<size_t>(middleBytes));
        }
    }
}

void Vga::Line(int x1, int y1, int x2, int y2, uint8_t colour, uint16_t style) {
    // A line wholly beyond one edge shows nothing, whatever its pattern.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= kWidth && x2 >= kWidth) ||
        (y1 >= kHeight && y2 >= kHeight))
        return;
    if (style == 0xFFFF && (x1 == x2 || y1 == y2)) {
        FillBox(x1, y1, x2, y2, colour);
        return;
    }
    ++generation_;
    // Bresenham from the first corner to the second, both included.
    const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
    const int64_t dy = -std::llabs(static_cast<int64_t>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x1;
    int64_t y = y1;
    uint16_t pattern = style;
    for (;;) {
        if ((pattern & 0x8000) && x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            PutPixelRaw(static_cast<int>(x), static_cast<int>(y), colour);
        pattern = RotateLeft16(pattern, 1);
        if (x == x2 && y == y2)
            break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Vga::StyledRun(int64_t x, int64_t y, int stepX, int stepY, int64_t count, uint8_t colour,
                    uint16_t& pattern) {
    if (count <= 0)
        return;
    // The run is straight, so the on-screen pixels are one index range [first, last].
    int64_t first = 0;
    int64_t last = count - 1;
    auto limit = [&](int64_t start, int step, int64_t size) {
        if (step == 0) {
            if (start < 0 || start >= size)
                last = -1;
        } else if (step > 0) {
            first = std::max(first, -start);
            last = std::min(last, size - 1 - start);
        } else {
            first = std::max(first, start - (size - 1));
            last = std::min(last, start);
        }
    };
    limit(x, stepX, kWidth);
    limit(y, stepY, kHeight);
    if (first > last) {
        pattern = RotateLeft16(pattern, count);
        return;
    }
    pattern = RotateLeft16(pattern, first);
    ++generation_;
    for (int64_t i = first; i <= last; ++i) {
        if (pattern & 0x8000)
            PutPixelRaw(static_cast<int>(x + i * stepX), static_cast<int>(y + i * stepY), colour);
        pattern = RotateLeft16(pattern, 1);
    }
    pattern = RotateLeft16(pattern, count - 1 - last);
}

void Vga::Box(int x1, int y1, int x2, int y2, uint8_t colour, uint16_t style) {
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    if (style == 0xFFFF) {
        FillBox(left, top, right, top, colour);
        FillBox(left, bottom, right, bottom, colour);
        FillBox(left, top, left, bottom, colour);
        FillBox(right, top, right, bottom, colour);
        return;
    }
    // The pattern runs once around the outline, clockwise from the top-left corner, every
    // pixel visited once: top edge, right edge down, bottom edge back, left edge up.
    const int64_t width = static_cast<int64_t>(right) - left + 1;
    const int64_t height = static_cast<int64_t>(bottom) - top + 1;
    uint16_t pattern = style;
    if (height == 1) {
        StyledRun(left, top, 1, 0, width, colour, pattern);
        return;
    }
    if (width == 1) {
        StyledRun(left, top, 0, 1, height, colour, pattern);
        return;
    }
    StyledRun(left, top, 1, 0, width, colour, pattern);
    StyledRun(right, static_cast<int64_t>(top) + 1, 0, 1, height - 1, colour, pattern);
    StyledRun(static_cast<int64_t>(right) - 1, bottom, -1, 0, width - 1, colour, pattern);
    StyledRun(left, static_cast<int64_t>(bottom) - 1, 0, -1, height - 2, colour, pattern);
}

void PlanesToRgb(const Vga& vga, uint32_t* pixels, const std::array<uint32_t, 16>& palette) {
    // Two pixels at a time: a table of all 256 colour pairs, left pixel in the low nibble.
    std::array<uint32_t, 16> argb;
    for (int i = 0; i < 16; ++i)
        argb[i] = 0xFF000000u | (palette[i] & 0x00FFFFFFu);
    std::array<std::array<uint32_t, 2>, 256> pairs;
    for (int i = 0; i < 256; ++i)
        pairs[i] = {argb[i & 0x0F], argb[i >> 4]};

    const uint8_t* p0 = vga.plane(0).data();
    const uint8_t* p1 = vga.plane(1).data();
    const uint8_t* p2 = vga.plane(2).data();
    const uint8_t* p3 = vga.plane(3).data();
    for (int i = 0; i < Vga::kPlaneBytes; ++i) {
        const uint64_t indices = kSpread.spread[p0[i]] | (kSpread.spread[p1[i]] << 1) |
                                 (kSpread.spread[p2[i]] << 2) | (kSpread.spread[p3[i]] << 3);
        // Byte k holds the colour of pixel k; fold pixel pairs into single bytes.
        const uint64_t folded = indices | (indices >> 4);
        uint32_t* out = pixels + 8 * static_cast<size_t>(i);
        for (int k = 0; k < 4; ++k)
            std::memcpy(out + 2 * k, pairs[(folded >> (16 * k)) & 0xFF].data(), 8);
    }
}

void Vga::LoadPlanes(const uint8_t* planes) {
    for (size_t p = 0; p < planes_.size(); ++p) {
        std::copy(planes + p * kPlaneBytes, planes + (p + 1) * kPlaneBytes, planes_[p].begin());
    }
    // Any line may differ: readers that look only at lines changed since their last look
    // (presenters, the machine's idle test) must compare them all.
    ++generation_;
    TouchLines(0, kHeight - 1);
}

} // namespace qb
