// The note screen. Not built yet: until it is, opening a note returns at once and leaves the
// screen as it was.
#include "note_screen.h"

namespace qb {

void OpenNoteScreen(Datebook& db, const std::string& name) {
    static_cast<void>(db);
    static_cast<void>(name);
}

} // namespace qb
