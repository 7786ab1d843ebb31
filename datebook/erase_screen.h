// The erase screen (E or the "Erase    Notes" button): every note file of the notes folder in
// a list over the main screen, tagged and untagged by key or mouse, paged through when there
// are more than a page holds, and erased after a confirmation (into the desktop's trash, or
// deleted, as the machine settings say). Only the names listed are ever erased, and a
// read-only note is passed over. Tab, or a click in the area right of the header strip, ends
// the program.
#pragma once

#include "datebook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// The list's fixed layout in text cells: left column, top row, the row limit and its width.
inline constexpr int16_t kEraseLeft = 16;
inline constexpr int16_t kEraseTop = 7;
inline constexpr int16_t kEraseLimit = 20;
inline constexpr int16_t kEraseWidth = 14;
// The lines one page shows at most.
inline constexpr int16_t kErasePageLines = kEraseLimit - kEraseTop;

// Where the screen's parts lie for n notes: the number of lines shown and Yb, the pixel row
// under the list (16 times the text row under it, which is n + kEraseTop but at most
// kEraseLimit), on which the button bar stands.
struct EraseGeometry {
    int16_t visible = 0;
    int16_t barY = 0;
};
EraseGeometry EraseGeometryFor(int16_t n);

// The page: the index of the first entry shown (1-based) and the selected line within the
// page (1-based), so that the selected entry is top + selected - 1.
struct ErasePage {
    int16_t top = 1;
    int16_t selected = 1;
    bool operator==(const ErasePage&) const = default;
};

// The moves of the page for n notes. Down and Up move the selection a line, scrolling the page
// at its ends but never past entry n or above entry 1; PgDn and PgUp move the page by a page
// (the screen offers them only from kErasePageLines notes on), PgDn stopping with the last page
// full.
void EraseDown(ErasePage& page, int16_t n);
void EraseUp(ErasePage& page, int16_t n);
void ErasePageDown(ErasePage& page, int16_t n);
void ErasePageUp(ErasePage& page, int16_t n);

// How a listed name reads in the list: its first three characters, "-", the day in two
// digits, "-", the two year characters and a blank (JAN593.NOT reads "JAN-05-93 ",
// MMM25YY.NOT "MMM-25-YY "). `name` is the name padded with blanks to 12 characters.
std::string EraseListText(const std::string& name);

// The screen's lists: the names (entry 0 the search pattern, entries 1 ... n 12 characters
// each, padded with blanks, in the order the folder lists them) and their tags (" " or "*").
struct EraseList {
    int16_t n = 0;
    std::vector<std::string> names;
    std::vector<std::string> tags;
    ErasePage page;
};

// Counts and lists the note files and draws the list window, the button bar and the first
// page; false (nothing drawn) when there are none.
bool OpenEraseList(Datebook& db, EraseList& list);

// The whole screen: returns when left with Esc or after the confirmation, either answer; ends
// the program (ExitProgram, mode 2) on Tab.
void EraseScreen(Datebook& db);

} // namespace qb
