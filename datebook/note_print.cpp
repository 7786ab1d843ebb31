// Printing from the note screen. Not built yet: the choice returns at once.
#include "note_print.h"

namespace qb {

void NotePrintChoice(Datebook& db, const std::string& name, const NoteLines& lines) {
    static_cast<void>(db);
    static_cast<void>(name);
    static_cast<void>(lines);
}

} // namespace qb
