// The window tests' processes: an Xvfb server of the test's own on a display it picks, and
// programs (the datebook command, xdotool) started on it and waited for with a time limit.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::window_test {

// Starts `argv` with `env` ("NAME=value") added to the environment, in `folder` (when not
// empty), its output appended to `logPath` (when not empty), and `inChild` run in the new
// process just before the program starts (to limit it, say). Returns the process id, or -1.
inline pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& folder = "", const std::string& logPath = "",
                   const std::function<void()>& inChild = {}) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (!logPath.empty()) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        _exit(127);
    }
    for (const std::string& setting : env) {
        const size_t equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    if (inChild) {
        inChild();
    }
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// How the process ended (waitpid's status), waiting at most `limit`; nullopt when it is still
// running then.
inline std::optional<int> WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return status;
        }
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The exit status of the process, waiting at most `limit`; nullopt when it is still running
// then (or ended by a signal).
inline std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const std::optional<int> status = WaitForEnd(pid, limit);
    if (status && WIFEXITED(*status)) {
        return WEXITSTATUS(*status);
    }
    return std::nullopt;
}

// Ends a process that is still running.
inline void Stop(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    if (!WaitForEnd(pid, std::chrono::seconds(5))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// An Xvfb server that lives as long as the object, on a display number the server picks
// itself (-displayfd), so that tests running side by side never share one. Its one screen is
// `width` x `height`, 24 bits deep.
class Xvfb {
public:
    explicit Xvfb(int width = 800, int height = 600) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp(QUILLBOOK_XVFB_PROGRAM, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                   screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd reader{fds[0], POLLIN, 0};
        while (poll(&reader, 1, 20000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb() { Stop(pid_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace qb::window_test
