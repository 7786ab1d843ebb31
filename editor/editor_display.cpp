// Drawing the editor's window: frame, ruler, text rows through the line display buffer, status
// fields with their scroll thumbs, the cursor bar and the flash bars.
#include "editor_display.h"

#include "cell_text.h"
#include "support.h"

#include <algorithm>

namespace qb {

using namespace editor_look;

namespace {

// `value` right-aligned in `width` cells (its last digits when it is wider).
std::string RightAligned(int value, size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() >= width)
        return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), ' ') + digits;
}

} // namespace

// Index n of the ruler stands for text column n, so index 0 belongs to no column. Each tens
// position holds the last digit of its tens count: index 30 gets '3' and index 120 gets '2'.
std::string BaseRuler() {
    std::string ruler(kRulerLength, kRulerTick);
    for (size_t k = 0; 10 * k < kRulerLength; ++k) {
        ruler[10 * k] = static_cast<char>('0' + k % 10);
        if (10 * k + 5 < kRulerLength)
            ruler[10 * k + 5] = kRulerFive;
    }
    return ruler;
}

// A zero wrapColumn leaves the ruler unmarked. A negative one sets just the left mark, and so does
// one beyond the ruler's end. A wrapColumn of 1 puts the right mark over the left one.
std::string ShownRuler(const std::string& base, int16_t wrapColumn) {
    std::string ruler = base;
    if (wrapColumn != 0 && ruler.size() > 1) {
        ruler[1] = kLeftMarginMark;
        if (wrapColumn > 0 && static_cast<size_t>(wrapColumn) < ruler.size())
            ruler[static_cast<size_t>(wrapColumn)] = kRightMarginMark;
    }
    return ruler;
}

EditorDisplay::EditorDisplay(Toolkit& tk, const std::vector<std::string>& lines,
                             EditorRecord& record, EditorState& state)
    : tk_(tk), lines_(lines), record_(record), state_(state) {}

// The base string is built once and kept, while the marked copy is made anew on each call, so this
// must run again after WrapColumn changes.
void EditorDisplay::BuildRuler() {
    if (state_.baseRuler.size() != kRulerLength)
        state_.baseRuler = BaseRuler();
    state_.shownRuler = ShownRuler(state_.baseRuler, record_.WrapColumn);
}

void EditorDisplay::Cell(const std::string& text, int16_t row, int16_t column, int16_t fg,
                         int16_t bg) {
    CellText(tk_.pc.vga(), text, row, column, fg, bg);
}

// Run before each use of the codes, so that indexes computed from the current Rows and Columns fit
// the buffer. A moved or resized window turns every cell to -1, which equals no character code, so
// the next paint writes them all.
void EditorDisplay::PrepareCells() {
    WindowCells& cells = state_.shown;
    const int rows = std::max<int>(record_.Rows, 0);
    const int columns = std::max<int>(record_.Columns, 0);
    const auto size = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (cells.top != record_.TopRow || cells.left != record_.LeftColumn ||
        cells.rows != record_.Rows || cells.columns != record_.Columns ||
        cells.codes.size() != size) {
        cells.top = record_.TopRow;
        cells.left = record_.LeftColumn;
        cells.rows = record_.Rows;
        cells.columns = record_.Columns;
        cells.codes.assign(size, -1);
    }
}

void EditorDisplay::ForgetCells() {
    PrepareCells();
    std::fill(state_.shown.codes.begin(), state_.shown.codes.end(), int16_t{-1});
}

// The cells stay as they are on screen; only the record of them is dropped, so the next PaintRow
// of this row writes its full width. Rows outside the window are ignored.
void EditorDisplay::ForgetRow(int row) {
    PrepareCells();
    if (row < 0 || row >= record_.Rows)
        return;
    const auto begin = state_.shown.codes.begin() + static_cast<ptrdiff_t>(row) * record_.Columns;
    std::fill(begin, begin + record_.Columns, int16_t{-1});
}

std::string EditorDisplay::RowText(int row) const {
    const auto columns = static_cast<size_t>(std::max<int16_t>(record_.Columns, 0));
    std::string text;
    const int line = record_.FirstLine + row;
    const auto first = static_cast<size_t>(std::max<int16_t>(record_.FirstColumn, 1) - 1);
    if (line >= 1 && line <= state_.lastIndex && static_cast<size_t>(line) < lines_.size()) {
        const std::string& source = lines_[static_cast<size_t>(line)];
        if (first < source.size())
            text = source.substr(first, columns);
    }
    text.resize(columns, ' ');
    return text;
}

