// A gtest parameter name from a case's description, for the tables of cases the tests
// instantiate.
#pragma once

#include <cctype>
#include <string>

namespace qb::testing {

// Its letters and digits, which are all gtest takes in a name.
inline std::string CaseName(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += *p;
        }
    }
    return name;
}

} // namespace qb::testing
