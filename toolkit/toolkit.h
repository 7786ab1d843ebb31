// The screen toolkit's program-wide state: the colour mode, the current font buffer, what the
// program's captions can do, the mouse presence flag and the folder of the suite's own data
// files. One Toolkit belongs to each running program and lives as long as its machine; every
// toolkit routine that needs more than the screen takes it as its first argument.
#pragma once

#include "machine.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qb {

struct Toolkit {
    // dataFolder becomes dataDir (below); the program's entry finds it and passes it in.
    Toolkit(Machine& machine, std::string dataFolder);

    Machine& pc;

    // The colour mode read at start-up: "1" gives shadowed, embossed captions, any other text
    // the plain look.
    std::string colourMode = "1";

    // The current font: 4,098 bytes once LoadFont has run (256 glyphs of 16 bytes and two
    // spare bytes), empty before. Every loaded-font drawing call reads it.
    std::vector<uint8_t> font;

    // Fonts LoadFont has read, with the file each came from as it was then: a font whose file
    // is unchanged is not read again.
    struct LoadedFont {
        int16_t number = 0;
        std::string path;
        FileStamp stamp;
        std::vector<uint8_t> buffer;
    };
    std::vector<LoadedFont> loadedFonts;

    // Whether DrawText's style 4 draws its embossed caption. The dialer's style-4 captions draw
    // nothing: it clears the flag.
    bool style4Captions = true;

    // Set by MouseReset: -1 when a mouse driver answered, 0 otherwise. While 0 the other
    // mouse routines do nothing and report zeros.
    int16_t mousePresent = 0;

    // Where LoadFont looks for a font missing from the current directory: the suite's data
    // folder (the build tree's for a program run from it, else the installed one); empty for
    // none.
    std::string dataDir;

    // The 8x14 set that FontInit found, for the 8x14 text variants.
    const uint8_t* font8x14 = nullptr;

    // Why reloading a font failed since the last load that worked, each told once.
    std::set<std::string> fontFailures;

    // The time of day (HH:MM:SS) that ScrollInput's clock hook saw last, kept from call to
    // call for the whole run.
    std::string inputClockText;
};

} // namespace qb
