// DOS text lines.
#include "dos_text.h"

#include <algorithm>

namespace qb {

DosLines SplitDosLines(std::string_view text, size_t maxLines) {
    DosLines split;
    size_t end = text.size();
    if (end > 0 && static_cast<uint8_t>(text[end - 1]) == kDosEndOfFile) {
        --end;
    }
    const std::string_view body = text.substr(0, end);
    size_t pos = 0;
    while (pos < end) {
        if (split.lines.size() == maxLines) {
            split.more = true;
            break;
        }
        const size_t stop = std::min(body.find_first_of("\r\n", pos), end);
        split.lines.emplace_back(body.substr(pos, stop - pos));
        pos = stop;
        if (pos < end && body[pos] == '\r') {
            ++pos;
            if (pos < end && body[pos] == '\n') {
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
