// Where the dialer begins: the suite's settings files, the graphics screen, the mouse and the
// font, the command line, and then either the number window (no number, or "?") or the dial
// sequence on the number given.
#pragma once

#include "callout.h"

#include <string>
#include <vector>

namespace qb {

// The command tail of the program's arguments: a leading "--" (which ends the options a
// program might have, so that a number starting with "-" is never taken for one) is dropped,
// the rest is joined with blanks behind one blank. No arguments give "".
std::string CalloutCommandTail(const std::vector<std::string>& args);

// The command-line text of a tail: from its first byte that is not a blank to its end, a-z
// upper-cased. A tail of blanks gives "".
std::string CalloutCommandLine(const std::string& tail);

// The settings files (COLORMOD.DAT's first item as the colour mode, default "1";
// FONTTYPE.DAT's first item as the font number, default 1), the data prefix, the graphics
// screen, the mouse, the font and the command line. A settings file that is present but holds
// no item, or a font that cannot be loaded, ends the program (FatalError).
void StartUp(Callout& co, const std::string& commandTail);

// The whole program: start-up, then the number window or Dial; returns 0 when it is done. A
// port that cannot be opened ends it with the reason (FatalError).
int RunCallout(Callout& co, const std::vector<std::string>& args);

} // namespace qb
