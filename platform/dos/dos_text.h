// DOS text as bytes: where its lines end and what its end-of-file mark means. Pure rules,
// shared by every reader of text files, so that a note, a settings file and a list of
// numbers all break into the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The byte that marks the end of a DOS text file when it is the file's last byte.
inline constexpr uint8_t kDosEndOfFile = 0x1A;

// The lines that SplitDosLines took, and where the text after them starts.
struct DosLines {
    std::vector<std::string> lines;
    // The offset just past the last line taken and its line end: the start of the first line
    // not taken, or the text's end, or a final end-of-file mark.
    size_t rest = 0;
    // Lines are left: `maxLines` were taken before the text ran out.
    bool more = false;
};

// Splits `text`, a file's bytes up to its end, into at most `maxLines` lines. A line ends at
// CR LF, at a lone LF or at a lone CR, and its line end is not part of it; the last line
// needs none. An end-of-file mark (1Ah) that is the file's last byte is not text; anywhere
// else it is an ordinary byte. So "a\r\n\x1A" is one line and "a\x1A\r\n" one line of two
// bytes; an empty text, or a lone mark, has no lines.
//
// A reader that reads a file in pieces passes `atFileEnd` false while it holds only the start
// of it. A last byte 1Ah is then text like any other (more may follow), and a line is taken
// only once its end is certain: its LF, or its CR and the byte after it, are in the text. The
// reader reads on and asks again when no line was taken.
DosLines SplitDosLines(std::string_view text, size_t maxLines = std::numeric_limits<size_t>::max(),
                       bool atFileEnd = true);

} // namespace qb
