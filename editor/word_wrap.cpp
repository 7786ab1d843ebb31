// Word wrap and reflow: where a line is cut, where the carried words go, how the cursor follows
// them, and how words are pulled back up after a deletion.
#include "word_wrap.h"

#include "support.h"

#include <algorithm>

namespace qb {

namespace {

bool StartsParagraph(const std::string& line) {
    return line.empty() || line[0] == ' ' || line[0] == '\0' || line[0] == kParagraphSign;
}

// Where line k is cut for a margin of W: at a hard line end within the margin (the marker is
// removed, and so are the blanks a join left behind it), otherwise at the start of the word
// after the last blank at or before column W + 1, or at column W + 1 inside a word longer than
// the line.
int FindCut(EditText& t, int16_t k, int hardEnd, int16_t W) {
    if (hardEnd > 0 && hardEnd <= W + 1) {
        RemoveHardLineEnd(t, k, hardEnd);
        return hardEnd + LeadingBlanksFrom(t.Line(k), hardEnd);
    }
    int16_t blank = FindBack(static_cast<int16_t>(W + 1), t.Line(k), " ");
    if (blank == 0)
        blank = static_cast<int16_t>(W + 1);
    return blank + LeadingBlanksFrom(t.Line(k), blank);
}

// The cursor stood at or after the cut: it moves with its character to line `to`.
void CarryCursor(EditText& t, int cut, int16_t to) {
    EditorRecord& r = t.record;
    r.CursorColumn = static_cast<int16_t>(std::max(r.CursorColumn - cut + 1, 1));
    // The horizontal view pages so that the cursor's column lies in it.
    const int columns = std::max<int>(r.Columns, 1);
    r.FirstColumn = static_cast<int16_t>(((r.CursorColumn - 1) / columns) * columns + 1);
    r.CursorLine = std::min(to, t.N());
    r.FirstLine = std::max<int16_t>(r.FirstLine, static_cast<int16_t>(r.CursorLine - r.Rows + 1));
}

} // namespace

int16_t SentenceGap(const std::string& text) {
    if (text.empty())
        return 0;
    switch (text.back()) {
    case '.':
    case '!':
    case '?':
        return 2;
    case ' ':
        return 0;
    default:
        return 1;
    }
}

int16_t WrapLine(EditText& t, int16_t k) {
    EditorRecord& r = t.record;
    const int16_t W = r.WrapColumn;
    int hardEnd = HardLineEndAt(t, k);
    while (t.Length(k) > W) {
        const int cut = FindCut(t, k, hardEnd, W);
        if (cut <= t.Length(k)) {
            if (k + 1 > t.N()) {
                r.Status = 2;
                break;
            }
            std::string piece = t.Line(k).substr(static_cast<size_t>(cut - 1));
            std::string& next = t.Line(static_cast<int16_t>(k + 1));
            if (StartsParagraph(next)) {
                if (!InsertLineAt(t, static_cast<int16_t>(k + 1), std::move(piece))) {
                    r.Status = 2; // the array is full: line k keeps its over-long text
                    break;
                }
            } else {
                const int16_t gap = SentenceGap(t.Line(k));
                next = piece + std::string(static_cast<size_t>(gap), ' ') + next;
            }
            if (r.CursorLine == k && r.CursorColumn >= cut)
                CarryCursor(t, cut, static_cast<int16_t>(k + 1));
            std::string& cutLine = t.Line(k);
            cutLine.resize(static_cast<size_t>(cut - 1));
            TrimTrailingBlanks(cutLine);
            t.state.redraw = true;
        } else if (k + 1 > t.N()) {
            // Only blanks follow the break, and there is no next line to look at.
            r.Status = 2;
            break;
        }
        k = static_cast<int16_t>(k + 1);
        hardEnd = HardLineEndAt(t, k);
    }
    hardEnd = HardLineEndAt(t, k);
    if (hardEnd != 0)
        RemoveHardLineEnd(t, k, hardEnd);
    return k;
}

int16_t ReflowLine(EditText& t, int16_t k) {
    if (t.Length(k) <= t.record.WrapColumn)
        return WrapLine(t, k); // a line within the margin carries nothing
    const TextCheckpoint before(t, k);
    const int16_t last = WrapLine(t, k);
    return before.TakeBackIfPastLimit(t) ? k : last;
}

int FitWords(const std::string& next, int room) {
    if (room <= 0)
        return 0;
    const auto length = static_cast<int>(next.size());
    if (length < room)
        return length;
    // room <= length here, and room is at most a margin wide, so it fits FindBack's 16 bits.
    int p = room;
    if (next[static_cast<size_t>(p - 1)] != ' ')
        p = FindBack(static_cast<int16_t>(std::min(p, 32767)), next, " ");
    while (p >= 1 && next[static_cast<size_t>(p - 1)] == ' ')
        --p;
    return p;
}

void PullUp(EditText& t, int16_t s) {
    EditorRecord& r = t.record;
    const int16_t W = r.WrapColumn;
    int16_t k = s;
    while (r.LastLine > k && k + 1 <= t.N() && !IsBlank(t.Line(k))) {
        const auto nextLine = static_cast<int16_t>(k + 1);
        const int hardEnd = HardLineEndAt(t, nextLine);
        if (hardEnd != 0)
            RemoveHardLineEnd(t, nextLine, hardEnd);
        const std::string& next = t.Line(nextLine);
        if (!next.empty() && (next[0] == ' ' || next[0] == '\0'))
            return;
        const int16_t gap = SentenceGap(t.Line(k));
        if (k == s) {
            // Two or more words of the next line that would already have fitted mean that the
            // line end after line s is a paragraph end.
            const int16_t margin = std::min(W, t.state.previousMargin);
            const int fitted = FitWords(next, margin - t.Length(k) - gap + 1);
            if (fitted != 0 &&
                next.substr(0, static_cast<size_t>(fitted - 1)).find(' ') != std::string::npos)
                return;
        }
        const int n = FitWords(next, W - t.Length(k) - gap + 1);
        if (n != 0) {
            std::string& line = t.Line(k);
            line += std::string(static_cast<size_t>(gap), ' ');
            line += next.substr(0, static_cast<size_t>(n));
            std::string rest = next.substr(static_cast<size_t>(n));
            rest.erase(0, static_cast<size_t>(LeadingBlanksFrom(rest, 1)));
            t.Line(nextLine) = std::move(rest);
            t.state.redraw = true;
            if (t.Line(nextLine).empty()) {
                DeleteLineAt(t, nextLine);
                continue; // line k again, with the line that moved up behind it
            }
        }
        k = nextLine;
    }
}

void WrapAll(EditText& t, int16_t s) {
    int16_t k = s;
    while (k <= t.record.LastLine && k <= t.N()) {
        if (!t.Line(k).empty())
            k = ReflowLine(t, k);
        k = static_cast<int16_t>(k + 1);
    }
}

} // namespace qb
