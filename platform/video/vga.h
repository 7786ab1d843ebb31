// The VGA adapter in mode 12h (640x480, 16 colours): four bit planes of display memory,
// the Sequencer map mask and the Graphics Controller registers that combine CPU data,
// set/reset and the latches into plane writes, exactly as the hardware does.
//
// Invariant: the planes are the only picture. Presenters read them; nothing draws
// anywhere else (the mouse pointer is overlaid by the presenter, never written here).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qb {

class Vga {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kBytesPerLine = 80;
    static constexpr int kPlaneBytes = kBytesPerLine * kHeight; // 38,400

    // Graphics Controller register indices.
    enum Gc : int {
        kSetReset = 0,       // colour used by set/reset and write mode 2 ... (bits 0-3)
        kEnableSetReset = 1, // planes whose data comes from set/reset in write mode 0
        kColorCompare = 2,   // read mode 1: colour to compare with
        kDataRotate = 3,     // bits 0-2 rotate count, bits 3-4 logical function (0 = replace)
        kReadMapSelect = 4,  // read mode 0: which plane a read returns
        kMode = 5,           // bits 0-1 write mode, bit 3 read mode
        kMisc = 6,
        kColorDontCare = 7, // read mode 1: planes that take part in the comparison
        kBitMask = 8,       // 1 bits take the new data, 0 bits keep the latched data
    };

    using Plane = std::array<uint8_t, kPlaneBytes>;

    Vga();

    // Register state as the BIOS leaves it after setting mode 12h (map mask 0Fh, bit mask FFh,
    // colour don't care 0Fh, miscellaneous 05h, everything else 0), cleared latches and a black
    // screen.
    void Reset();

    void SetMapMask(uint8_t mask) { mapMask_ = mask & 0x0F; }
    uint8_t MapMask() const { return mapMask_; }
    void SetGc(int index, uint8_t value);
    uint8_t GcReg(int index) const;

    // CPU access to A000:offset. A read loads all four latches and returns per the read mode;
    // a write combines data, set/reset, latches and bit mask per the write mode. Offsets at or
    // past kPlaneBytes read 0 and write nothing.
    uint8_t Read(uint32_t offset);
    void Write(uint32_t offset, uint8_t value);

    // A run of `count` consecutive display bytes from `offset`, each written as two colours in
    // write mode 2 with the replace function: the pixels of inkMasks[i] take `ink`, the others
    // take `paper`. A colour whose bit 7 is set is transparent (its half is left out). The
    // display memory, the latches and the bit mask end as the byte-by-byte sequence leaves
    // them (bit mask, read, write per colour and byte), with the bit mask register last set to
    // the inverted mask of the final byte when paper was painted. This is how whole rows of
    // text cells are painted at the speed the editor's repaints need.
    void PaintTwoColourRun(uint32_t offset, const uint8_t* inkMasks, int count, uint8_t ink,
                           uint8_t paper);

    // Direct pixel access for primitives, presenters and tests (registers untouched).
    uint8_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint8_t colour);

    // Drawing primitives between inclusive corners, clipped at the screen edges. They write
    // the planes directly and leave the registers as they were. `style` is a 16-bit line
    // pattern walked one bit per pixel from bit 15 (FFFFh solid, FF00h the dashed outline);
    // 1 bits draw, 0 bits leave the pixel alone, and clipped pixels use up their bits too. A
    // line walks from its first corner; a box walks once around clockwise from its top-left
    // corner (top edge, right edge, bottom edge back, left edge up), each pixel once.
    void Line(int x1, int y1, int x2, int y2, uint8_t colour, uint16_t style = 0xFFFF);
    void Box(int x1, int y1, int x2, int y2, uint8_t colour, uint16_t style = 0xFFFF);
    void FillBox(int x1, int y1, int x2, int y2, uint8_t colour);
    void Clear(uint8_t colour = 0) { FillBox(0, 0, kWidth - 1, kHeight - 1, colour); }

    const Plane& plane(int p) const { return planes_[p]; }
    // Replaces all of display memory by four planes of kPlaneBytes each, one after another
    // (how a picture handed over by another program arrives); registers and latches stay.
    // Every scan line counts as drawn on, so that a presenter compares them all.
    void LoadPlanes(const uint8_t* planes);
    // The four latches as the last CPU read loaded them (plane 0 first).
    const std::array<uint8_t, 4>& latches() const { return latch_; }

    // Bumped on every change of display memory, so that presenters can skip unchanged frames.
    uint64_t generation() const { return generation_; }
    // The generation of the last change that touched a scan line (0 before any): a reader that
    // remembers the generation it last looked at needs to look only at lines changed since.
    uint64_t lineGeneration(int y) const { return lineGeneration_[static_cast<size_t>(y)]; }

private:
    void PutPixelRaw(int x, int y, uint8_t colour);
    // Sets or clears the bits of `mask` in byte `offset` of every plane, per the colour's bits.
    void PutMaskedRaw(int offset, uint8_t mask, uint8_t colour);
    // Walks `count` pixels of a straight horizontal or vertical run from (x, y) in steps of
    // (stepX, stepY), drawing where the pattern's bit 15 is set and rotating it one bit per
    // pixel; the pattern is left where the walk ended so that the next run continues it.
    // Off-screen stretches only rotate the pattern, so the cost is in the visible pixels.
    void StyledRun(int64_t x, int64_t y, int stepX, int stepY, int64_t count, uint8_t colour,
                   uint16_t& pattern);

    std::array<Plane, 4> planes_{};
    std::array<uint8_t, 4> latch_{};
    // Marks scan lines first ... last as changed by the current generation.
    void TouchLines(int first, int last);

    std::array<uint8_t, 9> gc_{};
    uint8_t mapMask_ = 0x0F;
    uint64_t generation_ = 0;
    std::array<uint64_t, kHeight> lineGeneration_{};
};

// The default mode 12h palette as 0xRRGGBB.
extern const std::array<uint32_t, 16> kDefaultPalette;

// The same sixteen colours moved apart in lightness for eyes that need more contrast: the
// faces the screens draw on darker, the captions on them lighter, each colour keeping its hue
// and its place (a picture keeps its colour roles, only the colours it is shown in change).
extern const std::array<uint32_t, 16> kHighContrastPalette;

// Turns the whole of display memory into 640x480 pixels of 0xAARRGGBB (alpha FFh), row by row.
void PlanesToRgb(const Vga& vga, uint32_t* pixels, const std::array<uint32_t, 16>& palette);

} // namespace qb
