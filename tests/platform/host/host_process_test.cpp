// What the process has left: the descriptors it can still open under its limit, and the words
// when it cannot.
#include "host/host_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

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

} // namespace
} // namespace qb
