// Benchmarks of the VGA model's hot paths: presenting a frame (planes to RGB, and painted at
// the window's scale as the desktop machine sends it) and filling the whole screen.
#include "video/screen_changes.h"
#include "video/vga.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A picture with every colour and edges at odd pixel positions, so no byte is uniform.
void DrawVariedPicture(qb::Vga& vga) {
    for (int i = 0; i < 60; ++i)
        vga.FillBox(i * 7 + 3, i * 5 + 1, i * 11 + 97, i * 3 + 211, static_cast<uint8_t>(i % 16));
    for (int i = 0; i < 200; ++i)
        vga.Line(0, i * 2, 639, 479 - i, static_cast<uint8_t>(i % 15 + 1));
}

void BM_PresentFrame(benchmark::State& state) {
    qb::Vga vga;
    DrawVariedPicture(vga);
    std::vector<uint32_t> pixels(qb::Vga::kWidth * qb::Vga::kHeight);
    for (auto _ : state) {
        qb::PlanesToRgb(vga, pixels.data(), qb::kDefaultPalette);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qb::Vga::kWidth * qb::Vga::kHeight);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// The whole screen painted at scale 2 (a 1280x960 window), in bands of 16 rows as the X11
// presenter sends it: the first frame's and every whole-window frame's painting.
void BM_PaintWholeScreenAtScale2(benchmark::State& state) {
    constexpr int kScale = 2;
    constexpr int kBand = 16;
    qb::Vga vga;
    DrawVariedPicture(vga);
    qb::PaintColours colours;
    for (size_t i = 0; i < colours.palette.size(); ++i)
        colours.palette[i] = qb::kDefaultPalette[i];
    const int pitch = qb::Vga::kWidth * kScale * 4;
    std::vector<uint8_t> band(static_cast<size_t>(pitch) * kBand * kScale);
    for (auto _ : state) {
        for (int y = 0; y < qb::Vga::kHeight; y += kBand) {
            qb::PaintScaled(vga, qb::ScreenRect{0, y, qb::Vga::kWidth, kBand}, std::nullopt,
                            colours, kScale, qb::PaintTarget{band.data(), pitch, 4});
            benchmark::DoNotOptimize(band.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * qb::Vga::kWidth * qb::Vga::kHeight);
}
BENCHMARK(BM_PaintWholeScreenAtScale2)->Unit(benchmark::kMicrosecond);

void BM_FillScreen(benchmark::State& state) {
    qb::Vga vga;
    uint8_t colour = 0;
    for (auto _ : state) {
        vga.FillBox(0, 0, qb::Vga::kWidth - 1, qb::Vga::kHeight - 1, colour);
        colour = static_cast<uint8_t>((colour + 5) & 0x0F);
        benchmark::DoNotOptimize(vga.plane(0).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMicrosecond);

// A fill whose edges are not byte-aligned: the per-row path with masked end bytes.
void BM_FillUnalignedBox(benchmark::State& state) {
    qb::Vga vga;
    uint8_t colour = 0;
    for (auto _ : state) {
        vga.FillBox(3, 2, 636, 477, colour);
        colour = static_cast<uint8_t>((colour + 5) & 0x0F);
        benchmark::DoNotOptimize(vga.plane(0).data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillUnalignedBox)->Unit(benchmark::kMicrosecond);

} // namespace
