// Puts back what the platform changed on the host (the window, a serial port's terminal
// settings, a pending print job) on every way out: a normal end, a fatal error and the
// signals SIGINT, SIGTERM and SIGHUP. Restorers run once, newest first.
//
// A first signal only asks the program to stop: the machines see the request at their next
// poll or pause and end the program normally, so every restorer runs in ordinary code, not
// inside a signal handler (SDL and the C library are not safe there). The program's entry
// then ends the process by the same signal. A second signal, for a program that no longer
// polls, runs the restorers at once and ends the process by the signal.
#pragma once

#include <functional>

namespace qb {

class HostRestore {
public:
    // Adds a restorer; returns its id. Installs the signal handlers on first use.
    static int Add(std::function<void()> restore);
    // Runs and removes one restorer (the owner's normal clean-up path).
    static void RunAndRemove(int id);
    // Runs every restorer that is left.
    static void RunAll();

    // The signal that asked the program to stop, 0 while none has.
    static int StopSignal();
    // A descriptor that becomes readable when a signal asks the program to stop, for a wait
    // that must end then; -1 before the handlers are installed or when the host gave none.
    static int StopSignalFd();
    // At the program's end: if a signal asked it to stop, runs what is left and ends the
    // process by that signal, so that its parent sees how it ended. Otherwise returns.
    static void EndBySignalIfAsked();
};

// Owns one restorer for a scope: runs it when the scope ends.
class RestoreGuard {
public:
    explicit RestoreGuard(std::function<void()> restore)
        : id_(HostRestore::Add(std::move(restore))) {}
    ~RestoreGuard() { HostRestore::RunAndRemove(id_); }
    RestoreGuard(const RestoreGuard&) = delete;
    RestoreGuard& operator=(const RestoreGuard&) = delete;

private:
    int id_;
};

} // namespace qb
