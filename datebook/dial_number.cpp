// Dialling from the note screen. Not built yet: nothing is run.
#include "dial_number.h"

namespace qb {

void DialNumber(Datebook& db, const std::string& commandLine) {
    static_cast<void>(db);
    static_cast<void>(commandLine);
}

} // namespace qb
