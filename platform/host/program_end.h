// The two ways a program ends early: a fatal error with its message, and a normal exit that
// unwinds to the program's entry. Both are caught only there.
#pragma once

#include <stdexcept>

namespace qb {

// Ends the program with a message (an unexpected file or device error). Caught only at the
// program's entry, after every device has been restored.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends the program normally; unwinds to the program's entry so that a test can run a whole
// program in-process and then look at its screen and files.
struct ProgramExit {
    int status = 0;
};

} // namespace qb