// Writes just the runs of cells that differ from the recorded codes: with "cat" on screen and
// "cut" wanted, one cell is drawn. The pointer is not hidden here, so callers wrap their painting
// in MouseHide and MouseShow.
void EditorDisplay::PaintRow(int row) {
    PrepareCells();
    if (row < 0 || row >= record_.Rows)
        return;
    const std::string text = RowText(row);
    int16_t* shown = state_.shown.codes.data() + static_cast<ptrdiff_t>(row) * record_.Columns;
    const int columns = record_.Columns;
    int j = 0;
    while (j < columns) {
        // The cast keeps character 255 at 255; as a signed char it would be -1 and pass for a cell
        // whose content is unknown.
        if (shown[j] == static_cast<uint8_t>(text[static_cast<size_t>(j)])) {
            ++j;
            continue;
        }
        const int start = j;
        while (j < columns && shown[j] != static_cast<uint8_t>(text[static_cast<size_t>(j)])) {
            shown[j] = static_cast<uint8_t>(text[static_cast<size_t>(j)]);
            ++j;
        }
        Cell(text.substr(static_cast<size_t>(start), static_cast<size_t>(j - start)),
             static_cast<int16_t>(record_.TopRow + row),
             static_cast<int16_t>(record_.LeftColumn + start), kTextFg, kTextBg);
    }
}

void EditorDisplay::RepaintWindow() {
    MouseHide(tk_);
    for (int row = 0; row < record_.Rows; ++row)
        PaintRow(row);
    MouseShow(tk_);
}

// The cursor's line may lie outside the window; PaintRow then draws nothing.
void EditorDisplay::RepaintCursorLine() {
    MouseHide(tk_);
    PaintRow(record_.CursorLine - record_.FirstLine);
    MouseShow(tk_);
}

void EditorDisplay::DrawRuler() {
    if (state_.shownRuler.size() != kRulerLength)
        BuildRuler();
    const auto columns = static_cast<size_t>(std::max<int16_t>(record_.Columns, 0));
    // No 1 is subtracted, unlike in RowText, because the ruler's index equals the column number:
    // FirstColumn 1 starts at index 1.
    const auto first = static_cast<size_t>(std::max<int16_t>(record_.FirstColumn, 0));
    std::string shown =
        first < state_.shownRuler.size() ? state_.shownRuler.substr(first, columns) : std::string();
    shown.resize(columns, ' ');
    Cell(shown, static_cast<int16_t>(record_.TopRow - 1), record_.LeftColumn, kRulerFg, kRulerBg);
    // UpdateStatus compares this with FirstColumn, so the ruler is drawn again only after a
    // sideways scroll.
    state_.shownRulerOffset = record_.FirstColumn;
}

// All codes are forgotten first, so the PaintRow calls below write every text cell. Without a
// frame nothing is drawn here; the redraw flag leaves the text to the next UpdateStatus.
void EditorDisplay::DrawEditorFrame() {
    ForgetCells();
    // The whole window is drawn again: no outline is left on it.
    state_.marking.outlineDrawn = false;
    EditorRecord& r = record_;
    if (r.Framed != 0) {
        MouseHide(tk_);
        const auto left = static_cast<int16_t>(r.LeftColumn - 1);
        const int16_t right = Right();
        const int16_t bottom = Bottom();
        Cell(std::string(1, kTopLeft), static_cast<int16_t>(r.TopRow - 1), left, kBorderFg,
             kBorderBg);
        DrawRuler();
        Cell(std::string(1, kTopRight), static_cast<int16_t>(r.TopRow - 1), right, kBorderFg,
             kBorderBg);
        for (int row = 0; row < r.Rows; ++row) {
            const auto screenRow = static_cast<int16_t>(r.TopRow + row);
            Cell(std::string(1, kSide), screenRow, left, kBorderFg, kBorderBg);
            PaintRow(row);
            Cell(std::string(1, kTrack), screenRow, right, kBorderFg, kBorderBg);
        }
        Cell(std::string(1, kArrowUp), r.TopRow, right, kArrowFg, kArrowBg);
        Cell(std::string(1, kArrowDown), static_cast<int16_t>(r.TopRow + r.Rows - 1), right,
             kArrowFg, kArrowBg);
        Cell(std::string(1, kBottomLeft), bottom, left, kBorderFg, kBorderBg);
        Cell(":", bottom, static_cast<int16_t>(r.LeftColumn + 4), kNumberFg, kNumberBg);
        Cell(std::string(1, kArrowLeft), bottom, static_cast<int16_t>(r.LeftColumn + 8), kArrowFg,
             kArrowBg);
        // The track follows four line digits, the colon, three column digits and the left arrow,
        // hence offset 9. With 78 columns it is 68 cells long; the lower bound of 0 keeps a narrow
        // window from turning a negative count into a huge size.
        Cell(std::string(static_cast<size_t>(std::max(r.Columns - 10, 0)), kTrack), bottom,
             static_cast<int16_t>(r.LeftColumn + 9), kBorderFg, kBorderBg);
        Cell(std::string(1, kArrowRight), bottom, static_cast<int16_t>(right - 1), kArrowFg,
             kArrowBg);
        Cell(std::string(1, kBottomRight), bottom, right, kBorderFg, kBorderBg);
        MouseShow(tk_);
        // The fields and thumbs are not drawn yet. These values make the next UpdateStatus find
        // both numbers outdated and draw them together with the thumbs.
        state_.shownLineNumber = EditorState::kNotShown;
        state_.shownColumnNumber = EditorState::kNotShown;
        state_.verticalThumb = 0;
        state_.horizontalThumb = 0;
    } else {
        state_.redraw = true;
    }
    r.CursorLine = std::min<int16_t>(r.CursorLine, static_cast<int16_t>(r.FirstLine + r.Rows - 1));
    r.CursorColumn =
        std::min<int16_t>(r.CursorColumn, static_cast<int16_t>(r.FirstColumn + r.Columns - 1));
}

