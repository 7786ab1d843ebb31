// Tests of dial macro expansion as a rule over macro texts: references replaced first "[" first,
// nesting, the character after the letter always dropped, and every macro error (a "[" at the
// end, a letter outside A-T, an unreadable macro, a macro that refers to itself).
#include "dial_macros.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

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

} // namespace
} // namespace qb
