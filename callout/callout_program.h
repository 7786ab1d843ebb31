// Where the dialer begins: its options (help, version, an unknown option refused), the suite's
// settings files, the graphics screen, the mouse and the font, the command line, and then
// either the number window (no number, or "?") or the dial sequence on the number given.
#pragma once

#include "callout.h"

#include <ostream>
#include <string>
#include <vector>

namespace qb {

// What the dialer's command line asks for: a dial (or the number window), its usage, its
// version, or nothing it can do.
enum class CalloutAction { Dial, Help, Version, Error };

struct CalloutOptions {
    CalloutAction action = CalloutAction::Dial;
    std::string error; // what is wrong, for Error
};

// The options are -h or --help and -V or --version, and only as the first word; "--" first
// ends them, so that a number that starts with "-" is dialled (callout -- -5). Any other first
// word that starts with "-", but "-" alone, is an unknown option and refused, never dialled.
// Otherwise every word is the number's (CalloutCommandTail).
CalloutOptions ParseCalloutOptions(const std::vector<std::string>& args);

// Carries out every action but Dial: writes the usage or the version on `out`, or the error
// (after "callout: ") on `err`. Returns the exit status: 0 done, 2 for an error and for output
// that cannot be written (a full disk, a closed pipe).
int RunCalloutCommand(const CalloutOptions& options, std::ostream& out, std::ostream& err);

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
