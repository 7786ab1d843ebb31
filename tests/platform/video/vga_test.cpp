// Tests of the VGA model: the Graphics Controller data path (set/reset, bit mask, latches,
// rotate, logical functions, write and read modes, map mask), the clipped drawing primitives,
// the RGB conversion and the frame captures, the high-contrast palette's colours.
#include "scratch_directory.h"
#include "screen_contrast.h"
#include "video/frame_png.h"
#include "video/vga.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

using Bytes4 = std::array<uint8_t, 4>;

std::string Hex(const Bytes4& b) {
    std::ostringstream s;
    s << std::hex;
    for (int p = 0; p < 4; ++p)
        s << (p ? " " : "") << "p" << p << "=" << static_cast<int>(b[p]);
    return s.str();
}

void PokePlanes(Vga& vga, uint32_t offset, const Bytes4& bytes) {
    // Plane writes one at a time through the map mask, write mode 0, no masking.
    for (int p = 0; p < 4; ++p) {
        vga.SetMapMask(static_cast<uint8_t>(1u << p));
        vga.Write(offset, bytes[p]);
    }
    vga.SetMapMask(0x0F);
}

Bytes4 PeekPlanes(const Vga& vga, uint32_t offset) {
    Bytes4 b;
    for (int p = 0; p < 4; ++p)
        b[p] = vga.plane(p)[offset];
    return b;
}

// One CPU write through the Graphics Controller, from a known plane byte and register state.
struct WriteCase {
    const char* name;
    Bytes4 before;
    bool readFirst; // load the latches from `before` (read-then-write), else they stay 0
    uint8_t mapMask = 0x0F;
    uint8_t setReset = 0;
    uint8_t enableSetReset = 0;
    uint8_t dataRotate = 0;
    uint8_t mode = 0;
    uint8_t bitMask = 0xFF;
    uint8_t value = 0;
    Bytes4 after;
};

