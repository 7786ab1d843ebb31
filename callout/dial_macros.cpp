// Expansion of dial macros.
#include "dial_macros.h"

namespace qb {

// Replaces the first reference and searches again from the start, so a macro's text may itself
// hold references. With macro B as 555, [B]12 becomes 55512.
std::optional<std::string> ExpandMacros(std::string number, const MacroLookup& lookup) {
    for (int expansions = 0;; ++expansions) {
        const size_t h = number.find('[');
        if (h == std::string::npos) {
            return number;
        }
        if (number.back() == '[' || expansions == kMaxExpansions) {
            return std::nullopt;
        }
        // 'A' is 65 and gives 1, 'T' gives 20; 'a' gives 33 and is refused.
        const int k = static_cast<unsigned char>(number[h + 1]) - 64;
        if (k < 1 || k > kMacroCount) {
            return std::nullopt;
        }
        const std::optional<std::string> macro = lookup(k);
        if (!macro) {
            return std::nullopt;
        }
        // A number ending in "[B" puts h + 3 past its end, where substr would throw.
        const std::string after = h + 3 < number.size() ? number.substr(h + 3) : std::string();
        number = number.substr(0, h) + *macro + after;
    }
}

} // namespace qb
