// The "Type in a number to dial" window: a number field of 46 columns onto 80 characters, an
// Enter and an Esc button, and the label and prompt around them. Enter (the key or the button)
// dials the field's contents; Esc (the key or the button) ends without dialling.
#pragma once

#include "callout.h"

namespace qb {

void NumberEntry(Callout& co);

} // namespace qb