TEST(VgaWrite, DataPathCombinesRegistersLikeTheHardware) {
    static const WriteCase kCases[] = {
        {.name = "mode 0 plain CPU byte to all planes",
         .before = {0x11, 0x22, 0x33, 0x44},
         .readFirst = true,
         .value = 0xA5,
         .after = {0xA5, 0xA5, 0xA5, 0xA5}},
        {.name = "set/reset colour 5 through bit mask 3Ch keeps latched pixels",
         .before = {0xFF, 0x00, 0xF0, 0x0F},
         .readFirst = true,
         .setReset = 0x5,
         .enableSetReset = 0x0F,
         .bitMask = 0x3C,
         .value = 0x00,
         .after = {0xFF, 0x00, 0xFC, 0x03}},
        {.name = "masked pixels come from the latches, not from memory",
         .before = {0xFF, 0xFF, 0xFF, 0xFF},
         .readFirst = false,
         .setReset = 0xF,
         .enableSetReset = 0x0F,
         .bitMask = 0x0F,
         .value = 0x00,
         .after = {0x0F, 0x0F, 0x0F, 0x0F}},
        {.name = "enable set/reset on planes 0 and 1 only",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .setReset = 0x1,
         .enableSetReset = 0x3,
         .value = 0xA5,
         .after = {0xFF, 0x00, 0xA5, 0xA5}},
        {.name = "map mask 5 writes planes 0 and 2",
         .before = {0x11, 0x22, 0x33, 0x44},
         .readFirst = true,
         .mapMask = 0x5,
         .value = 0x5A,
         .after = {0x5A, 0x22, 0x5A, 0x44}},
        {.name = "map mask 0 writes nothing",
         .before = {0x11, 0x22, 0x33, 0x44},
         .readFirst = true,
         .mapMask = 0x0,
         .value = 0x5A,
         .after = {0x11, 0x22, 0x33, 0x44}},
        {.name = "rotate count 3 turns 01h into 20h",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .dataRotate = 0x03,
         .value = 0x01,
         .after = {0x20, 0x20, 0x20, 0x20}},
        {.name = "rotate count 1 wraps bit 0 into bit 7",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .dataRotate = 0x01,
         .value = 0x03,
         .after = {0x81, 0x81, 0x81, 0x81}},
        {.name = "rotate does not touch set/reset planes",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .setReset = 0x1,
         .enableSetReset = 0x1,
         .dataRotate = 0x04,
         .value = 0x0F,
         .after = {0xFF, 0xF0, 0xF0, 0xF0}},
        {.name = "function AND with latches",
         .before = {0xF0, 0x0F, 0xFF, 0x00},
         .readFirst = true,
         .dataRotate = 0x08,
         .value = 0x3C,
         .after = {0x30, 0x0C, 0x3C, 0x00}},
        {.name = "function OR with latches",
         .before = {0xF0, 0x0F, 0xFF, 0x00},
         .readFirst = true,
         .dataRotate = 0x10,
         .value = 0x3C,
         .after = {0xFC, 0x3F, 0xFF, 0x3C}},
        {.name = "function XOR with latches, then bit mask F0h",
         .before = {0xF0, 0x0F, 0xFF, 0x00},
         .readFirst = true,
         .dataRotate = 0x18,
         .bitMask = 0xF0,
         .value = 0x3C,
         .after = {0xC0, 0x3F, 0xCF, 0x30}},
        {.name = "write mode 2 colour 6 through bit mask F0h",
         .before = {0x00, 0xFF, 0x00, 0xFF},
         .readFirst = true,
         .mode = 0x02,
         .bitMask = 0xF0,
         .value = 0x06,
         .after = {0x00, 0xFF, 0xF0, 0x0F}},
        {.name = "write mode 2 ignores rotate, set/reset and the high nibble",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .setReset = 0x0,
         .enableSetReset = 0x0F,
         .dataRotate = 0x03,
         .mode = 0x02,
         .value = 0xF9,
         .after = {0xFF, 0x00, 0x00, 0xFF}},
        {.name = "write mode 2 with read mode 1 bits set in the mode register",
         .before = {0xAA, 0xAA, 0xAA, 0xAA},
         .readFirst = true,
         .mode = 0x0A,
         .bitMask = 0x0F,
         .value = 0x03,
         .after = {0xAF, 0xAF, 0xA0, 0xA0}},
        {.name = "write mode 3 set/reset 9, rotated CPU byte narrows bit mask to 30h",
         .before = {0x00, 0x00, 0xFF, 0xFF},
         .readFirst = true,
         .setReset = 0x9,
         .mode = 0x03,
         .bitMask = 0xF0,
         .value = 0x3C,
         .after = {0x30, 0x00, 0xCF, 0xFF}},
        {.name = "write mode 3 rotates the CPU byte before it masks",
         .before = {0, 0, 0, 0},
         .readFirst = true,
         .setReset = 0xF,
         .dataRotate = 0x04,
         .mode = 0x03,
         .value = 0xC3,
         .after = {0x3C, 0x3C, 0x3C, 0x3C}},
    };
    for (const WriteCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Vga vga;
        constexpr uint32_t kOffset = 1234;
        PokePlanes(vga, kOffset, c.before);
        if (c.readFirst)
            vga.Read(kOffset);
        vga.SetMapMask(c.mapMask);
        vga.SetGc(Vga::kSetReset, c.setReset);
        vga.SetGc(Vga::kEnableSetReset, c.enableSetReset);
        vga.SetGc(Vga::kDataRotate, c.dataRotate);
        vga.SetGc(Vga::kMode, c.mode);
        vga.SetGc(Vga::kBitMask, c.bitMask);
        vga.Write(kOffset, c.value);
        EXPECT_EQ(Hex(PeekPlanes(vga, kOffset)), Hex(c.after)) << "from " << Hex(c.before);
        EXPECT_EQ(Hex(PeekPlanes(vga, kOffset + 1)), Hex({0, 0, 0, 0})) << "neighbour byte";
    }
}

// The two-colour run must leave display memory, latches and bit mask exactly as the
// register-by-register sequence does (bit mask, read, write per colour and byte).
TEST(VgaWrite, TwoColourRunEqualsTheWriteMode2Sequence) {
    struct Case {
        uint8_t ink, paper, mapMask;
    };
    static const Case kCases[] = {
        {14, 1, 0x0F}, {0xFF, 4, 0x0F}, {7, 0xFF, 0x0F}, {9, 2, 0x05}, {0xFF, 0xFF, 0x0F},
    };
    const std::vector<uint8_t> masks = {0x00, 0xFF, 0x81, 0x3C, 0x5A, 0xF0, 0x0F};
    for (const Case& c : kCases) {
        Vga run;
        Vga bytes;
        for (Vga* v : {&run, &bytes}) {
            for (int x = 0; x < 200; ++x)
                v->SetPixel(x, 3, static_cast<uint8_t>((x * 7) % 16));
            v->SetMapMask(c.mapMask);
            v->SetGc(Vga::kMode, 0x0A);
            v->SetGc(Vga::kColorDontCare, 0);
        }
        const uint32_t offset = 3 * Vga::kBytesPerLine + 2;
        run.PaintTwoColourRun(offset, masks.data(), static_cast<int>(masks.size()), c.ink, c.paper);
        for (size_t i = 0; i < masks.size(); ++i) {
            if ((c.ink & 0x80) == 0) {
                bytes.SetGc(Vga::kBitMask, masks[i]);
                bytes.Read(offset + static_cast<uint32_t>(i));
                bytes.Write(offset + static_cast<uint32_t>(i), c.ink);
            }
            if ((c.paper & 0x80) == 0) {
                bytes.SetGc(Vga::kBitMask, static_cast<uint8_t>(~masks[i]));
                bytes.Read(offset + static_cast<uint32_t>(i));
                bytes.Write(offset + static_cast<uint32_t>(i), c.paper);
            }
        }
        const std::string where = "ink " + std::to_string(c.ink) + " paper " +
                                  std::to_string(c.paper) + " map mask " +
                                  std::to_string(c.mapMask);
        EXPECT_EQ(FrameHash(run), FrameHash(bytes)) << where;
        if ((c.ink & 0x80) == 0 || (c.paper & 0x80) == 0) {
            EXPECT_EQ(run.latches(), bytes.latches()) << where;
            EXPECT_EQ(run.GcReg(Vga::kBitMask), bytes.GcReg(Vga::kBitMask)) << where;
        }
    }
}