// Brings the screen in line with the record: outline first, then text, then the fields whose
// values changed. While marking is active the outline and Highlight are left alone; afterwards a
// nonzero Highlight forces one full repaint and is cleared.
void EditorDisplay::UpdateStatus() {
    EditorRecord& r = record_;
    const bool marking = state_.marking.active;
    if (!marking)
        WipeOutline();
    if (state_.redraw || (r.Highlight != 0 && !marking)) {
        RepaintWindow();
        state_.redraw = false;
        if (!marking)
            r.Highlight = 0;
    }
    if (r.Framed == 0)
        return;
    const int16_t right = Right();
    const int16_t bottom = Bottom();
    if (r.CursorLine != state_.shownLineNumber) {
        MouseHide(tk_);
        Cell(RightAligned(r.CursorLine, 4), bottom, r.LeftColumn, kNumberFg, kNumberBg);
        int32_t p = 0;
        if (r.LastLine >= r.Rows && r.LastLine > 0)
            p = std::min<int32_t>((int32_t{r.CursorLine} * (r.Rows - 3)) / r.LastLine, r.Rows - 3);
        p = std::max<int32_t>(p, 0);
        // The old thumb is covered before the new one is drawn; in the other order a thumb that
        // stays in place would vanish.
        Cell(std::string(1, kTrack), static_cast<int16_t>(r.TopRow + state_.verticalThumb + 1),
             right, kBorderFg, kBorderBg);
        Cell(std::string(1, kThumb), static_cast<int16_t>(r.TopRow + p + 1), right, kArrowFg,
             kArrowBg);
        state_.verticalThumb = static_cast<int16_t>(p);
        state_.shownLineNumber = r.CursorLine;
        MouseShow(tk_);
    }
    if (r.CursorColumn != state_.shownColumnNumber) {
        MouseHide(tk_);
        Cell(RightAligned(r.CursorColumn, 3), bottom, static_cast<int16_t>(r.LeftColumn + 5),
             kNumberFg, kNumberBg);
        const int32_t span = r.WrapColumn != 0 ? r.WrapColumn + 1 : 256;
        // With 78 columns and no wrap column, cursor column 128 gives 68 * 128 / 256 = 34. The
        // limit Columns - 11 is the last of the track's Columns - 10 cells.
        int32_t q =
            std::min<int32_t>((int32_t{r.Columns - 10} * r.CursorColumn) / span, r.Columns - 11);
        q = std::max<int32_t>(q, 0);
        Cell(std::string(1, kTrack), bottom,
             static_cast<int16_t>(r.LeftColumn + state_.horizontalThumb + 9), kBorderFg, kBorderBg);
        Cell(std::string(1, kThumb), bottom, static_cast<int16_t>(r.LeftColumn + q + 9), kArrowFg,
             kArrowBg);
        state_.horizontalThumb = static_cast<int16_t>(q);
        state_.shownColumnNumber = r.CursorColumn;
        MouseShow(tk_);
    }
    if (r.FirstColumn != state_.shownRulerOffset) {
        MouseHide(tk_);
        DrawRuler();
        MouseShow(tk_);
    }
}

