// The note editor's window on the graphics screen, in 8x16 text cells drawn with CellText: the
// frame with the column ruler on top, the vertical scroll bar on the right, the bottom border
// with the cursor's line and column numbers and the horizontal scroll bar, the text rows, the
// cursor bar, the flash bars of line insertion and deletion, and the status update that
// redraws only what changed.
//
// Layout, with B = TopRow + Rows (bottom border row) and R = LeftColumn + Columns (right
// border column): text rows TopRow ... B - 1 and text columns LeftColumn ... R - 1; the ruler
// on row TopRow - 1; the borders in column LeftColumn - 1 and R and on row B.
//
// The text rows go through the line display buffer (EditorState::shown): a repaint writes the
// cells whose character differs from what the buffer says the cell shows, so the pixels are
// those of a full repaint at a fraction of the cost. Anything that draws over the text area
// other than this class must call ForgetCells.
#pragma once

#include "colours.h"
#include "editor_record.h"
#include "editor_state.h"
#include "marking.h"
#include "toolkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// Character codes and colours of the window.
namespace editor_look {
// Frame, borders and scroll tracks.
inline constexpr int16_t kBorderFg = colours::kCyan;
inline constexpr int16_t kBorderBg = colours::kBlack;
inline constexpr int16_t kTextFg = colours::kLightGrey;
inline constexpr int16_t kTextBg = colours::kBlack;
inline constexpr int16_t kRulerFg = colours::kBlack;
inline constexpr int16_t kRulerBg = colours::kBlue;
// Arrows and thumbs.
inline constexpr int16_t kArrowFg = colours::kBlue;
inline constexpr int16_t kArrowBg = colours::kCyan;
// Line and column numbers.
inline constexpr int16_t kNumberFg = colours::kBlack;
inline constexpr int16_t kNumberBg = colours::kBrightBlue;
inline constexpr uint8_t kInsertBarColour = colours::kBrightRed;
inline constexpr uint8_t kOverwriteBarColour = colours::kWhite;
// What the cursor bar leaves where no text cell is known.
inline constexpr uint8_t kNoBarColour = colours::kBlack;
// The blanks of a flash bar (FlashCursorRow).
inline constexpr int16_t kFlashFg = colours::kBlack;

inline constexpr char kTopLeft = '\xDA';
inline constexpr char kTopRight = '\xBF';
inline constexpr char kBottomLeft = '\xC0';
inline constexpr char kBottomRight = '\xD9';
inline constexpr char kSide = '\xB3';
inline constexpr char kTrack = '\xB0';
inline constexpr char kThumb = '\x08';
inline constexpr char kArrowUp = '\x18';
inline constexpr char kArrowDown = '\x19';
inline constexpr char kArrowRight = '\x1A';
inline constexpr char kArrowLeft = '\x1B';
inline constexpr char kRulerTick = '\xC2';
inline constexpr char kRulerFive = '\xC5';
inline constexpr char kLeftMarginMark = '\x10';
inline constexpr char kRightMarginMark = '\x11';
inline constexpr size_t kRulerLength = 260;
// The outline around a marking: dashed, 8 pixels on and 8 off.
inline constexpr uint8_t kOutlineColour = colours::kBrightCyan;
inline constexpr uint16_t kOutlinePattern = 0xFF00;
} // namespace editor_look

// The base ruler: position 10k + 1 holds the digit k mod 10, position 10k + 6 character 197,
// every other position character 194. Position p stands above text column p - 1.
std::string BaseRuler();

// The ruler shown: the base ruler with, while wrap is on, character 16 at position 2 (column
// 1) and character 17 at position WrapColumn + 1.
std::string ShownRuler(const std::string& base, int16_t wrapColumn);

class EditorDisplay {
public:
    EditorDisplay(Toolkit& tk, const std::vector<std::string>& lines, EditorRecord& record,
                  EditorState& state);

    // The shown ruler rebuilt from the base ruler (built first when released).
    void BuildRuler();
    // The whole window (frame, ruler, text, scroll bars) when Framed, else the text at the
    // next status update; then the cursor is clamped into the view.
    void DrawEditorFrame();
    void RepaintWindow();
    void RepaintCursorLine();
    // Step 3 of the editor's cycle: the text when the redraw flag asks for it, then (Framed
    // only) the line and column numbers with their thumbs and the ruler, each when it changed.
    void UpdateStatus();

    // The cursor bar: 8 pixels on the bottom pixel row of the cursor's cell, colour 12 in
    // insert mode and 15 in overwrite mode. Erasing gives the cell where it was drawn its
    // pixels back: the text cell drawn again, or colour 0 where the cell is not known.
    void DrawCursorBar();
    void EraseCursorBar();
    bool CursorBarDrawn() const { return state_.barDrawn; }

    void FlashCursorRow(int16_t background);
    void WriteAtCursor(const std::string& text);

    // The ruler drawn again, rebuilt for the margin now.
    void RedrawRuler();

    // The marking outline around the cells, from the top left corner of the first to the left
    // edge of the cell after the last, once the previous outline was wiped. What it covers
    // is forgotten by the line display buffer, so that a repaint draws those cells again.
    void DrawOutline(const OutlineCells& cells);
    // The outline drawn last, taken off the screen: the text cells it covered are drawn again
    // from the text, and the right border's cells (its right edge can lie on the vertical
    // bar, which no text repaint draws) are drawn again as they were.
    void WipeOutline();

    // Marks every text cell as unknown, so that the next repaint draws all of them.
    void ForgetCells();
    // Gives back the ruler texts and the line display buffer.
    void Release();

private:
    int16_t Right() const { return static_cast<int16_t>(record_.LeftColumn + record_.Columns); }
    int16_t Bottom() const { return static_cast<int16_t>(record_.TopRow + record_.Rows); }
    // The line display buffer sized for the current window.
    void PrepareCells();
    void ForgetRow(int row);
    // Text row `row` (0-based) of the window, as it should show now.
    std::string RowText(int row) const;
    void PaintRow(int row);
    void DrawRuler();
    // The cell of the vertical bar on screen row `row`: arrow, thumb or track.
    void DrawRightBorderCell(int16_t row);
    // Calls visit(row, column) for each text cell that the outline (x1, y1)-(x2, y2) covers.
    template <typename Visit> void ForOutlineCells(int x1, int y1, int x2, int y2, Visit visit);
    void Cell(const std::string& text, int16_t row, int16_t column, int16_t fg, int16_t bg);

    Toolkit& tk_;
    const std::vector<std::string>& lines_;
    EditorRecord& record_;
    EditorState& state_;
};

} // namespace qb