TEST(VgaWrite, WriteMode1CopiesTheLatchesToAnotherByte) {
    Vga vga;
    PokePlanes(vga, 10, {0x12, 0x34, 0x56, 0x78});
    PokePlanes(vga, 500, {0xFF, 0xFF, 0xFF, 0xFF});
    vga.SetGc(Vga::kMode, 0x01);
    vga.SetGc(Vga::kBitMask, 0x00); // ignored in write mode 1
    vga.Read(10);
    vga.SetMapMask(0x0B);
    vga.Write(500, 0x00);
    EXPECT_EQ(Hex(PeekPlanes(vga, 500)), Hex({0x12, 0x34, 0xFF, 0x78}));
}

// Pixels 0-7 of one display byte given by their colours, and what a read returns.
struct ReadCase {
    const char* name;
    std::array<uint8_t, 8> colours;
    uint8_t mode;
    uint8_t readMapSelect;
    uint8_t colourCompare;
    uint8_t colourDontCare;
    uint8_t expected;
};

TEST(VgaRead, ReadModesReturnPlaneOrColourMatch) {
    static const ReadCase kCases[] = {
        {"mode 0 plane 0", {1, 0, 3, 0, 0, 0, 0, 15}, 0x00, 0, 0, 0x0F, 0xA1},
        {"mode 0 plane 1", {2, 0, 3, 0, 0, 0, 0, 15}, 0x00, 1, 0, 0x0F, 0xA1},
        {"mode 0 plane 2", {4, 4, 0, 0, 0, 0, 0, 12}, 0x00, 2, 0, 0x0F, 0xC1},
        {"mode 0 plane 3", {8, 0, 0, 0, 9, 0, 0, 0}, 0x00, 3, 0, 0x0F, 0x88},
        {"mode 1 colour 5 all planes", {5, 5, 7, 0, 5, 13, 5, 15}, 0x08, 0, 5, 0x0F, 0xCA},
        {"mode 1 colour 5 plane 3 don't care", {5, 5, 7, 0, 5, 13, 5, 15}, 0x08, 0, 5, 0x07, 0xCE},
        {"mode 1 colour 0", {5, 5, 7, 0, 5, 13, 5, 15}, 0x08, 0, 0, 0x0F, 0x10},
        {"mode 1 nothing compared reads all ones",
         {5, 5, 7, 0, 5, 13, 5, 15},
         0x08,
         0,
         3,
         0x00,
         0xFF},
        {"mode 1 with write mode 2 bits", {9, 1, 9, 1, 9, 1, 9, 1}, 0x0A, 0, 9, 0x0F, 0xAA},
    };
    for (const ReadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Vga vga;
        constexpr int kY = 77;
        constexpr int kX = 8 * 13;
        for (int k = 0; k < 8; ++k)
            vga.SetPixel(kX + k, kY, c.colours[k]);
        const uint32_t offset = kY * Vga::kBytesPerLine + kX / 8;
        const Bytes4 planes = PeekPlanes(vga, offset);
        vga.SetGc(Vga::kMode, c.mode);
        vga.SetGc(Vga::kReadMapSelect, c.readMapSelect);
        vga.SetGc(Vga::kColorCompare, c.colourCompare);
        vga.SetGc(Vga::kColorDontCare, c.colourDontCare);
        EXPECT_EQ(static_cast<int>(vga.Read(offset)), static_cast<int>(c.expected));
        EXPECT_EQ(Hex(vga.latches()), Hex(planes)) << "every read loads all four latches";
    }
}