void EditorDisplay::DrawCursorBar() {
    const EditorRecord& r = record_;
    const int x = 8 * (r.LeftColumn + r.CursorColumn - r.FirstColumn) - 8;
    const int y = 16 * (r.TopRow + r.CursorLine - r.FirstLine) - 1;
    // The old bar must go before barX and barY are overwritten, since they are the only record of
    // where it is.
    if (state_.barDrawn)
        EraseCursorBar();
    const uint8_t colour = state_.typingMode == 1 ? kOverwriteBarColour : kInsertBarColour;
    tk_.pc.vga().Line(x, y, x + 7, y, colour);
    state_.barDrawn = true;
    state_.barX = static_cast<int16_t>(x);
    state_.barY = static_cast<int16_t>(y);
}

void EditorDisplay::EraseCursorBar() {
    if (!state_.barDrawn)
        return;
    state_.barDrawn = false;
    // The system set draws descenders and box characters down to the cell's bottom row, so a
    // text cell whose character is known is drawn again instead of blacking that row out.
    PrepareCells();
    // Reverses the arithmetic of DrawCursorBar: with TopRow 2 and LeftColumn 2, y = 31 gives row 0
    // and x = 40 gives column 4, both counted from 0 within the window.
    const int row = (state_.barY + 1) / 16 - record_.TopRow;
    const int column = state_.barX / 8 + 1 - record_.LeftColumn;
    const bool textCell = state_.barX % 8 == 0 && row >= 0 && row < record_.Rows && column >= 0 &&
                          column < record_.Columns;
    const size_t at = textCell ? static_cast<size_t>(row * record_.Columns + column) : 0;
    if (textCell && state_.shown.codes[at] >= 0) {
        Cell(std::string(1, static_cast<char>(state_.shown.codes[at])),
             static_cast<int16_t>(record_.TopRow + row),
             static_cast<int16_t>(record_.LeftColumn + column), kTextFg, kTextBg);
        return;
    }
    tk_.pc.vga().Line(state_.barX, state_.barY, state_.barX + 7, state_.barY, kNoBarColour);
    if (textCell)
        state_.shown.codes[at] = -1; // redrawn by the next repaint
}

// Blanks screen columns 2 to 79 and does not restore them. Forgetting the row is what lets a later
// repaint bring the text back; otherwise PaintRow would take the blanked cells for unchanged.
void EditorDisplay::FlashCursorRow(int16_t background) {
    const auto row = static_cast<int16_t>(record_.TopRow + record_.CursorLine - record_.FirstLine);
    MouseHide(tk_);
    Cell(std::string(78, ' '), row, 2, kFlashFg, background);
    MouseShow(tk_);
    ForgetRow(row - record_.TopRow);
}

// Draws the given text without reading the note's lines. The codes are recorded, so a later
// PaintRow rewrites only cells where the note differs.
void EditorDisplay::WriteAtCursor(const std::string& text) {
    const EditorRecord& r = record_;
    PrepareCells();
    const int row = r.CursorLine - r.FirstLine;
    // The screen column is held to 80 at most, then turned into an offset within the window.
    const int column = std::min(r.LeftColumn + r.CursorColumn - r.FirstColumn, 80) - r.LeftColumn;
    if (row < 0 || row >= r.Rows || column < 0 || column >= r.Columns || text.empty())
        return;
    // The text is cut at the window's right edge, which also keeps the code updates below inside
    // this row.
    const std::string shown = text.substr(0, static_cast<size_t>(r.Columns - column));
    MouseHide(tk_);
    Cell(shown, static_cast<int16_t>(r.TopRow + row), static_cast<int16_t>(r.LeftColumn + column),
         kTextFg, kTextBg);
    MouseShow(tk_);
    int16_t* codes = state_.shown.codes.data() + static_cast<ptrdiff_t>(row) * r.Columns + column;
    for (size_t i = 0; i < shown.size(); ++i)
        codes[i] = static_cast<uint8_t>(shown[i]);
}

// For use after WrapColumn has changed: DrawRuler alone rebuilds the marks only when the stored
// ruler has the wrong length.
void EditorDisplay::RedrawRuler() {
    BuildRuler();
    MouseHide(tk_);
    DrawRuler();
    MouseShow(tk_);
}

