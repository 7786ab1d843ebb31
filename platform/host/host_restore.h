// Puts back what the platform changed on the host (the window, a serial port's terminal
// settings, a pending print job) on every way out: a normal end, a fatal error and the
// signals that ask a program to stop (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ from another process, SIGPWR). Restorers run
// once, newest first. The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) and SIGABRT keep
// their default.
//
// Rescuers are the other half: they keep what the user has not saved (a note being edited)
// when the program must end. An owner that sees the program end (it unwinds through the
// owner) runs its own rescuer on the way (RescueGuard); the registry runs whatever is left when
// the process ends without unwinding:
// on a second signal, before the restorers, and at exit() called from inside a library (the
// display's client library ends the process that way when the display server goes away).
//
// A first signal only asks the program to stop: the machines see the request at their next
// poll or pause and end the program normally, so every restorer runs in ordinary code, not
// inside a signal handler (SDL and the C library are not safe there). The program's entry
// then ends the process by the same signal. A second signal, for a program that no longer
// polls, runs the restorers at once and ends the process by the signal.
#pragma once

#include <functional>

namespace qb {

// Makes the two signals that a write itself can raise fail the write instead, for this
// process and the programs it starts: SIGPIPE (the reader of a pipe has gone: EPIPE) and
// SIGXFSZ (past the host's file-size limit: EFBIG). A stderr whose reader quit, a printer pipe
// whose reader left and a note too large for the limit are then each a write that failed,
// reported where it matters, and never the end of the program with its unsaved text lost.
// Every program calls it first.
void IgnoreWriteSignals();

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

// Keeps unsaved work when the program ends in a way its owner does not see.
class UnsavedWork {
public:
    // Adds a rescuer; returns its id. Installs the exit hook on first use.
    static int Add(std::function<void()> rescue);
    // Removes a rescuer without running it.
    static void Remove(int id);
    // Runs and removes one rescuer.
    static void RunAndRemove(int id);
    // Runs every rescuer that is left, newest first.
    static void RescueAll();
};

// Owns one rescuer for a scope: the registry holds it while the scope lasts, and the owner
// runs it (Rescue) on its way out when the program is ending. The rescuer must not throw.
class RescueGuard {
public:
    explicit RescueGuard(std::function<void()> rescue) : id_(UnsavedWork::Add(std::move(rescue))) {}
    ~RescueGuard() { UnsavedWork::Remove(id_); }
    RescueGuard(const RescueGuard&) = delete;
    RescueGuard& operator=(const RescueGuard&) = delete;

    // Runs the rescuer now, once.
    void Rescue() { UnsavedWork::RunAndRemove(id_); }

private:
    int id_;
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
