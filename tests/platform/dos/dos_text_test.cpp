// DOS text split into lines: the three line ends, mixed ones, the end-of-file mark at the end
// and inside the text, a last line without a line end, a cap on the lines taken and where
// the rest then starts, and the start of a file as a reader that reads in pieces holds it.
#include "dos/dos_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace qb {
namespace {

using Lines = std::vector<std::string>;

// Control bytes and bytes past 7Eh as <XX>, for failure messages.
std::string Shown(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Shown(const Lines& lines) {
    std::string out = "{";
    for (const std::string& line : lines) {
        out += (out.size() > 1 ? ", \"" : "\"") + Shown(line) + "\"";
    }
    return out + "}";
}

TEST(SplitDosLines, EveryLine) {
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
        size_t rest; // where the split stopped: past the last line end, before a final mark
    };
    const Case kCases[] = {
        {.what = "empty", .text = "", .lines = {}, .rest = 0},
        {.what = "CR LF", .text = "one\r\ntwo\r\n", .lines = {"one", "two"}, .rest = 10},
        {.what = "LF", .text = "one\ntwo\n", .lines = {"one", "two"}, .rest = 8},
        {.what = "CR", .text = "one\rtwo\r", .lines = {"one", "two"}, .rest = 8},
        {.what = "mixed", .text = "a\r\nb\nc\rd\r\n", .lines = {"a", "b", "c", "d"}, .rest = 10},
        {.what = "LF CR is two line ends", .text = "a\n\rb", .lines = {"a", "", "b"}, .rest = 4},
        {.what = "CR CR LF", .text = "a\r\r\nb", .lines = {"a", "", "b"}, .rest = 5},
        {.what = "empty lines", .text = "\r\n\n\r", .lines = {"", "", ""}, .rest = 4},
        {.what = "no final line end", .text = "one\r\ntwo", .lines = {"one", "two"}, .rest = 8},
        {.what = "one line, no line end", .text = "x", .lines = {"x"}, .rest = 1},
        {.what = "final Ctrl+Z after a line end",
         .text = "one\r\n\x1A",
         .lines = {"one"},
         .rest = 5},
        {.what = "final Ctrl+Z ends a line", .text = "one\x1A", .lines = {"one"}, .rest = 3},
        {.what = "final Ctrl+Z after a CR", .text = "a\r\x1A", .lines = {"a"}, .rest = 2},
        {.what = "a lone Ctrl+Z", .text = "\x1A", .lines = {}, .rest = 0},
        {.what = "Ctrl+Z mid-text is text",
         .text = "a\x1A"
                 "b\r\n",
         .lines = {"a\x1A"
                   "b"},
         .rest = 5},
        {.what = "Ctrl+Z before a line end is text",
         .text = "a\x1A\r\n",
         .lines = {"a\x1A"},
         .rest = 4},
        {.what = "two Ctrl+Z: the first is text",
         .text = "a\r\n\x1A\x1A",
         .lines = {"a", "\x1A"},
         .rest = 4},
        {.what = "blanks and tabs kept", .text = "  a \t\r\n", .lines = {"  a \t"}, .rest = 7},
        {.what = "code page 437 and a zero byte",
         .text = std::string("\xB0\x00\xFF\r\n", 5),
         .lines = {std::string("\xB0\x00\xFF", 3)},
         .rest = 5},
    };
    for (const Case& c : kCases) {
        const DosLines split = SplitDosLines(c.text);
        EXPECT_EQ(Shown(split.lines), Shown(c.lines)) << c.what << ": " << Shown(c.text);
        EXPECT_EQ(split.rest, c.rest) << c.what << ": " << Shown(c.text);
        EXPECT_FALSE(split.more) << c.what << ": " << Shown(c.text);
    }
}

TEST(SplitDosLines, AtMostMaxLinesAndWhereTheRestStarts) {
    struct Case {
        const char* what;
        std::string text;
        size_t maxLines;
        Lines lines;
        size_t rest;
        bool more;
    };
    const Case kCases[] = {
        {.what = "fewer lines than the cap",
         .text = "a\r\nb\r\n",
         .maxLines = 3,
         .lines = {"a", "b"},
         .rest = 6,
         .more = false},
        {.what = "exactly the cap",
         .text = "a\r\nb\r\n",
         .maxLines = 2,
         .lines = {"a", "b"},
         .rest = 6,
         .more = false},
        {.what = "exactly the cap and a final Ctrl+Z",
         .text = "a\r\nb\r\n\x1A",
         .maxLines = 2,
         .lines = {"a", "b"},
         .rest = 6,
         .more = false},
        {.what = "one line more than the cap",
         .text = "a\r\nb\r\nc\r\n",
         .maxLines = 2,
         .lines = {"a", "b"},
         .rest = 6,
         .more = true},
        {.what = "the rest starts after a lone LF",
         .text = "a\nb\nc",
         .maxLines = 2,
         .lines = {"a", "b"},
         .rest = 4,
         .more = true},
        {.what = "the rest is an empty line",
         .text = "a\r\r\n",
         .maxLines = 1,
         .lines = {"a"},
         .rest = 2,
         .more = true},
        {.what = "the rest is a Ctrl+Z that is not the last byte",
         .text = "a\r\n\x1A\x1A",
         .maxLines = 1,
         .lines = {"a"},
         .rest = 3,
         .more = true},
        {.what = "no lines wanted",
         .text = "a\r\n",
         .maxLines = 0,
         .lines = {},
         .rest = 0,
         .more = true},
        {.what = "no lines wanted of an empty text",
         .text = "",
         .maxLines = 0,
         .lines = {},
         .rest = 0,
         .more = false},
    };
    for (const Case& c : kCases) {
        const DosLines split = SplitDosLines(c.text, c.maxLines);
        const std::string shown =
            std::string(c.what) + ": " + Shown(c.text) + ", at most " + std::to_string(c.maxLines);
        EXPECT_EQ(Shown(split.lines), Shown(c.lines)) << shown;
        EXPECT_EQ(split.rest, c.rest) << shown;
        EXPECT_EQ(split.more, c.more) << shown;
    }
}

// A reader that holds only the start of a file gets the lines whose end is certain, and
// where the first line it must read on for starts.
TEST(SplitDosLines, TheStartOfAFile) {
    struct Case {
        const char* what;
        std::string start;
        Lines lines;
        size_t rest;
    };
    const Case kCases[] = {
        {.what = "nothing yet", .start = "", .lines = {}, .rest = 0},
        {.what = "a line without its end yet", .start = "ab", .lines = {}, .rest = 0},
        {.what = "a CR that an LF may follow", .start = "ab\r", .lines = {}, .rest = 0},
        {.what = "a CR LF", .start = "ab\r\n", .lines = {"ab"}, .rest = 4},
        {.what = "a lone CR, known by the byte after it",
         .start = "ab\rc",
         .lines = {"ab"},
         .rest = 3},
        {.what = "an LF", .start = "ab\n", .lines = {"ab"}, .rest = 3},
        {.what = "a last Ctrl+Z may be followed by more",
         .start = "ab\x1A",
         .lines = {},
         .rest = 0},
        {.what = "a Ctrl+Z after a line", .start = "ab\r\n\x1A", .lines = {"ab"}, .rest = 4},
        {.what = "a Ctrl+Z after a CR is the byte after it",
         .start = "ab\r\x1A",
         .lines = {"ab"},
         .rest = 3},
        {.what = "lines, then one not yet ended",
         .start = "a\nb\r\nc",
         .lines = {"a", "b"},
         .rest = 5},
    };
    for (const Case& c : kCases) {
        const DosLines split = SplitDosLines(c.start, std::numeric_limits<size_t>::max(), false);
        EXPECT_EQ(Shown(split.lines), Shown(c.lines)) << c.what << ": " << Shown(c.start);
        EXPECT_EQ(split.rest, c.rest) << c.what << ": " << Shown(c.start);
        EXPECT_FALSE(split.more) << c.what << ": " << Shown(c.start);
    }
    // Once a line is taken, the cap still stops at it.
    const DosLines one = SplitDosLines("a\r\nb\r\n", 1, false);
    EXPECT_EQ(Shown(one.lines), Shown(Lines{"a"}));
    EXPECT_EQ(one.rest, 3u);
    EXPECT_TRUE(one.more);
}

} // namespace
} // namespace qb
