// Benchmarks of the screen toolkit's text paths: the note editor's full-window repaint with the
// cell text writer, and a shadowed caption in the colour look.
#include "cell_text.h"
#include "headless_machine.h"
#include "host/data_folder.h"
#include "toolkit.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// 25 rows of 78 cells, as the editor repaints its window (rows 3-27, columns 2-79).
void BM_CellTextWindow(benchmark::State& state) {
    qb::Vga vga;
    std::vector<std::string> lines;
    for (int r = 0; r < 25; ++r) {
        std::string line;
        for (int c = 0; c < 78; ++c)
            line += static_cast<char>(' ' + (r * 7 + c * 3) % 95);
        lines.push_back(line);
    }
    for (auto _ : state) {
        for (int r = 0; r < 25; ++r)
            qb::CellText(vga, lines[r], static_cast<int16_t>(r + 3), 2, 15, 1);
        benchmark::DoNotOptimize(vga.plane(0).data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 25 * 78);
}
BENCHMARK(BM_CellTextWindow)->Unit(benchmark::kMicrosecond);

// A 14-character style-1 caption in the colour look (shadow pass, then face).
void BM_DrawTextCaption(benchmark::State& state) {
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 0, 0, 0});
    qb::Toolkit tk(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::LoadFont(tk, 1); // from the build tree's data folder
    // The colour look is the toolkit's default colour mode ("1").
    const std::string caption = "F1=Save Note  ";
    for (auto _ : state) {
        qb::DrawText(tk, caption, 21, 459, 1, 15, 8, 1, 0);
        benchmark::DoNotOptimize(pc.vga().plane(0).data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(caption.size()));
}
BENCHMARK(BM_DrawTextCaption)->Unit(benchmark::kMicrosecond);

} // namespace
