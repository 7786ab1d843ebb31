// Keeps the print spooler of the user who runs the suite out of every test's reach. With
// `lpt1 = auto` (the built-in setting) a print goes to the spooler's default destination when
// one answers; before the first test CUPS_SERVER is pointed at a socket that does not exist, so
// that no spooler answers and a developer's real printer never gets a job. A test that prints
// through a spooler starts its own (testing::PrivateCups), which points CUPS_SERVER at it for
// the test's length. A program run as a process by a test inherits the variable.
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qb::testing {
namespace {

class SpoolerGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        folder_.emplace();
        setenv("CUPS_SERVER", (*folder_ / "no-spooler.sock").c_str(), 1);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override { folder_.reset(); }

private:
    std::optional<ScratchDirectory> folder_;
};

// Registered before the tests run, as the trash guard is.
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SpoolerGuard);
    return true;
}();

} // namespace
} // namespace qb::testing
