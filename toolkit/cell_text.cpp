// The cell text writer: write mode 2 with read mode 1 and colour don't care 0, so that each
// read loads the latches and every write of a colour paints the pixels that the bit mask
// selects.
#include "cell_text.h"

#include "video/system_fonts.h"

#include <vector>

namespace qb {

namespace {

constexpr uint8_t kWriteMode2ReadMode1 = 0x0A;

bool Transparent(int16_t colour) {
    return (colour & 0x80) != 0;
}

// Writes one colour into the pixels of `mask` in a display byte. The bit mask register is
// reloaded only when it changes. A partial mask needs the latches loaded from the same byte
// (a read) so that the other pixels are written back unchanged; a full mask takes nothing
// from the latches and needs no read.
class MaskedWriter {
public:
    explicit MaskedWriter(Vga& vga) : vga_(vga) {}

    void Paint(uint32_t offset, uint8_t mask, uint8_t colour) {
        if (mask == 0)
            return;
        if (mask != bitMask_) {
            vga_.SetGc(Vga::kBitMask, mask);
            bitMask_ = mask;
        }
        if (mask != 0xFF)
            vga_.Read(offset);
        vga_.Write(offset, colour);
    }

private:
    Vga& vga_;
    int bitMask_ = -1; // unknown until the first write
};

} // namespace

void CellText(Vga& vga, const std::string& text, int16_t row, int16_t column, int16_t foreground,
              int16_t background) {
    CellTextXY(vga, text, static_cast<int16_t>(8 * (column - 1)),
               static_cast<int16_t>(kBiosCharHeight * (row - 1)), foreground, background);
}

void CellTextXY(Vga& vga, const std::string& text, int16_t x, int16_t y, int16_t foreground,
                int16_t background) {
    const bool paintInk = !Transparent(foreground);
    const bool paintPaper = !Transparent(background);
    if (text.empty() || (!paintInk && !paintPaper))
        return;
    const auto ink = static_cast<uint8_t>(foreground & 0x0F);
    const auto paper = static_cast<uint8_t>(background & 0x0F);
    vga.SetGc(Vga::kMode, kWriteMode2ReadMode1);
    vga.SetGc(Vga::kColorDontCare, 0);

    const int shift = x & 7;
    if (shift == 0) {
        // Cells on byte boundaries: each scan line of the whole text is one run of display
        // bytes, painted in both colours at once.
        const auto runInk = static_cast<uint8_t>(paintInk ? ink : 0x80);
        const auto runPaper = static_cast<uint8_t>(paintPaper ? paper : 0x80);
        std::vector<uint8_t> masks(text.size());
        const int32_t first = static_cast<int32_t>(y) * kBiosTextColumns + (x >> 3);
        for (int r = 0; r < kBiosCharHeight; ++r) {
            for (size_t i = 0; i < text.size(); ++i)
                masks[i] = kSystemFont8x16[static_cast<uint8_t>(text[i]) * kBiosCharHeight + r];
            vga.PaintTwoColourRun(static_cast<uint32_t>(first + r * kBiosTextColumns), masks.data(),
                                  static_cast<int>(masks.size()), runInk, runPaper);
        }
        vga.SetGc(Vga::kBitMask, 0xFF);
        vga.SetGc(Vga::kMode, 0);
        vga.SetGc(Vga::kColorDontCare, 0x0F);
        return;
    }

    MaskedWriter writer(vga);
    // The cell's pixels in its first and second display byte.
    const auto cellFirst = static_cast<uint8_t>(0xFF >> shift);
    const auto cellSecond = static_cast<uint8_t>(~cellFirst);
    int cellX = x;
    for (const char ch : text) {
        const uint8_t* glyph = kSystemFont8x16.data() + static_cast<uint8_t>(ch) * kBiosCharHeight;
        int32_t offset = static_cast<int32_t>(y) * kBiosTextColumns + (cellX >> 3);
        for (int r = 0; r < kBiosCharHeight; ++r, offset += kBiosTextColumns) {
            const uint8_t g = glyph[r];
            const auto at = static_cast<uint32_t>(offset);
            const auto inkFirst = static_cast<uint8_t>(g >> shift);
            const auto inkSecond = static_cast<uint8_t>(g << (8 - shift));
            if (paintInk) {
                writer.Paint(at, inkFirst, ink);
                writer.Paint(at + 1, inkSecond, ink);
            }
            if (paintPaper) {
                writer.Paint(at, static_cast<uint8_t>(cellFirst & ~inkFirst), paper);
                writer.Paint(at + 1, static_cast<uint8_t>(cellSecond & ~inkSecond), paper);
            }
        }
        cellX += 8;
    }

    vga.SetGc(Vga::kBitMask, 0xFF);
    vga.SetGc(Vga::kMode, 0);
    vga.SetGc(Vga::kColorDontCare, 0x0F);
}

} // namespace qb
