// A second file system for tests of files that lie on another volume than the home trash (a USB
// stick, a second disk): a tmpfs of the test's own, mounted in a child process that has a mount
// namespace of its own (as root; else also a user namespace, with the user's own ids), so that
// nothing outside the child ever sees it and it goes with the child.
#pragma once

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::testing {

namespace second_volume {

// The child's exit status when it could not have the file system; its pipe says why.
constexpr int kUnavailable = 77;

inline bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// In the child: a private mount namespace with a tmpfs on `top`; empty, or why not.
inline std::string Enter(const std::string& top, uid_t uid, gid_t gid) {
    const auto failed = [](const std::string& what) { return what + ": " + std::strerror(errno); };
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return failed("no mount namespace");
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return failed("no user and mount namespace");
        }
        if (!WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map",
                       std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map",
                       std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return failed("the user namespace takes no ids");
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failed("the mounts cannot be made private");
    }
    if (mount("quillbook-test", top.c_str(), "tmpfs", 0, "mode=0755") != 0) {
        return failed("no tmpfs");
    }
    return {};
}

} // namespace second_volume

// Runs `body` in a child process, given the top folder of a fresh, empty tmpfs; its checks are
// reported in the child and the test fails here when any failed. Returns why, when no second
// file system can be had (the caller skips); the environment and current directory are the
// test's.
inline std::optional<std::string>
OnSecondVolume(const std::function<void(const std::string& top)>& body) {
    ScratchDirectory mountPoint;
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        return std::string("no pipe: ") + std::strerror(errno);
    }
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(told[0]);
        close(told[1]);
        return std::string("no child process: ") + std::strerror(errno);
    }
    if (child == 0) {
        close(told[0]);
        const std::string why = second_volume::Enter(mountPoint.path(), uid, gid);
        if (!why.empty()) {
            const ssize_t ignored = write(told[1], why.data(), why.size());
            static_cast<void>(ignored);
            _exit(second_volume::kUnavailable);
        }
        try {
            body(mountPoint.path());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "on the second volume: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "on the second volume: an exception";
        }
        std::cout.flush();
        std::fflush(nullptr);
        // Never back into the test program: the child ends here, its mounts with it.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    close(told[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = read(told[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        why.append(buffer, static_cast<size_t>(n));
    }
    close(told[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == second_volume::kUnavailable) {
        return why;
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the checks on the second volume failed (above), wait status " << status;
    return std::nullopt;
}

} // namespace qb::testing
