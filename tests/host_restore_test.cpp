// Restoring the host: restorers run once, newest first, on a normal end and when a signal
// stops the program, which then still dies of that signal.
#include "host_restore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

TEST(HostRestore, GuardsRunOnceNewestFirst) {
    std::string order;
    {
        RestoreGuard outer([&] { order += "outer "; });
        RestoreGuard inner([&] { order += "inner "; });
    }
    EXPECT_EQ(order, "inner outer ");
    HostRestore::RunAll(); // nothing left to run
    EXPECT_EQ(order, "inner outer ");
}

TEST(HostRestore, SignalRunsRestorersThenEndsTheProcessBySignal) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            const int out = fds[1];
            HostRestore::Add([out] { (void)!write(out, "A", 1); });
            HostRestore::Add([out] { (void)!write(out, "B", 1); });
            raise(sig);
            _exit(0); // not reached when the signal ends the process
        }
        close(fds[1]);
        std::string written;
        char buf[8];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            written.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(written, "BA") << "signal " << sig;
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}

} // namespace
} // namespace qb
