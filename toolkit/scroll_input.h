// ScrollInput: a one-line field edited in place on the graphics screen, one text row high and
// a given number of 8-pixel columns wide, showing a window onto a fixed-length buffer that
// scrolls sideways when the text is longer than the field. It takes keys and left mouse clicks,
// can restrict the characters it accepts, keeps a clock up to date while it waits, and returns
// when the user accepts (Enter, Tab, Up, Down, PgUp, PgDn), cancels (Esc) or clicks outside the
// field (key 1000). It polls without waiting and returns with the mouse pointer hidden and the
// field drawn in its exit colours.
//
// The cursor is a mark on the bottom scan line of its cell, in white while typing overwrites
// and in bright red while it inserts; it stays painted while the field waits and is taken away
// before the field changes.
#pragma once

#include "toolkit.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qb {

// The characters a field accepts.
namespace char_set {
inline constexpr int16_t kAny = 0;       // any value but 1-4: any character, case kept
inline constexpr int16_t kDigits = 1;    // "1234567890- "
inline constexpr int16_t kNumbers = 2;   // "1234567890.^ed+-/ ", letters without regard to case
inline constexpr int16_t kNone = 3;      // no character at all
inline constexpr int16_t kUpperCase = 4; // any character, a-z turned into A-Z
} // namespace char_set

// The key ScrollInput hands back after a click outside the field.
inline constexpr int16_t kClickOutside = 1000;

// The field's parameters, all read and written by ScrollInput.
struct ScrollField {
    // In: the initial text. Out: on acceptance the whole buffer (maxLength characters, blanks
    // included); unchanged on Esc.
    std::string text;
    // In: the buffer position (from 1) shown in the field's first column. Out on acceptance:
    // the cursor's column within the field, 1 = the first.
    int16_t scroll = 1;
    int16_t width = 1;     // columns, at least 1
    int16_t maxLength = 1; // the buffer's length, at least width
    int16_t charSet = char_set::kAny;
    // Out: the key that ended the input: its character code, minus its scan code for an
    // extended key, or kClickOutside.
    int16_t key = 0;
    int16_t row = 1; // text row (1-30)
    // In: the field's left column (1-80); the cursor starts there. Out: the cursor's column.
    int16_t cursorColumn = 1;
    // Colours while editing; on exit they become the exit colours.
    int16_t colour = 15;
    int16_t background = 0;
    int16_t exitColour = 0;
    int16_t exitBackground = 7;
};

// The program's clock routine: fills the text with the time of day and draws it.
using ClockRoutine = std::function<void(std::string& clockText)>;

// A key text as ScrollInput reads keys: 0 for none, the character code, or minus the scan code
// of an extended key.
int16_t KeyNumber(const std::string& keyText);

// Edits the field until it ends (see above). On every pass, when the time of day differs from
// the one seen last, the clock routine (if any) is called.
void ScrollInput(Toolkit& tk, ScrollField& field, const ClockRoutine& clock = {});

} // namespace qb
