// The note editor's exchange with the desktop clipboard, which speaks UTF-8 while the note is
// code page 437: a copied block as clipboard text, and clipboard text as the keys that type it.
#pragma once

#include "editor_state.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The copy buffer as clipboard text: its rows in UTF-8, joined by line ends ("\n", none after
// the last), each row without the hard line end (`hardLineEnd`, empty while wrap is off) and
// without its trailing blanks. A block of width 0 gives "".
std::string BlockClipboardText(const CopyBuffer& buffer, const std::string& hardLineEnd);

// The keys that type a clipboard text: each character with a code page 437 form as a key of
// its code (a code below 32, a graphic symbol, behind Ctrl+P so that it types as a
// character; a no-break space as a blank, since code 255 is the hard line end), a line end
// (CR LF, LF or CR) as Enter, a tab as Tab. Other control characters and everything the code
// page lacks are dropped. At most `maxKeys` keys; a Ctrl+P is never split from its character.
std::vector<std::string> ClipboardKeys(std::string_view utf8, size_t maxKeys);

} // namespace qb
