// Restoring the host: restorers run once, newest first, on a normal end and when a signal
// stops the program, which then still dies of that signal.
#include "host/host_restore.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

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

// Some of the signals end the process with a core dump by default; the tests' children leave
// none behind.
void NoCoreDumps() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// A first signal only asks the program to stop; the program's entry then puts the host back
// and ends by the same signal. A second signal, for a program that no longer polls, runs the
// restorers at once.
TEST(HostRestore, SignalsAskFirstThenForce) {
    struct Case {
        int sig;
        bool second; // raise it twice instead of ending through EndBySignalIfAsked
    };
    static const Case kCases[] = {
        {SIGHUP, false},  {SIGINT, false},  {SIGQUIT, false},   {SIGTERM, false}, {SIGUSR1, false},
        {SIGUSR2, false}, {SIGALRM, false}, {SIGVTALRM, false}, {SIGPROF, false}, {SIGXCPU, false},
        {SIGXFSZ, false}, {SIGPWR, false},  {SIGTERM, true},    {SIGQUIT, true},  {SIGUSR1, true},
    };
    for (const Case& c : kCases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            NoCoreDumps();
            const int out = fds[1];
            HostRestore::Add([out] { (void)!write(out, "A", 1); });
            HostRestore::Add([out] { (void)!write(out, "B", 1); });
            raise(c.sig);
            // Still alive: the request is only noted.
            (void)!write(out, HostRestore::StopSignal() == c.sig ? "-" : "?", 1);
            if (c.second)
                raise(c.sig);
            else
                HostRestore::EndBySignalIfAsked();
            _exit(0); // not reached: the signal ends the process
        }
        close(fds[1]);
        std::string written;
        char buf[8];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            written.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(written, "-BA") << "signal " << c.sig;
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << c.sig;
        EXPECT_EQ(WTERMSIG(status), c.sig);
    }
}

TEST(UnsavedWork, AGuardRescuesOnlyWhenAskedAndLeavesNothingBehind) {
    int rescued = 0;
    {
        RescueGuard guard([&] { ++rescued; });
        guard.Rescue();
        guard.Rescue(); // once only
    }
    {
        RescueGuard guard([&] { rescued += 10; });
    }
    UnsavedWork::RescueAll(); // nothing left to run
    EXPECT_EQ(rescued, 1);
}

// What a child process wrote into a pipe before it ended, and how it ended.
struct ChildEnd {
    std::string written;
    int status = 0;
};

template <typename Body> ChildEnd RunChild(Body body) {
    ChildEnd end;
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    char buf[8];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        end.written.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    EXPECT_EQ(waitpid(child, &end.status, 0), child);
    return end;
}

// A library that ends the process with exit() (as the display's client library does when the
// display server goes away) does not unwind: the registry rescues at exit, without the
// restorers.
TEST(UnsavedWork, AnExitFromInsideALibraryRescues) {
    const ChildEnd end = RunChild([](int out) {
        HostRestore::Add([out] { (void)!write(out, "B", 1); });
        UnsavedWork::Add([out] { (void)!write(out, "R", 1); });
        std::exit(1);
    });
    EXPECT_EQ(end.written, "R");
    ASSERT_TRUE(WIFEXITED(end.status));
    EXPECT_EQ(WEXITSTATUS(end.status), 1);
}

// A second signal, for a program that no longer polls: rescue first, then restore.
TEST(UnsavedWork, ASecondSignalRescuesBeforeRestoring) {
    const ChildEnd end = RunChild([](int out) {
        HostRestore::Add([out] { (void)!write(out, "B", 1); });
        UnsavedWork::Add([out] { (void)!write(out, "R", 1); });
        raise(SIGTERM);
        raise(SIGTERM);
    });
    EXPECT_EQ(end.written, "RB");
    ASSERT_TRUE(WIFSIGNALED(end.status));
    EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
}

// The faults and SIGABRT are left as they were (their default, or a sanitizer's report): they
// end the process where it stands, with nothing put back and nothing rescued, which could only
// fault again in a program that has gone wrong.
TEST(HostRestore, TheFaultsAndAbortAreNotTakenOver) {
    const RestoreGuard guard([] {});
    struct sigaction stop {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &stop), 0);
    ASSERT_NE(stop.sa_flags & SA_SIGINFO, 0) << "the stop signals' handler is installed";
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(sig, nullptr, &action), 0);
        const bool takenOver =
            (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == stop.sa_sigaction;
        EXPECT_FALSE(takenOver) << "signal " << sig;
    }
}

// A write past the host's file-size limit makes the host send SIGXFSZ to the writer: that is
// the write's failure (EFBIG), told by the write, and no request to stop. The same signal from
// another process asks the program to stop like SIGTERM.
TEST(HostRestore, SigxfszFromAWritePastTheLimitIsNoStopRequest) {
    const ScratchDirectory dir;
    const std::string path = dir / "big";
    const ChildEnd end = RunChild([&path](int out) {
        NoCoreDumps();
        HostRestore::Add([out] { (void)!write(out, "B", 1); });
        const rlimit small{16, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string bytes(32, 'x');
        const ssize_t first = write(fd, bytes.data(), bytes.size());
        const ssize_t second = write(fd, bytes.data(), bytes.size());
        const int error = errno;
        (void)!write(out, first == 16 && second < 0 && error == EFBIG ? "F" : "?", 1);
        (void)!write(out, HostRestore::StopSignal() == 0 ? "-" : "?", 1);
        const pid_t sender = fork();
        if (sender == 0) {
            kill(getppid(), SIGXFSZ);
            _exit(0);
        }
        waitpid(sender, nullptr, 0);
        (void)!write(out, HostRestore::StopSignal() == SIGXFSZ ? "S" : "?", 1);
        HostRestore::EndBySignalIfAsked();
    });
    EXPECT_EQ(end.written, "F-SB");
    ASSERT_TRUE(WIFSIGNALED(end.status));
    EXPECT_EQ(WTERMSIG(end.status), SIGXFSZ);
}

} // namespace
} // namespace qb
