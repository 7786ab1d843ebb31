// DOS text lines.
#include "dos/dos_text.h"

namespace qb {

DosLines SplitDosLines(std::string_view text, size_t maxLines, bool atFileEnd) {
    DosLines split;
    size_t end = text.size();
    if (atFileEnd && end > 0 && static_cast<uint8_t>(text[end - 1]) == kDosEndOfFile) {
        --end;
    }
    size_t pos = 0;
    while (pos < end) {
        if (split.lines.size() == maxLines) {
            split.more = true;
            break;
        }
        size_t stop = pos;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n') {
            ++stop;
        }
        // Without the file's end in view, a line that runs to the end of the text, or whose
        // CR is its last byte, may go on (or take an LF) in what follows.
        if (!atFileEnd && (stop == end || (text[stop] == '\r' && stop + 1 == end))) {
            break;
        }
        split.lines.emplace_back(text.substr(pos, stop - pos));
        pos = stop;
        if (pos < end && text[pos] == '\r') {
            ++pos;
            if (pos < end && text[pos] == '\n') {
                ++pos;
            }
        } else if (pos < end) {
            ++pos; // a lone LF
        }
    }
    split.rest = pos;
    return split;
}

} // namespace qb
