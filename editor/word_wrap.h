// Word wrap and reflow on the note's line array. With WrapColumn (W) non-zero the editor keeps
// lines within that margin as the user types and deletes. There is no paragraph structure of
// its own: a paragraph ends where the next line is empty, indented, or starts with the
// paragraph sign (character 20), and Enter leaves one marker, the hard line end (character
// 255), at the end of the line it splits, until the next wrap of that line removes it.
//
// None of these routines paints: they change the lines, LastLine (through InsertLineAt and
// DeleteLineAt), the redraw flag and, for WrapLine, the cursor, the view and Status.
#pragma once

#include "edit_text.h"

#include <cstdint>
#include <string>

namespace qb {

// Character that starts a paragraph whatever the line above holds.
inline constexpr char kParagraphSign = '\x14';
// The hard line end while wrap is on.
inline constexpr char kHardLineEnd = '\xFF';

// Blanks that separate two words joined across a line end: 2 after ".", "!" or "?", 0 after
// a blank or for an empty text, 1 after anything else (the hard line end included).
int16_t SentenceGap(const std::string& text);

// Carries the part of line k beyond the margin into the following lines, line after line,
// until one fits. A carry into a line that is empty, indented or starts a paragraph becomes a
// line of its own above it; otherwise it goes in front of that line. A cursor in the carried
// part travels with its character. A carry that would need a line past N, or a new line while
// the array is full, sets Status 2 and leaves the last line reached longer than the margin;
// the keys and ReflowLine take such a carry back when that line would pass 256 characters.
// Returns the index of the last line reached.
int16_t WrapLine(EditText& t, int16_t k);

// WrapLine for a reflow, where there is no key to refuse: a carry that would leave characters
// beyond column 256 (in a full text, where the carried words find no line) is not made, and
// line k keeps its text beyond the margin with Status 2. Returns the last line reached, k when
// the carry was not made.
int16_t ReflowLine(EditText& t, int16_t k);

// The length of the longest front part of `next` that ends at the end of a word and is
// shorter than `room`; 0 when none.
int FitWords(const std::string& next, int room);

// Pulls words up from the following lines into line s and on, after text was removed. Stops at
// a blank line, an indented line, and on line s itself when two or more words of the next line
// would already have fitted at the margin (the line end is then a paragraph end).
void PullUp(EditText& t, int16_t s);

// Reflows every non-empty line from s to LastLine (ReflowLine). It only cuts; it never joins
// short lines.
void WrapAll(EditText& t, int16_t s);

} // namespace qb
