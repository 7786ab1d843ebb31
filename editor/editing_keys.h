// What one key does to the note's text, the cursor and the view: typing, the control keys and
// the extended keys of the editor, followed after every key by the removal of trailing blanks
// from a line the cursor left, and after every one-byte key by the check for low string space.
#pragma once

#include "bios/bios_keys.h"
#include "edit_text.h"

#include <cstdint>
#include <string>

namespace qb {

// The characters that end a word for Ctrl+Left and Ctrl+Right; a position beyond the end of a
// line counts as one too.
inline constexpr char kWordDelimiters[] = " ^*()[]-=+,.<>/\\";

enum class KeyOutcome {
    Done,
    Escape, // Esc in a modal run: the run ends
};

// Processes one key text ("" does nothing). Keys that are no editor command set KeyNotUsed.
// In a modal run Esc ends the run; otherwise it is no editor command either.
KeyOutcome ProcessKey(EditText& t, const std::string& key, bool modal);

} // namespace qb
