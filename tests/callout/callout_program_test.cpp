// Tests of how CALLOUT turns its arguments into its command tail and command-line text: the
// "--" that protects a number starting with "-", arguments joined with blanks, the leading
// blanks dropped and letters upper-cased.
#include "callout_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

TEST(CalloutCommandLine, ArgumentsToTailToText) {
    struct Case {
        std::vector<std::string> args;
        std::string tail;
        std::string text;
    };
    const Case kCases[] = {
        {{}, "", ""},
        {{"--"}, "", ""},
        {{"?"}, " ?", "?"},
        {{"--", "?"}, " ?", "?"},
        {{"555-0134"}, " 555-0134", "555-0134"},
        {{"--", "-5"}, " -5", "-5"},
        {{"--", "123; rm -rf ~"}, " 123; rm -rf ~", "123; RM -RF ~"},
        {{"--", "[a]1", "  x "}, " [a]1   x ", "[A]1   X "},
        {{"1", "--"}, " 1 --", "1 --"},
        {{"--", "--"}, " --", "--"},
        {{"   "}, "    ", ""},
        {{"--", "  \xE9t\xE9"}, "   \xE9t\xE9", "\xE9T\xE9"},
    };
    for (const Case& c : kCases) {
        std::string shown;
        for (const std::string& a : c.args) {
            shown += "[" + a + "]";
        }
        const std::string tail = CalloutCommandTail(c.args);
        EXPECT_EQ(tail, c.tail) << shown;
        EXPECT_EQ(CalloutCommandLine(tail), c.text) << shown;
    }
}

} // namespace
} // namespace qb
