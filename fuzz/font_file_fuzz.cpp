// FONTn.FNT: the memory-image file loaded as the current font, then every character drawn
// with it in each of the text routines and caption styles that read a loaded font.
#include "font_text.h"
#include "fuzz_support.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "toolkit.h"
#include "windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    fuzz::Require(fuzz::EnterScratchFolder(), "the scratch folder is the current directory");
    static HeadlessMachine pc(LocalTime{1993, 1, 5, 10, 0, 0, 0});
    static Toolkit tk(pc, "");
    fuzz::WriteScratchFile("FONT1.FNT",
                           std::string_view(reinterpret_cast<const char*>(data), size));
    pc.files().Invalidate();
    try {
        LoadFont(tk, 1);
    } catch (const FatalError&) {
        return 0; // not a memory image, or shorter than its header says
    }
    std::string every;
    for (int c = 0; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    Vga& vga = pc.vga();
    FontText(vga, every, 0, 0, 8, 0, 15, tk.font);
    FontTextTall(vga, every, -4, 400, 3, 0, 14, tk.font);
    FontTextWide(vga, every, 600, 470, 16, 1, 13, tk.font);
    for (int16_t style = 1; style <= 4; ++style) {
        DrawText(tk, every.substr(0, 80), 2, static_cast<int16_t>(style * 60), style, 12, 8, 1, 1);
    }
    return 0;
}
