// Helpers of the calendar program's tests: the scratch directory of every test, dates printed
// readably in failure messages, case names and whole program runs.
#pragma once

#include <cctype>

#include "calendar_dates.h"
#include "datebook.h"
#include "headless_machine.h"
#include "scratch_directory.h"
#include "startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qb {

// Dates print as day/month/year in failure messages.
inline void PrintTo(const Date& d, std::ostream* os) {
    *os << d.day << "/" << d.month << "/" << d.year;
}

} // namespace qb

namespace qb::testing_support {

// A gtest parameter name from a case's description: its letters and digits.
inline std::string CaseName(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += *p;
        }
    }
    return name;
}

// How a whole program run on the headless machine ended.
struct Outcome {
    std::optional<int> exitStatus; // ProgramExit's, or RunDatebook's return
    bool returned = false;         // RunDatebook returned (single-note mode)
    bool scriptEnded = false;      // the script ran out while the program waited
};

// Runs DATEBOOK on `db`'s machine until it ends or its script runs out.
inline Outcome RunToEnd(Datebook& db, const std::vector<std::string>& args) {
    Outcome outcome;
    try {
        outcome.exitStatus = RunDatebook(db, args);
        outcome.returned = true;
    } catch (const ProgramExit& exit) {
        outcome.exitStatus = exit.status;
    } catch (const ScriptEnded&) {
        outcome.scriptEnded = true;
    }
    return outcome;
}

} // namespace qb::testing_support