TEST(VgaRegisters, ResetStateAndOutOfRangeAccess) {
    Vga vga;
    EXPECT_EQ(vga.MapMask(), 0x0F);
    EXPECT_EQ(vga.GcReg(Vga::kBitMask), 0xFF);
    EXPECT_EQ(vga.GcReg(Vga::kColorDontCare), 0x0F);
    for (int index : {Vga::kSetReset, Vga::kEnableSetReset, Vga::kColorCompare, Vga::kDataRotate,
                      Vga::kReadMapSelect, Vga::kMode})
        EXPECT_EQ(vga.GcReg(index), 0) << "register " << index;
    vga.SetMapMask(0xF3);
    EXPECT_EQ(vga.MapMask(), 0x03);

    vga.Clear(15);
    const uint64_t before = FrameHash(vga);
    EXPECT_EQ(vga.Read(Vga::kPlaneBytes), 0);
    vga.SetMapMask(0x0F);
    vga.Write(Vga::kPlaneBytes, 0x00);
    vga.Write(0xFFFFFFFFu, 0x00);
    EXPECT_EQ(FrameHash(vga), before);
    EXPECT_EQ(vga.Pixel(-1, 0), 0);
    EXPECT_EQ(vga.Pixel(640, 0), 0);
    EXPECT_EQ(vga.Pixel(0, 480), 0);
    vga.SetPixel(-1, 0, 0);
    vga.SetPixel(0, 480, 0);
    EXPECT_EQ(FrameHash(vga), before);

    vga.Reset();
    EXPECT_EQ(vga.Pixel(639, 479), 0);
}

// The two register sequences the text renderers use, on a picture they must partly keep.
TEST(VgaWrite, GlyphRowSequencesPaintOnlyTheirPixels) {
    const uint8_t glyph = 0x66; // pixels 1, 2, 5, 6
    const uint32_t offset = 40 * Vga::kBytesPerLine + 3;
    const int x0 = 3 * 8;

    // Set/reset, bit mask = glyph, read-then-write: the other pixels keep their colour.
    Vga vga;
    vga.Clear(3);
    vga.SetGc(Vga::kEnableSetReset, 0x0F);
    vga.SetGc(Vga::kSetReset, 12);
    vga.SetGc(Vga::kBitMask, glyph);
    vga.Read(offset);
    vga.Write(offset, 0xFF);
    const std::array<uint8_t, 8> transparent = {3, 12, 12, 3, 3, 12, 12, 3};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(vga.Pixel(x0 + k, 40), transparent[k]) << "set/reset pixel " << k;

    // Write mode 2 with read mode 1 and colour don't care 0: every read returns all ones, so
    // foreground under the glyph and background under its complement fill the cell.
    Vga cell;
    cell.Clear(3);
    cell.SetGc(Vga::kMode, 0x0A);
    cell.SetGc(Vga::kColorDontCare, 0x00);
    cell.SetGc(Vga::kBitMask, glyph);
    EXPECT_EQ(cell.Read(offset), 0xFF);
    cell.Write(offset, 14);
    cell.SetGc(Vga::kBitMask, static_cast<uint8_t>(~glyph));
    cell.Read(offset);
    cell.Write(offset, 1);
    const std::array<uint8_t, 8> opaque = {1, 14, 14, 1, 1, 14, 14, 1};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(cell.Pixel(x0 + k, 40), opaque[k]) << "write mode 2 pixel " << k;
    EXPECT_EQ(cell.Pixel(x0 - 1, 40), 3);
    EXPECT_EQ(cell.Pixel(x0 + 8, 40), 3);
}

// Checks every pixel of the screen against the expected colour and reports the first misses.
void ExpectScreen(const Vga& vga, const std::function<uint8_t(int, int)>& expected) {
    int misses = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            const uint8_t want = expected(x, y);
            if (vga.Pixel(x, y) != want && ++misses <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                              << static_cast<int>(vga.Pixel(x, y)) << ", expected "
                              << static_cast<int>(want);
        }
    }
    EXPECT_EQ(misses, 0) << "pixels wrong";
}

struct Rect {
    int x1, y1, x2, y2;
};

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
    return s.str();
}

// The corners given, and the visible rectangle they cover (x1 > x2 when nothing shows).
struct BoxCase {
    Rect corners;
    Rect visible;
};

