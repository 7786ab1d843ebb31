// Dialling from the note screen: the dialer program run as a child with a command line, the
// calendar waiting until it ends.
#pragma once

#include "datebook.h"

#include <string>

namespace qb {

// Runs the dialer with `commandLine` ("CALLOUT " and the number, or "CALLOUT ?" to have it
// ask for one) and waits until it ends. Nothing comes back; the caller reloads its font and
// redraws what it needs.
//
// Not built yet: it returns at once and dials nothing.
void DialNumber(Datebook& db, const std::string& commandLine);

} // namespace qb
