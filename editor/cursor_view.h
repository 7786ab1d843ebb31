// How the editor's view follows its cursor. The view is the lines FirstLine ... FirstLine +
// Rows - 1 by the columns FirstColumn ... FirstColumn + Columns - 1.
//
// View invariant: FirstLine <= N - Rows + 1 and FirstColumn >= 1. Every routine here keeps it.
#pragma once

#include "edit_text.h"

namespace qb {

// Moves the view so that the cursor cell lies in it; a move sets the redraw flag.
void EnsureVisible(EditText& t);

// Keep the cursor in range (lines 1 ... N, columns 1 ... 255) and scroll the view by exactly
// as much as the cursor left it, repainting at once. Each ends by emptying the BIOS keyboard
// buffer, so that a held key never runs on after it is released.
void ScrollUp(EditText& t);
void ScrollDown(EditText& t);
void ScrollLeft(EditText& t);
void ScrollRight(EditText& t);

// The highest first line the view invariant allows (1 when the array is shorter than the
// window).
int16_t LastFirstLine(const EditText& t);

} // namespace qb