const BoxCase kBoxCases[] = {
    {{3, 1, 5, 2}, {3, 1, 5, 2}},                 // inside one display byte
    {{5, 0, 20, 3}, {5, 0, 20, 3}},               // across three bytes
    {{20, 3, 5, 0}, {5, 0, 20, 3}},               // corners in reverse order
    {{20, 0, 5, 3}, {5, 0, 20, 3}},               // x reversed only
    {{100, 100, 100, 100}, {100, 100, 100, 100}}, // one pixel
    {{8, 9, 15, 9}, {8, 9, 15, 9}},               // exactly one byte
    {{0, 10, 639, 12}, {0, 10, 639, 12}},         // whole scan lines
    {{-10, 5, 3, 8}, {0, 5, 3, 8}},               // clipped at the left edge
    {{630, 5, 700, 8}, {630, 5, 639, 8}},         // clipped at the right edge
    {{50, -7, 60, 2}, {50, 0, 60, 2}},            // clipped at the top edge
    {{50, 470, 60, 900}, {50, 470, 60, 479}},     // clipped at the bottom edge
    {{-5, -5, 700, 500}, {0, 0, 639, 479}},       // clipped at all four edges
    {{-20, 0, -1, 10}, {1, 0, 0, 0}},             // wholly left of the screen
    {{640, 0, 700, 10}, {1, 0, 0, 0}},            // wholly right
    {{0, -30, 10, -1}, {1, 0, 0, 0}},             // wholly above
    {{0, 480, 10, 481}, {1, 0, 0, 0}},            // wholly below
};

bool Inside(const Rect& r, int x, int y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

TEST(VgaPrimitives, FillBoxIsInclusiveAndClipped) {
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE("FillBox " + Describe(c.corners));
        Vga vga;
        vga.Clear(6);
        vga.FillBox(c.corners.x1, c.corners.y1, c.corners.x2, c.corners.y2, 9);
        ExpectScreen(vga, [&](int x, int y) -> uint8_t { return Inside(c.visible, x, y) ? 9 : 6; });
    }
}

TEST(VgaPrimitives, BoxOutlineIsInclusiveAndClipped) {
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE("Box " + Describe(c.corners));
        const Rect full = {
            std::min(c.corners.x1, c.corners.x2), std::min(c.corners.y1, c.corners.y2),
            std::max(c.corners.x1, c.corners.x2), std::max(c.corners.y1, c.corners.y2)};
        Vga vga;
        vga.Clear(6);
        vga.Box(c.corners.x1, c.corners.y1, c.corners.x2, c.corners.y2, 9);
        ExpectScreen(vga, [&](int x, int y) -> uint8_t {
            const bool onEdge = Inside(full, x, y) &&
                                (x == full.x1 || x == full.x2 || y == full.y1 || y == full.y2);
            return onEdge ? 9 : 6;
        });
    }
}

using Points = std::set<std::pair<int, int>>;

std::string Describe(const Points& points) {
    std::ostringstream s;
    for (const auto& [x, y] : points)
        s << "(" << x << "," << y << ") ";
    return s.str();
}

Points DrawnPixels(const Vga& vga) {
    Points points;
    for (int y = 0; y < Vga::kHeight; ++y)
        for (int x = 0; x < Vga::kWidth; ++x)
            if (vga.Pixel(x, y) != 0)
                points.insert({x, y});
    return points;
}

Points Span(int x1, int x2, int y) {
    Points points;
    for (int x = x1; x <= x2; ++x)
        points.insert({x, y});
    return points;
}

