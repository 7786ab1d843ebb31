// What the process has left: the descriptors it can still open under its limit, and the words
// when it cannot; and a program started to outlive it.
#include "host/host_process.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>

namespace qb {
namespace {

constexpr int kLimit = 64;

// The descriptors below kLimit that are not open.
int FreeBelowTheLimit() {
    int free = 0;
    for (int fd = 0; fd < kLimit; ++fd) {
        free += fcntl(fd, F_GETFD) < 0 ? 1 : 0;
    }
    return free;
}

// Under a limit of its own: as many as are free can be opened, one more cannot, and the words
// name the limit. Nothing stays open either way. True when all of that holds.
bool DescriptorsLeftHold() {
    const rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    const int free = FreeBelowTheLimit();
    const HostStatus enough = DescriptorsLeft(free);
    const HostStatus tooMany = DescriptorsLeft(free + 1);
    std::cerr << "free " << free << "; " << enough.Reason() << "; " << tooMany.Reason() << "\n";
    return free > 1 && enough.ok() && tooMany.error == EMFILE &&
           tooMany.Reason() == "Too many open files (this process may have 64)" &&
           FreeBelowTheLimit() == free;
}

// In a process of its own, as the limit lasts for the process.
TEST(HostProcess, TheDescriptorsLeftUnderTheLimit) {
    EXPECT_EXIT(std::exit(DescriptorsLeftHold() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A detached program: no child of the starter, in a session of its own, its stdio on
// /dev/null. The program (a shell here) writes what it sees of itself into a file.
TEST(HostProcess, ADetachedProgramLivesApart) {
    testing::ScratchDirectory folder;
    const std::string seen = folder / "seen";
    const HostStatus started = StartDetached(
        "/bin/sh", {"-c",
                    "stdio=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
                    "{ echo \"$stdio\"; echo \"$PPID\"; ps -o sid= -p $$ | tr -d ' '; "
                    "} > \"$1.part\" && mv \"$1.part\" \"$1\"",
                    "sh", seen});
    ASSERT_TRUE(started.ok()) << started.Reason();
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string expected = "/dev/null\n/dev/null\n/dev/null\n";
    const std::string text = testing::ReadBytes(seen);
    ASSERT_TRUE(text.starts_with(expected)) << text;
    const std::string rest = text.substr(expected.size());
    const size_t end = rest.find('\n');
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_NE(std::stoi(rest.substr(0, end)), getpid()) << "no child of the starter";
    EXPECT_NE(std::stoi(rest.substr(end + 1)), getsid(0)) << "a session of its own";
}

TEST(HostProcess, ADetachedProgramThatCannotStart) {
    testing::ScratchDirectory folder;
    folder.Write("not-a-program", "text\n");
    const struct {
        std::string path;
        int error;
    } kCases[] = {
        {folder / "missing", ENOENT},
        {folder.path(), EACCES},
        {folder / "not-a-program", EACCES},
    };
    for (const auto& c : kCases) {
        const HostStatus started = StartDetached(c.path, {});
        EXPECT_EQ(started.error, c.error) << c.path << ": " << started.Reason();
    }
}

} // namespace
} // namespace qb
