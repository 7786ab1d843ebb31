// The suite's icon: one 16x16 picture in the 16 colours of the VGA palette, in the suite's own
// look: a window with a light top and left edge and a dark bottom and right edge on a light
// blue face, the red title strip with its yellow caption under the rings of a calendar page,
// and below it twelve day cells bevelled like the month grid's, two lit in magenta like a note
// indicator and one in red like the selected day. The desktop's icon files are drawn from it
// at build time, and the windows show it.
#pragma once

namespace qb {

inline constexpr int kSuiteIconSize = 16;

// The palette index (0-15) of the icon's pixel at (x, y), 0 <= x, y < kSuiteIconSize; -1 for
// a letter of the table that names no colour (the tests see that none does).
int SuiteIconColour(int x, int y);

} // namespace qb