Points Join(std::initializer_list<Points> parts) {
    Points all;
    for (const Points& p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

enum class Shape { kLine, kBox };

struct StrokeCase {
    const char* name;
    Shape shape;
    Rect corners;
    uint16_t style;
    Points expected;
};

TEST(VgaPrimitives, LinesAndStyledOutlines) {
    const StrokeCase kCases[] = {
        {"horizontal", Shape::kLine, {2, 3, 6, 3}, 0xFFFF, Span(2, 6, 3)},
        {"horizontal reversed", Shape::kLine, {6, 3, 2, 3}, 0xFFFF, Span(2, 6, 3)},
        {"vertical", Shape::kLine, {4, 7, 4, 9}, 0xFFFF, {{4, 7}, {4, 8}, {4, 9}}},
        {"single point", Shape::kLine, {9, 9, 9, 9}, 0xFFFF, {{9, 9}}},
        {"diagonal", Shape::kLine, {0, 0, 3, 3}, 0xFFFF, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"anti-diagonal", Shape::kLine, {3, 0, 0, 3}, 0xFFFF, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {"slope one third",
         Shape::kLine,
         {0, 0, 6, 2},
         0xFFFF,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"steep slope one third",
         Shape::kLine,
         {10, 0, 12, 6},
         0xFFFF,
         {{10, 0}, {10, 1}, {11, 2}, {11, 3}, {11, 4}, {12, 5}, {12, 6}}},
        {"clipped at the top-left corner",
         Shape::kLine,
         {-3, -3, 2, 2},
         0xFFFF,
         {{0, 0}, {1, 1}, {2, 2}}},
        {"clipped at the right edge",
         Shape::kLine,
         {637, 100, 642, 100},
         0xFFFF,
         Span(637, 639, 100)},
        {"clipped at the bottom edge",
         Shape::kLine,
         {5, 478, 5, 485},
         0xFFFF,
         {{5, 478}, {5, 479}}},
        {"diagonal clipped at the right edge",
         Shape::kLine,
         {638, 10, 642, 14},
         0xFFFF,
         {{638, 10}, {639, 11}}},
        {"wholly off-screen", Shape::kLine, {-10, -10, -1, -1}, 0xFFFF, {}},
        {"off-screen, passing the corner", Shape::kLine, {-5, 2, 2, -5}, 0xFFFF, {}},
        {"wholly right of the screen", Shape::kLine, {700, 0, 800, 479}, 0xFFFF, {}},
        {"FF00h dashes of eight",
         Shape::kLine,
         {0, 0, 39, 0},
         0xFF00,
         Join({Span(0, 7, 0), Span(16, 23, 0), Span(32, 39, 0)})},
        {"FF00h reversed starts at the first corner given",
         Shape::kLine,
         {35, 0, 0, 0},
         0xFF00,
         Join({Span(28, 35, 0), Span(12, 19, 0), Span(0, 3, 0)})},
        {"pattern walks through clipped pixels",
         Shape::kLine,
         {-4, 0, 11, 0},
         0xFF00,
         Span(0, 3, 0)},
        {"8000h marks every sixteenth pixel",
         Shape::kLine,
         {0, 5, 0, 40},
         0x8000,
         {{0, 5}, {0, 21}, {0, 37}}},
        {"FF00h box: the pattern runs around the outline",
         Shape::kBox,
         {0, 0, 9, 5},
         0xFF00,
         Join({Span(0, 7, 0), Span(0, 7, 5)})},
        {"FF00h box from reversed corners",
         Shape::kBox,
         {9, 5, 0, 0},
         0xFF00,
         Join({Span(0, 7, 0), Span(0, 7, 5)})},
        {"FF00h box clipped at the left keeps its phase",
         Shape::kBox,
         {-4, 0, 9, 5},
         0xFF00,
         Join({Span(0, 3, 0), {{9, 3}, {9, 4}, {9, 5}}, Span(4, 8, 5)})},
        {"FF00h box whose top edge is off-screen still uses up its bits",
         Shape::kBox,
         {0, -1, 9, 5},
         0xFF00,
         Span(1, 8, 5)},
        {"FF00h box of one row",
         Shape::kBox,
         {0, 2, 19, 2},
         0xFF00,
         Join({Span(0, 7, 2), Span(16, 19, 2)})},
        {"F0F0h box",
         Shape::kBox,
         {0, 0, 4, 2},
         0xF0F0,
         Join({Span(0, 3, 0), Span(0, 2, 2), {{0, 1}}})},
    };
    for (const StrokeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + Describe(c.corners));
        Vga vga;
        if (c.shape == Shape::kLine)
            vga.Line(c.corners.x1, c.corners.y1, c.corners.x2, c.corners.y2, 9, c.style);
        else
            vga.Box(c.corners.x1, c.corners.y1, c.corners.x2, c.corners.y2, 9, c.style);
        const Points drawn = DrawnPixels(vga);
        EXPECT_EQ(Describe(drawn), Describe(c.expected));
        for (const auto& [x, y] : drawn)
            EXPECT_EQ(vga.Pixel(x, y), 9) << "(" << x << "," << y << ")";
    }
}

TEST(VgaPrimitives, LongStyledLineKeepsItsPhaseAcrossTheScreen) {
    Vga vga;
    vga.Line(-30000, 5, 30000, 5, 12, 0xFF00); // 30000 is a multiple of 16
    ExpectScreen(vga, [](int x, int y) -> uint8_t { return (y == 5 && x % 16 < 8) ? 12 : 0; });
}

TEST(VgaPrimitives, DashedOutlineDrawnAgainInBlackVanishes) {
    Vga vga;
    vga.Box(8, 16, 160, 95, 11, 0xFF00);
    EXPECT_FALSE(DrawnPixels(vga).empty());
    vga.Box(8, 16, 160, 95, 0, 0xFF00);
    EXPECT_TRUE(DrawnPixels(vga).empty()) << Describe(DrawnPixels(vga));
}

TEST(VgaPrimitives, PrimitivesLeaveTheRegistersAlone) {
    Vga vga;
    vga.SetMapMask(0x03);
    vga.SetGc(Vga::kBitMask, 0x81);
    vga.SetGc(Vga::kEnableSetReset, 0x0F);
    vga.SetGc(Vga::kMode, 0x02);
    vga.FillBox(0, 0, 100, 100, 13);
    vga.Line(0, 0, 50, 70, 10, 0xF0F0);
    vga.Box(1, 1, 30, 30, 7);
    EXPECT_EQ(vga.Pixel(100, 100), 13) << "all four planes written despite the map mask";
    EXPECT_EQ(vga.MapMask(), 0x03);
    EXPECT_EQ(vga.GcReg(Vga::kBitMask), 0x81);
    EXPECT_EQ(vga.GcReg(Vga::kEnableSetReset), 0x0F);
    EXPECT_EQ(vga.GcReg(Vga::kMode), 0x02);
}

TEST(VgaGeneration, ChangesOfDisplayMemoryBumpIt) {
    Vga vga;
    struct Step {
        const char* name;
        std::function<void(Vga&)> run;
        bool bumps;
    };
    const Step kSteps[] = {
        {"Read", [](Vga& v) { v.Read(0); }, false},
        {"register writes",
         [](Vga& v) {
             v.SetGc(Vga::kBitMask, 0xFF);
             v.SetMapMask(0xF);
         },
         false},
        {"Write", [](Vga& v) { v.Write(0, 0xFF); }, true},
        {"SetPixel", [](Vga& v) { v.SetPixel(5, 5, 3); }, true},
        {"FillBox", [](Vga& v) { v.FillBox(1, 1, 2, 2, 4); }, true},
        {"Line", [](Vga& v) { v.Line(1, 1, 20, 7, 4); }, true},
        {"Box", [](Vga& v) { v.Box(1, 1, 20, 7, 4, 0xFF00); }, true},
        {"Clear", [](Vga& v) { v.Clear(); }, true},
    };
    for (const Step& s : kSteps) {
        const uint64_t before = vga.generation();
        s.run(vga);
        if (s.bumps)
            EXPECT_GT(vga.generation(), before) << s.name;
        else
            EXPECT_EQ(vga.generation(), before) << s.name;
    }
}

TEST(VgaPresent, PaletteColoursLandOnTheirPixels) {
    static const uint32_t kExpected[16] = {
        0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
        0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
        0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
    };
    // Colour c at (c, c) and, mirrored, at the right and bottom edges.
    Vga vga;
    for (int c = 0; c < 16; ++c) {
        vga.SetPixel(c, c, static_cast<uint8_t>(c));
        vga.SetPixel(639 - c, 479 - c, static_cast<uint8_t>(c));
    }
    const std::vector<uint32_t> rgb = CaptureRgb(vga);
    ASSERT_EQ(rgb.size(), 640u * 480u);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(rgb[c * 640 + c], kExpected[c]) << "colour " << c;
        EXPECT_EQ(rgb[(479 - c) * 640 + 639 - c], kExpected[c]) << "colour " << c << " mirrored";
    }
    EXPECT_EQ(rgb[1], kExpected[0]);
}

TEST(VgaPresent, ConversionAgreesWithPixelReadsOnAVariedPicture) {
    Vga vga;
    uint32_t seed = 12345;
    for (int p = 0; p < 4; ++p) {
        vga.SetMapMask(static_cast<uint8_t>(1u << p));
        for (uint32_t i = 0; i < Vga::kPlaneBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            vga.Write(i, static_cast<uint8_t>(seed >> 16));
        }
    }
    const std::array<uint32_t, 16> palette = {
        0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006, 0x000007, 0x000008,
        0x000009, 0x00000A, 0x00000B, 0x00000C, 0x00000D, 0x00000E, 0x00000F, 0x000010};
    std::vector<uint32_t> rgb(640 * 480);
    PlanesToRgb(vga, rgb.data(), palette);
    int misses = 0;
    for (int y = 0; y < Vga::kHeight; ++y)
        for (int x = 0; x < Vga::kWidth; ++x)
            if (rgb[y * 640 + x] != (0xFF000000u | (vga.Pixel(x, y) + 1u)) && ++misses <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    EXPECT_EQ(misses, 0);
}

TEST(VgaCapture, HashAndPngFollowThePicture) {
    Vga a;
    Vga b;
    a.FillBox(10, 10, 300, 200, 5);
    b.FillBox(300, 200, 10, 10, 5);
    EXPECT_EQ(FrameHash(a), FrameHash(b));
    b.SetPixel(639, 479, 1);
    EXPECT_NE(FrameHash(a), FrameHash(b));
    Vga c;
    c.SetPixel(639, 479, 8); // same byte, other plane
    Vga d;
    d.SetPixel(639, 479, 1);
    EXPECT_NE(FrameHash(c), FrameHash(d));

    const testing::ScratchDirectory scratch;
    const std::string path = scratch / "frame.png";
    a.SetPixel(0, 479, 14);
    ASSERT_TRUE(SavePng(a, path));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    auto at = [&](int x, int y) {
        const size_t i = 3 * (static_cast<size_t>(y) * 640 + x);
        return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    };
    EXPECT_EQ(at(10, 10), 0xAA00AAu);
    EXPECT_EQ(at(9, 10), 0x000000u);
    EXPECT_EQ(at(0, 479), 0xFFFF55u);
    EXPECT_FALSE(SavePng(a, "/nonexistent-dir/x.png"));
}

TEST(VgaCapture, InTheWindowsPalette) {
    Vga vga;
    vga.FillBox(0, 0, 639, 479, 7);
    vga.SetPixel(5, 6, 12);
    const std::vector<uint32_t> rgb = CaptureRgb(vga, kHighContrastPalette);
    EXPECT_EQ(rgb[6 * 640 + 5], 0xFF000000u | kHighContrastPalette[12]);
    EXPECT_EQ(rgb[6 * 640 + 6], 0xFF000000u | kHighContrastPalette[7]);
    const testing::ScratchDirectory scratch;
    const std::string path = scratch / "frame.png";
    ASSERT_TRUE(SavePng(vga, path, kHighContrastPalette));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> png(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr), 0);
    const size_t i = 3 * (6 * 640 + 5);
    EXPECT_EQ((uint32_t{png[i]} << 16) | (uint32_t{png[i + 1]} << 8) | png[i + 2],
              kHighContrastPalette[12]);
}

// The high-contrast palette keeps the sixteen colours tellable apart: every two at least 24
// apart in CIELAB (the standard palette's closest two, blue and bright blue, are 28 apart),
// each hue's darker and lighter shade at least 47. The pairs the screens' text is known to stay
// low in are low indeed (else they should leave the list), each with its reason.
TEST(HighContrastPalette, KeepsTheColoursApart) {
    const char* const* names = testing::kColourNames;
    for (int a = 0; a < 16; ++a) {
        for (int b = a + 1; b < 16; ++b) {
            EXPECT_GE(testing::CielabDistance(kHighContrastPalette[static_cast<size_t>(a)],
                                              kHighContrastPalette[static_cast<size_t>(b)]),
                      24.0)
                << names[a] << " and " << names[b];
        }
    }
    EXPECT_NEAR(testing::CielabDistance(kDefaultPalette[1], kDefaultPalette[9]), 28.2, 0.1);
    for (int dark = 1; dark <= 7; ++dark) {
        const int light = dark == 7 ? 15 : dark + 8;
        if (dark == 6) {
            continue; // brown's lighter colour is yellow, far away
        }
        EXPECT_GE(testing::CielabDistance(kHighContrastPalette[static_cast<size_t>(dark)],
                                          kHighContrastPalette[static_cast<size_t>(light)]),
                  47.0)
            << names[dark] << " and " << names[light];
    }
    for (const testing::LowPair& low : testing::HighContrastLowPairs()) {
        const double ratio =
            testing::ContrastRatio(kHighContrastPalette[static_cast<size_t>(low.ink)],
                                   kHighContrastPalette[static_cast<size_t>(low.face)]);
        EXPECT_LT(ratio, testing::kLeastTextContrast)
            << names[low.ink] << " on " << names[low.face] << " reaches 4.5:1 now";
        EXPECT_GT(std::string(low.why).size(), 20u) << names[low.ink] << " on " << names[low.face];
    }
}

// The ratio as WCAG 2 defines it: at its ends, and for the standard palette's captions on red
// and on grey buttons and light grey as the high-contrast palette has it.
TEST(HighContrastPalette, ContrastRatioAsWcagDefinesIt) {
    struct Case {
        uint32_t a, b;
        double ratio;
    };
    const Case kCases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},
        {0xFF5555, 0xAA0000, 2.47}, {0xFFFFFF, 0xAAAAAA, 2.32}, {0x000000, 0xAA0000, 2.71},
        {0x767676, 0xFFFFFF, 4.54},
    };
    for (const Case& c : kCases) {
        EXPECT_NEAR(testing::ContrastRatio(c.a, c.b), c.ratio, 0.005)
            << std::hex << c.a << " on " << c.b;
    }
}

} // namespace
} // namespace qb
