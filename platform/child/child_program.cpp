// Running a child program on the machine's console: the program is found, started with its
// argument vector (never through a shell), given the display memory and the input, and waited
// for while its pictures are shown. The wait is the machine's own input reads: it rests while
// neither the host nor the child has anything for it, and the child's messages, its link
// closing and its end wake it.
#include "child/child_program.h"

#include "child/console_link.h"
#include "host/data_folder.h"
#include "machine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qb {

namespace {

// How long a child asked to stop (SIGTERM) gets to put its devices back before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(5);
// Where the host gives no descriptor for a process's end: how soon the machine looks again for
// the end of a child whose link has closed (it is on its way out).
constexpr int64_t kChildEndLookMicros = 10000;

// A descriptor that turns readable when the process ends (a pidfd, close-on-exec), or -1 where
// the host has none.
int ProcessEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

bool IsExecutable(const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Ends a child that is still running when the wait is left early (the parent is stopped by a
// signal or ends with an error): asked first, killed if it does not go.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    void Release() { pid_ = -1; }

private:
    pid_t pid_;
};

} // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name,
                                                 const std::filesystem::path& self,
                                                 const std::string& searchPath) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> candidates;
    if (!self.empty()) {
        candidates.push_back(self.parent_path() / name);
        candidates.push_back(self.parent_path().parent_path() / name / name);
    }
    size_t start = 0;
    while (start <= searchPath.size()) {
        const size_t end = searchPath.find(':', start);
        const std::string folder =
            searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) {
            candidates.push_back(std::filesystem::path(folder) / name);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    for (const auto& candidate : candidates) {
        if (IsExecutable(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

Machine::ChildRun Machine::RunChild(const std::vector<std::string>& argv) {
    ChildRun run = RunChildOnConsole(argv);
    if (!run.started) {
        std::cerr << ExecutablePath().filename().string() << ": " << run.error << "\n";
    }
    return run;
}

Machine::ChildRun Machine::RunChildOnConsole(const std::vector<std::string>& argv) {
    ChildRun run;
    if (argv.empty()) {
        run.error = "no program named";
        return run;
    }
    const char* pathVariable = std::getenv("PATH");
    const std::filesystem::path self = ExecutablePath();
    const auto program = FindProgram(argv[0], self, pathVariable != nullptr ? pathVariable : "");
    if (!program) {
        run.error = argv[0] + ": not found beside " + self.filename().string() + " or on PATH";
        return run;
    }
    run.found = true;

    std::string reason;
    auto display = SharedDisplay::Create(reason);
    if (!display) {
        run.error = reason;
        return run;
    }
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        run.error = std::string("no link to the child: ") + std::strerror(errno);
        return run;
    }
    ConsoleLink link(ends[0]);
    display->Store(vga_);

    // The child's ends are moved to where it looks for them. Copies above them first, so
    // that neither already sits at its place (a dup2 onto itself would keep close-on-exec).
    const int socketCopy = fcntl(ends[1], F_DUPFD_CLOEXEC, kConsoleDisplayFd + 1);
    const int displayCopy = fcntl(display->fd(), F_DUPFD_CLOEXEC, kConsoleDisplayFd + 1);
    close(ends[1]);
    if (socketCopy < 0 || displayCopy < 0) {
        run.error = std::string("no link to the child: ") + std::strerror(errno);
        if (socketCopy >= 0) {
            close(socketCopy);
        }
        if (displayCopy >= 0) {
            close(displayCopy);
        }
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socketCopy, kConsoleSocketFd);
    posix_spawn_file_actions_adddup2(&actions, displayCopy, kConsoleDisplayFd);

    std::vector<std::string> environment;
    const std::string prefix = std::string(kConsoleVariable) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) {
            environment.emplace_back(*e);
        }
    }
    environment.push_back(prefix + ConsoleVariableValue(mouse_.installed));
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program->c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(socketCopy);
    close(displayCopy);
    if (spawned != 0) {
        run.error = program->string() + ": cannot start: " + std::strerror(spawned);
        return run;
    }
    ChildGuard guard(pid);

    // What wakes this machine's rests while the child runs: its link, and its end.
    const int endFd = ProcessEndFd(pid);
    struct ChildWatch {
        Machine& pc;
        int endFd;
        ~ChildWatch() {
            pc.childRunning_ = false;
            pc.childWakeFds_.clear();
            if (endFd >= 0) {
                close(endFd);
            }
        }
    } watch{*this, endFd};
    childRunning_ = true;
    childWakeFds_ = {link.fd()};
    if (endFd >= 0) {
        childWakeFds_.push_back(endFd);
    }

    // The pointer is the child's while it runs.
    const int parentPointer = mouse_.showCounter();
    int16_t lastX = -1;
    int16_t lastY = -1;
    uint16_t lastButtons = 0xFFFF;
    int lastShift = -1;
    bool stopped = false;
    int status = 0;
    for (;;) {
        // An input read like the program's own: once nothing has happened for a while, the
        // machine rests until host input, a message from the child, its end or a deadline.
        Poll();
        if (closeRequested_ && !stopped) {
            // The window is being closed: the child ends first, putting its devices back; the
            // close stays with this program (as its Esc key).
            closeRequested_ = false;
            stopped = true;
            kill(pid, SIGTERM);
        }
        if (!stopped) {
            // Every key the host gave, in order: the ones in the BIOS buffer and the ones
            // still queued behind it.
            for (FeedKeys(); const auto key = keyboard_.Pop(); FeedKeys()) {
                ConsoleMessage m;
                m.kind = ConsoleMessage::Kind::Key;
                m.character = key->character;
                m.scan = key->scan;
                link.Send(m);
            }
            if (keyboard_.shiftState != lastShift) {
                lastShift = keyboard_.shiftState;
                ConsoleMessage m;
                m.kind = ConsoleMessage::Kind::Shift;
                m.shift = keyboard_.shiftState;
                link.Send(m);
            }
            int16_t x = 0;
            int16_t y = 0;
            uint16_t buttons = 0;
            mouse_.State(x, y, buttons);
            if (x != lastX || y != lastY || buttons != lastButtons) {
                lastX = x;
                lastY = y;
                lastButtons = buttons;
                ConsoleMessage m;
                m.kind = ConsoleMessage::Kind::Mouse;
                m.x = x;
                m.y = y;
                m.buttons = buttons;
                link.Send(m);
            }
        }
        while (const auto m = link.Receive()) {
            if (m->kind == ConsoleMessage::Kind::Frame) {
                display->LoadInto(vga_);
                mouse_.SetShowCounter(m->pointerShown ? 0 : -1);
            } else if (m->kind == ConsoleMessage::Kind::Bell) {
                Bell();
            }
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (link.closed()) {
            // The child is on its way out. Its link's hang-up stays readable, so it wakes no
            // more rests: the end itself does, or, where the host gives no descriptor for it,
            // a look a moment later.
            std::erase(childWakeFds_, link.fd());
            if (endFd < 0) {
                WakeBy(MonotonicMicros() + kChildEndLookMicros);
            }
        }
    }
    guard.Release();
    // The child's last picture is the screen now, whatever it sent before it went.
    display->LoadInto(vga_);
    mouse_.SetShowCounter(parentPointer);
    run.started = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace qb
