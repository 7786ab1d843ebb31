// exec of another program, a program started to outlive this one, and the descriptors the
// process has left.
#include "host/host_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {

namespace {

// A program's words as exec takes them: its path, then `args`, then the null that ends them;
// the pointers point into `words`.
std::vector<char*> ArgvOf(std::vector<std::string>& words, const std::string& path,
                          const std::vector<std::string>& args) {
    words.push_back(path);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

HostStatus ReplaceProcess(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::vector<char*> argv = ArgvOf(words, path, args);
    // What this process wrote must not be lost with it.
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    return {errno};
}

HostStatus StartDetached(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::vector<char*> argv = ArgvOf(words, path, args);
    // The program's exec failure comes back through the pipe, closed by a successful exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return {errno};
    }
    std::fflush(nullptr);
    // Two forks: the first child starts a session and ends at once, so that the program, its
    // child, is nobody's child here (no zombie is left when it ends) and can never take a
    // controlling terminal. Only async-signal-safe calls run between fork and exec.
    const pid_t first = fork();
    if (first < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return {error};
    }
    if (first == 0) {
        close(report[0]);
        int error = 0;
        if (setsid() < 0) {
            error = errno;
        } else if (const pid_t program = fork(); program < 0) {
            error = errno;
        } else if (program == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) {
                error = errno;
            } else {
                if (null > 2) {
                    close(null);
                }
                execv(argv[0], argv.data());
                error = errno;
            }
        } else {
            _exit(0);
        }
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int waited = 0;
    while (waitpid(first, &waited, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        return {error};
    }
    return {};
}

HostStatus DescriptorsLeft(int count) {
    std::vector<int> opened;
    HostStatus status;
    while (static_cast<int>(opened.size()) < count) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            status = {errno};
            break;
        }
        opened.push_back(fd);
    }
    for (const int fd : opened) {
        close(fd);
    }
    rlimit limit{};
    if (status.error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY) {
        status.why = std::string(std::strerror(EMFILE)) + " (this process may have " +
                     std::to_string(limit.rlim_cur) + ")";
    }
    return status;
}

} // namespace qb
