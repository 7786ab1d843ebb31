// Keeps the desktop trash of the user who runs the suite out of every test's reach. Erasing
// moves files into $XDG_DATA_HOME/Trash; before the first test that variable is pointed at a
// data folder of the suite's own, which no test should ever fill: a test that erases gives
// itself a data folder (testing::EnvironmentGuard on XDG_DATA_HOME), so that what it trashes
// is its own to look at and goes with it. A test after which the suite's folder holds a
// trash fails, naming what reached it, and the trash is emptied for the next test.
//
// A program run as a process by a test inherits the variable, so what it trashes is caught
// the same way.
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace qb::testing {
namespace {

class TrashGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        folder_.emplace();
        setenv("XDG_DATA_HOME", folder_->path().c_str(), 1);
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!folder_) {
            return;
        }
        const std::string trash = *folder_ / "Trash";
        std::error_code error;
        if (!std::filesystem::exists(trash, error)) {
            return;
        }
        std::string trashed;
        for (const auto& entry : std::filesystem::directory_iterator(trash + "/files", error)) {
            trashed += " " + entry.path().filename().string();
        }
        ADD_FAILURE() << "this test reached the desktop trash without a data folder of its own "
                         "(XDG_DATA_HOME); it trashed:"
                      << (trashed.empty() ? " nothing yet" : trashed);
        std::filesystem::remove_all(trash, error);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override { folder_.reset(); }

private:
    std::optional<ScratchDirectory> folder_;
};

// Registered before the tests run: gtest's main lists and runs them afterwards, and a listing
// alone (ctest's discovery) starts no program, so it makes no folder.
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TrashGuard);
    return true;
}();

} // namespace
} // namespace qb::testing
