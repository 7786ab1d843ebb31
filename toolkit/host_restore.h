// Puts back what the platform changed on the host (the window's display mode, a serial
// port's terminal settings, a pending print job) on every way out: a normal end, a fatal
// error and the signals SIGINT, SIGTERM and SIGHUP. Restorers run once, newest first; after a
// signal they run and the signal is raised again with its default action.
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
