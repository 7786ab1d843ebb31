// The programs' one entry: every way a run ends, its exit status and its one line, and the
// host put back before that line is written.
#include "program_entry.h"

#include "host/host_restore.h"
#include "host/program_end.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qb {
namespace {

TEST(ProgramEntry, EveryWayARunEndsHasItsStatusAndWords) {
    struct Case {
        const char* what;
        int (*run)();
        int status;
        const char* message;
    };
    static const Case kCases[] = {
        {.what = "a return", .run = [] { return 3; }, .status = 3, .message = ""},
        {.what = "ProgramExit",
         .run = []() -> int { throw ProgramExit{2}; },
         .status = 2,
         .message = ""},
        {.what = "FatalError",
         .run = []() -> int { throw FatalError("Cannot open FONT1.FNT: font file not found"); },
         .status = 1,
         .message = "datebook: Cannot open FONT1.FNT: font file not found\n"},
        {.what = "another std::exception",
         .run = []() -> int { throw std::runtime_error("stoi"); },
         .status = 1,
         .message = "datebook: stoi\n"},
        {.what = "std::bad_alloc",
         .run = []() -> int { throw std::bad_alloc(); },
         .status = 1,
         .message = "datebook: There is not enough memory to go on\n"},
        {.what = "a throw of no exception class",
         .run = []() -> int { throw 42; },
         .status = 1,
         .message = "datebook: ended by an unexpected error\n"},
    };
    for (const Case& c : kCases) {
        std::ostringstream messages;
        EXPECT_EQ(RunProgramEntry("datebook", c.run, messages), c.status) << c.what;
        EXPECT_EQ(messages.str(), c.message) << c.what;
    }
}

// The owners the run unwinds through put the host back on the way; a restorer whose owner
// outlives the run (none of the programs has one, but the rule holds all the same) runs
// before the words too.
TEST(ProgramEntry, TheHostIsPutBackBeforeTheWords) {
    std::ostringstream said;
    const int outer = HostRestore::Add([&] { said << "outer "; });
    const int status = RunProgramEntry(
        "callout",
        [&]() -> int {
            RestoreGuard inner([&] { said << "inner "; });
            throw std::runtime_error("the line failed");
        },
        said);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.str(), "inner outer callout: the line failed\n");
    HostRestore::RunAndRemove(outer); // gone already: runs nothing
    EXPECT_EQ(said.str(), "inner outer callout: the line failed\n");
}

} // namespace
} // namespace qb
