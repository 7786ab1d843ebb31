// The calendar's screens as the window shows them under each palette: each screen the
// program's end-to-end runs reach, its text measured against the face it stands on.
#include "bios/bios_keyboard.h"
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "scratch_directory.h"
#include "screen_contrast.h"
#include "video/frame_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

const char* const kNames[16] = {"black",        "blue",           "green",      "cyan",
                                "red",          "magenta",        "brown",      "light grey",
                                "dark grey",    "bright blue",    "bright green", "bright cyan",
                                "bright red",   "bright magenta", "yellow",     "white"};

struct Tour {
    const char* what;
    std::vector<std::pair<const char*, std::string>> notes;
    std::vector<std::string> args;
    std::function<void(HeadlessMachine&)> script;
    std::string lpt1 = "";
};

void Keys(HeadlessMachine& pc, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        pc.Key(key).Wait(300000);
    }
}

const std::string kDentist = "Dentist 10:00\r\nCall Bob\r\n";

std::vector<Tour> Tours() {
    return {
        {"the calendar", {{"JAN593.NOT", kDentist}, {"MMM15YY.NOT", "rent\r\n"}, {"JAN20YY.NOT", "b\r\n"}}, {},
         [](HeadlessMachine& pc) { pc.Wait(1500000); }},
        {"the note screen", {{"JAN593.NOT", kDentist}}, {}, [](HeadlessMachine& pc) {
             Keys(pc, {"D"});
             pc.Type("more text").Wait(300000);
             pc.Shift(shift::kLeftShift).Key(keys::Up).Wait(300000);
             pc.Shift(0).Wait(300000);
         }},
        {"save changes", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"D", "a", keys::Esc}); }},
        {"delete this note", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"D", keys::F(3)}); }},
        {"print menu", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"P"}); }},
        {"print week", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"P", "B"}); }},
        {"note print", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"D", keys::F(6)}); }},
        {"no notes", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"P", "A"}); }},
        {"erase", {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "x\r\n"}}, {}, [](HeadlessMachine& pc) {
             Keys(pc, {"E", keys::Enter});
         }},
        {"erase confirm", {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "x\r\n"}}, {}, [](HeadlessMachine& pc) {
             Keys(pc, {"E", keys::Enter, "D"});
         }},
        {"no dialer", {}, {}, [](HeadlessMachine& pc) { Keys(pc, {"D", keys::F(8)}); }},
    };
}

struct Shown {
    Vga vga;
    testing::Picture rgb;
    std::array<uint32_t, 16> palette;
};

Shown RunTour(const Tour& t, MachineSettings::Palette palette, bool blankFont) {
    ScratchDirectory dir(true);
    ScratchDirectory trash;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trash.path()};
    for (const auto& [name, text] : t.notes) {
        dir.Write(name, text);
    }
    if (blankFont) {
        testing::WriteBlankFont(QUILLBOOK_TEST_DATA_DIR, "FONT1.FNT", dir / "FONT1.FNT");
    }
    MachineSettings settings = HeadlessSettings();
    settings.palette = palette;
    if (!t.lpt1.empty()) {
        settings.lpt1 = t.lpt1;
    }
    HeadlessMachine pc(kJan5th1993, settings);
    pc.idleLimitMicros = 1000000;
    Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
    db.dialerProgram = "quillbook-no-such-dialer";
    pc.At(100000);
    t.script(pc);
    testing_support::RunToEnd(db, t.args);
    return {pc.vga(), CaptureRgb(pc.vga(), pc.palette()), pc.palette()};
}

TEST(ScreenContrast, Explore) {
    for (const auto palette : {MachineSettings::Palette::Standard, MachineSettings::Palette::HighContrast}) {
    testing::InkPairs all;
    for (const Tour& t : Tours()) {
        const Shown real = RunTour(t, palette, false);
        const Shown blank = RunTour(t, palette, true);
        testing::InkPairs pairs;
        testing::AddFontText(real.rgb, blank.rgb, pairs);
        testing::AddCompiledSetText(real.rgb, pairs);
        std::cout << "== " << t.what << "\n";
        for (const auto& [pair, sample] : pairs) {
            int ink = -1, face = -1;
            for (int i = 0; i < 16; ++i) {
                if ((real.palette[i] | 0xFF000000u) == pair.ink) ink = i;
                if ((real.palette[i] | 0xFF000000u) == pair.face) face = i;
            }
            std::printf("  %-15s on %-15s %s %6.2f  %6ld px at (%d,%d)\n", kNames[ink], kNames[face],
                        pair.role == testing::MarkRole::Shadow ? "shadow" : "text  ",
                        testing::ContrastRatio(pair.ink, pair.face), static_cast<long>(sample.pixels),
                        sample.x, sample.y);
            testing::Count(all, pair, sample.x, sample.y, sample.pixels);
        }
    }
        std::cout << "==== ALL\n";
        for (const auto& [pair, sample] : all) {
            int ink = -1, face = -1;
            for (int i = 0; i < 16; ++i) {
                if ((PaletteColours(palette)[i] | 0xFF000000u) == pair.ink) ink = i;
                if ((PaletteColours(palette)[i] | 0xFF000000u) == pair.face) face = i;
            }
            std::printf("  %2d %2d %-15s on %-15s %s %6.2f  %6ld px at (%d,%d)\n", ink, face, kNames[ink], kNames[face],
                        pair.role == testing::MarkRole::Shadow ? "shadow" : "text  ",
                        testing::ContrastRatio(pair.ink, pair.face), static_cast<long>(sample.pixels),
                        sample.x, sample.y);
        }
    }
}

} // namespace
} // namespace qb
