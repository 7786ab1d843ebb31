// A piece of a test run in a child process of its own under a time limit, for faults that show
// as a hang: an open that waits for a pipe's other end for ever ends that child by SIGALRM, and
// the test sees a time-out instead of hanging.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace qb::testing {

// How a child run ended.
struct ChildEnd {
    bool exited = false;   // it exited, with `status`
    int status = -1;       // the body's return, or the program's exit status
    bool timedOut = false; // the time limit ended it
    int signal = 0;        // the signal that ended it, when it did not exit
    std::string err;       // what it wrote on stderr
};

// Runs `body` (returning the exit status) in a forked child that the limit ends; waits for it.
// Only the return value and stderr come back: the child's gtest assertions stay in the child.
template <typename Body> ChildEnd RunInChildWithin(unsigned limitSeconds, Body body) {
    ChildEnd end;
    std::FILE* err = std::tmpfile();
    if (err == nullptr) {
        end.err = "no temporary file";
        return end;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGALRM, SIG_DFL);
        alarm(limitSeconds);
        dup2(fileno(err), STDERR_FILENO);
        int status = 125;
        try {
            status = body();
        } catch (...) {
            status = 126;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int wait = 0;
    if (child > 0 && waitpid(child, &wait, 0) == child) {
        end.exited = WIFEXITED(wait);
        end.status = end.exited ? WEXITSTATUS(wait) : -1;
        end.signal = WIFSIGNALED(wait) ? WTERMSIG(wait) : 0;
        end.timedOut = end.signal == SIGALRM;
    }
    std::rewind(err);
    char chunk[4096];
    for (size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, err)) > 0;) {
        end.err.append(chunk, n);
    }
    std::fclose(err);
    return end;
}

} // namespace qb::testing
