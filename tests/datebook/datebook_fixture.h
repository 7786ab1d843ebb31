// Helpers of the calendar program's tests: a scratch directory that the test may also work
// in (the programs keep their files in the current directory), small file helpers, and dates
// printed readably in failure messages.
#pragma once

#include <cctype>

#include "calendar_dates.h"
#include "datebook.h"
#include "headless_machine.h"
#include "startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace qb {

// Dates print as day/month/year in failure messages.
inline void PrintTo(const Date& d, std::ostream* os) {
    *os << d.day << "/" << d.month << "/" << d.year;
}

} // namespace qb

namespace qb::testing_support {

// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. With `enter`, it is also the current directory until then.
class ScratchDirectory {
public:
    explicit ScratchDirectory(bool enter = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillbook-datebook-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a scratch directory";
        }
        path_ = pattern;
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchDirectory() {
        if (!previous_.empty()) {
            std::filesystem::current_path(previous_);
        }
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    // Names of everything in the directory, sorted, joined by blanks.
    std::string Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names) {
            joined += (joined.empty() ? "" : " ") + n;
        }
        return joined;
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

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
