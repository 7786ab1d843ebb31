// The mouse in the note editor, read once per cycle right after the key: the left button places
// the cursor, marks blocks by dragging, works the two scroll bars and drags the margin mark of
// the ruler; a click on a button of the note screen's command bar becomes that button's key.
// The wheel scrolls the text three lines a notch, as the vertical bar's arrows do; a key read in
// the same cycle is kept.
//
// Most actions leave the mouse code in the key string, so that the cycle goes on without a key
// being processed; a click on the vertical track leaves PgUp or PgDn, which page as the keys do.
// A held button repeats its action: an arrow at once, after 0.3 s and then every 0.05 s; a track,
// and a drag beyond the text area, every 0.05 s.
#pragma once

#include "edit_text.h"

#include <array>
#include <cstdint>
#include <string>

namespace qb {

// The buttons of the note screen's command bar, in pixels, every bound exclusive: they lie just
// inside the buttons the note screen draws. `functionKey` 0 is Esc.
struct CommandBarArea {
    int16_t xAbove, xBelow;
    int16_t yAbove, yBelow;
    int functionKey;
};
inline constexpr std::array<CommandBarArea, 8> kCommandBarAreas = {{
    {.xAbove = 8, .xBelow = 45, .yAbove = 7, .yBelow = 27, .functionKey = 0},
    {.xAbove = 46, .xBelow = 112, .yAbove = 6, .yBelow = 27, .functionKey = 1},
    {.xAbove = 113, .xBelow = 188, .yAbove = 6, .yBelow = 27, .functionKey = 2},
    {.xAbove = 189, .xBelow = 271, .yAbove = 6, .yBelow = 27, .functionKey = 3},
    {.xAbove = 272, .xBelow = 339, .yAbove = 6, .yBelow = 27, .functionKey = 4},
    {.xAbove = 340, .xBelow = 414, .yAbove = 6, .yBelow = 27, .functionKey = 5},
    {.xAbove = 415, .xBelow = 489, .yAbove = 6, .yBelow = 27, .functionKey = 6},
    {.xAbove = 490, .xBelow = 555, .yAbove = 6, .yBelow = 27, .functionKey = 7},
}};

// Repeat delays of a held button, in seconds.
inline constexpr float kFirstArrowRepeatSeconds = 0.3f;
inline constexpr float kRepeatSeconds = 0.05f;
// Lines the text scrolls for one notch of the wheel.
inline constexpr int kLinesPerWheelNotch = 3;

enum class MouseOutcome {
    Done,
    CommandBarKey, // the key is a command-bar button's: the editor returns it at once
};

// Reads the mouse and acts (see above); the key read this cycle may be replaced.
MouseOutcome ReadMouse(EditText& t, std::string& key);

} // namespace qb
