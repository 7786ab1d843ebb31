// The one way every program of the suite ends: a program's `main` hands its whole run to
// RunProgramEntry, which turns whatever ends the run into an exit status and, for an error, one
// line on stderr ("callout: Cannot open FONT1.FNT: font file not found").
//
// Every exception is caught here, none escapes to std::terminate: an exception that is never
// caught need not unwind the stack, and then the owners of the window, a serial line's
// terminal settings and a print job never put them back. Caught here, the stack has unwound
// through every owner before the message is written, and the restorers that no unwound owner
// ran run then: the message comes after the host is back as it was.
#pragma once

#include <functional>
#include <iostream>
#include <string_view>

namespace qb {

// What a program says when it ends for want of memory.
inline constexpr const char* kOutOfMemoryText = "There is not enough memory to go on";
// What it says when it ends by an exception that carries no words.
inline constexpr const char* kUnexpectedErrorText = "ended by an unexpected error";

// Runs `run` and returns its status, or the status of how it ended:
// - ProgramExit: its status, without a word;
// - FatalError or any other std::exception: 1, with "PROGRAM: " and the error's words;
// - std::bad_alloc: 1, with "PROGRAM: " and kOutOfMemoryText;
// - anything else thrown: 1, with "PROGRAM: ended by an unexpected error".
// The messages go to `messages`, each on a line of its own. At the end, when a signal asked the
// program to stop, the process ends by that signal instead of returning (see HostRestore).
// First of all, a write that the host would answer with SIGPIPE or SIGXFSZ fails instead
// (IgnoreWriteSignals).
int RunProgramEntry(std::string_view program, const std::function<int()>& run,
                    std::ostream& messages = std::cerr);

} // namespace qb
