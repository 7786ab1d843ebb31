// Tests of dial macro expansion as a rule over macro texts: references replaced first "[" first,
// nesting, the character after the letter always dropped, and every macro error (a "[" at the
// end, a letter outside A-T, an unreadable macro, a macro that refers to itself). And the
// macros as DMACRO.DAT's lines give them: a line too long, or one before it, is no macro, and
// a huge file is read only at its start.
#include "dial_files.h"
#include "dial_macros.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace qb {
namespace {

TEST(DialMacros, Expansions) {
    struct Case {
        const char* number;
        std::map<int, std::string> macros;
        std::optional<std::string> expanded;
    };
    const Case kCases[] = {
        {"555-0134", {}, "555-0134"},
        {"[B]12", {{2, "9"}}, "912"},
        {"[A]", {{1, "[B]0"}, {2, "9"}}, "90"},
        {"[A123", {{1, "7"}}, "723"},
        {"[A]X", {{1, "1"}}, "1X"},
        {"[AX", {{1, "1"}}, "1"},
        {"5[A]5[T]", {{1, "0"}, {20, "#"}}, "505#"},
        {"[A", {{1, "42"}}, "42"},
        {"[A]", {{1, ""}}, ""},
        {"[b]123", {{2, "9"}}, std::nullopt},
        {"555[", {}, std::nullopt},
        {"[U]1", {}, std::nullopt},
        {"[@]", {}, std::nullopt},
        {"[[A]", {{1, "1"}}, std::nullopt},
        {"[C]", {{1, "1"}}, std::nullopt}, // no line 3
        {"[A]", {{1, "[A]"}}, std::nullopt},
        {"[A]", {{1, "[B]"}, {2, "[A]"}}, std::nullopt},
        {"[A]", {{1, "x["}}, std::nullopt},
    };
    for (const Case& c : kCases) {
        const MacroLookup lookup = [&](int k) -> std::optional<std::string> {
            const auto it = c.macros.find(k);
            if (it == c.macros.end()) {
                return std::nullopt;
            }
            return it->second;
        };
        EXPECT_EQ(ExpandMacros(c.number, lookup), c.expanded) << c.number;
    }
}

TEST(DialMacros, TwentyExpansionsAreAllowedAndTheTwentyFirstIsAnError) {
    // Macro k refers to macro k + 1, each adding one digit; macro T ends the chain.
    std::map<int, std::string> macros;
    for (int k = 1; k < 20; ++k) {
        macros[k] = "[" + std::string(1, static_cast<char>('A' + k)) + "]" + std::to_string(k % 10);
    }
    macros[20] = "0";
    const MacroLookup lookup = [&](int k) -> std::optional<std::string> { return macros.at(k); };
    // T's 0, then the digits of S (19) back to A (1).
    EXPECT_EQ(ExpandMacros("[A]", lookup), "09876543210987654321") << "20 expansions";
    EXPECT_EQ(ExpandMacros("[A][T]", lookup), std::nullopt) << "21 expansions";
}

// What macro k is for each of the letters A-T, "-" for none.
std::vector<std::string> MacrosOf(DosFiles& files) {
    std::vector<std::string> macros;
    for (int k = 1; k <= kMacroCount; ++k) {
        macros.push_back(ReadMacro(files, "", k).value_or("-"));
    }
    return macros;
}

TEST(DmacroDat, LinesLongerThanAMacroLineHoldNoMacro) {
    const std::string name = "macro A:  ";
    const std::string longest = name + std::string(kMaxMacroLineBytes - 10, '7');
    const std::string tooLong = name + std::string(kMaxMacroLineBytes - 9, '7');
    const std::vector<std::string> none(kMacroCount, "-");
    const auto firstOnes = [](std::vector<std::string> start) {
        start.resize(kMacroCount, "-");
        return start;
    };
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> macros;
    };
    const Case kCases[] = {
        {.what = "the longest line",
         .file = longest + "\r\n" + name + "9\r\n",
         .macros = firstOnes({std::string(kMaxMacroLineBytes - 10, '7'), "9"})},
        {.what = "the longest line, the file's last",
         .file = name + "9\r\n" + longest,
         .macros = firstOnes({"9", std::string(kMaxMacroLineBytes - 10, '7')})},
        {.what = "the longest line before a lone CR",
         .file = longest + "\r" + name + "9",
         .macros = firstOnes({std::string(kMaxMacroLineBytes - 10, '7'), "9"})},
        {.what = "a byte more, at the file's end", .file = tooLong, .macros = none},
        {.what = "a byte more in the first line: no line after it is looked for",
         .file = tooLong + "\r\n" + name + "9\r\n",
         .macros = none},
        {.what = "a byte more in the second line",
         .file = name + "1\r\n" + tooLong + "\n" + name + "3\r\n",
         .macros = firstOnes({"1"})},
        {.what = "blanks count too",
         .file = name + "1" + std::string(kMaxMacroLineBytes - 10, ' ') + "\r\n",
         .macros = none},
    };
    for (const Case& c : kCases) {
        testing::ScratchDirectory dir;
        dir.Write(kMacroFile, c.file);
        DosFiles files(dir.path());
        EXPECT_EQ(MacrosOf(files), c.macros) << c.what;
    }
}

// The bytes this process has read from files so far, as the kernel counts them; nullopt where
// it does not say.
std::optional<long long> BytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

// A DMACRO.DAT of 64 MiB (one line of zero bytes) costs a read of its start, not of the file.
TEST(DmacroDat, AHugeFileIsReadOnlyAtItsStart) {
    constexpr off_t kHuge = off_t{64} * 1024 * 1024;
    constexpr long long kMostRead = 1024 * 1024;
    testing::ScratchDirectory dir;
    dir.Write(kMacroFile, "");
    ASSERT_EQ(truncate((dir / kMacroFile).c_str(), kHuge), 0);
    DosFiles files(dir.path());
    const std::optional<long long> before = BytesReadByThisProcess();
    if (!before) {
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    }
    EXPECT_EQ(ReadMacro(files, "", 1), std::nullopt) << "a line of 64 MiB is no macro";
    EXPECT_EQ(ReadMacro(files, "", kMacroCount), std::nullopt);
    EXPECT_LT(*BytesReadByThisProcess() - *before, kMostRead);
}

} // namespace
} // namespace qb