// Takes a screen row and puts back what the frame shows there, with the thumb at its last drawn
// place. The arrows are tested before the thumb, so they win if both fall on one row.
void EditorDisplay::DrawRightBorderCell(int16_t row) {
    const EditorRecord& r = record_;
    const int16_t right = Right();
    if (r.Framed == 0) {
        Cell(" ", row, right, kBorderBg, kBorderBg);
    } else if (row == r.TopRow) {
        Cell(std::string(1, kArrowUp), row, right, kArrowFg, kArrowBg);
    } else if (row == r.TopRow + r.Rows - 1) {
        Cell(std::string(1, kArrowDown), row, right, kArrowFg, kArrowBg);
    } else if (row == r.TopRow + state_.verticalThumb + 1) {
        Cell(std::string(1, kThumb), row, right, kArrowFg, kArrowBg);
    } else {
        Cell(std::string(1, kTrack), row, right, kBorderFg, kBorderBg);
    }
}

template <typename Visit>
void EditorDisplay::ForOutlineCells(int x1, int y1, int x2, int y2, Visit visit) {
    const int firstRow = y1 / 16 + 1;
    const int lastRow = y2 / 16 + 1;
    const int firstColumn = x1 / 8 + 1;
    const int lastColumn = x2 / 8 + 1;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        visit(firstRow, column);
        if (lastRow != firstRow)
            visit(lastRow, column);
    }
    for (int row = firstRow + 1; row < lastRow; ++row) {
        visit(row, firstColumn);
        if (lastColumn != firstColumn)
            visit(row, lastColumn);
    }
}

void EditorDisplay::DrawOutline(const OutlineCells& cells) {
    MarkingState& m = state_.marking;
    MouseHide(tk_);
    // The old outline has to be wiped while its coordinates are still stored.
    WipeOutline();
    m.outlineX1 = static_cast<int16_t>(8 * cells.firstColumn - 8);
    m.outlineY1 = static_cast<int16_t>(16 * cells.firstRow - 16);
    // This is the first pixel of the next cell: last column 5 gives x = 40, which ForOutlineCells
    // counts as column 6. The outline can therefore touch the right border. The bottom edge, at 16
    // * lastRow - 1, stays within its own row.
    m.outlineX2 = static_cast<int16_t>(8 * cells.lastColumn);
    m.outlineY2 = static_cast<int16_t>(16 * cells.lastRow - 1);
    m.outlineDrawn = true;
    tk_.pc.vga().Box(m.outlineX1, m.outlineY1, m.outlineX2, m.outlineY2, kOutlineColour,
                     kOutlinePattern);
    PrepareCells();
    // The line has spoiled these cells, so their codes no longer describe the screen. Marking them
    // before the cursor bar is redrawn also stops EraseCursorBar from painting a whole character
    // over the outline.
    ForOutlineCells(m.outlineX1, m.outlineY1, m.outlineX2, m.outlineY2, [&](int row, int column) {
        const int textRow = row - record_.TopRow;
        const int textColumn = column - record_.LeftColumn;
        if (textRow >= 0 && textRow < record_.Rows && textColumn >= 0 &&
            textColumn < record_.Columns)
            state_.shown.codes[static_cast<size_t>(textRow * record_.Columns + textColumn)] = -1;
    });
    // The outline may have drawn over the cursor bar.
    if (state_.barDrawn)
        DrawCursorBar();
    MouseShow(tk_);
}

// Text cells under the outline are marked unknown and then restored by PaintRow, which skips the
// untouched cells between them. Right border cells have no recorded code and are drawn directly.
void EditorDisplay::WipeOutline() {
    MarkingState& m = state_.marking;
    if (!m.outlineDrawn)
        return;
    m.outlineDrawn = false;
    PrepareCells();
    MouseHide(tk_);
    const int16_t right = Right();
    ForOutlineCells(m.outlineX1, m.outlineY1, m.outlineX2, m.outlineY2, [&](int row, int column) {
        const int textRow = row - record_.TopRow;
        const int textColumn = column - record_.LeftColumn;
        if (textRow < 0 || textRow >= record_.Rows)
            return;
        if (textColumn >= 0 && textColumn < record_.Columns)
            state_.shown.codes[static_cast<size_t>(textRow * record_.Columns + textColumn)] = -1;
        else if (column == right)
            DrawRightBorderCell(static_cast<int16_t>(row));
    });
    for (int row = m.outlineY1 / 16 + 1; row <= m.outlineY2 / 16 + 1; ++row)
        PaintRow(row - record_.TopRow);
    MouseShow(tk_);
}

// Drops the buffers without touching the screen. The object stays usable: BuildRuler and
// PrepareCells make them again when their sizes do not fit.
void EditorDisplay::Release() {
    state_.baseRuler = std::string();
    state_.shownRuler = std::string();
    state_.shown = WindowCells{};
    state_.marking.outlineDrawn = false;
}

} // namespace qb
