// Dial macros: a number such as [B]12 names macro B (line 2 of DMACRO.DAT) and is dialled with
// the macro's digits in place of the three characters "[", the letter and (normally) "]".
// The expansion is a pure rule over a lookup of macro texts, apart from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qb {

// Macros A ... T are lines 1 ... 20.
inline constexpr int kMacroCount = 20;
// More expansions than this in one number mean a macro that refers to itself, directly or
// through others: a macro error.
inline constexpr int kMaxExpansions = 20;

// The text of macro k (1 ... kMacroCount), or nullopt when there is none to read.
using MacroLookup = std::function<std::optional<std::string>(int k)>;

// Expands every reference, first "[" first, until none is left. nullopt is a macro error: a
// "[" as the last character, a letter outside A-T (capitals only) after a "[", a macro that
// cannot be read, or more than kMaxExpansions expansions. The character after the letter is
// dropped whatever it is.
std::optional<std::string> ExpandMacros(std::string number, const MacroLookup& lookup);

} // namespace qb
