#include "host/host_restore.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qb {

namespace {

// The registry is process-wide by nature: a signal reaches the process, not one machine.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<std::pair<int, std::function<void()>>> restorers;
    int nextId = 1;
    bool handlersInstalled = false;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The rescuers, apart from the restorers: at exit they run alone, since putting the display
// back from inside a failing display library could fail again.
Registry& TheRescuers() {
    static Registry rescuers;
    return rescuers;
}

void RescueAtExit() {
    UnsavedWork::RescueAll();
}

int AddTo(Registry& r, std::function<void()> entry) {
    std::lock_guard lock(r.mutex);
    const int id = r.nextId++;
    r.restorers.emplace_back(id, std::move(entry));
    return id;
}

std::function<void()> TakeFrom(Registry& r, int id) {
    std::lock_guard lock(r.mutex);
    for (auto it = r.restorers.begin(); it != r.restorers.end(); ++it) {
        if (it->first == id) {
            std::function<void()> entry = std::move(it->second);
            r.restorers.erase(it);
            return entry;
        }
    }
    return {};
}

void RunAllOf(Registry& r) {
    for (;;) {
        std::function<void()> entry;
        {
            std::lock_guard lock(r.mutex);
            if (r.restorers.empty()) {
                return;
            }
            entry = std::move(r.restorers.back().second);
            r.restorers.pop_back();
        }
        if (entry) {
            entry();
        }
    }
}

volatile std::sig_atomic_t stopSignal = 0;
// The pipe a stop request is announced on: the handler writes one byte to [1].
int stopPipe[2] = {-1, -1};

// The signals that ask the program to stop: the terminal's (hang-up, Ctrl+C, Ctrl+\), the
// polite end (SIGTERM), the user's own two, the timers nobody set here, the CPU and file-size
// limits and a failing power supply. Anything else keeps its default: the faults and SIGABRT
// end the process where it stands, for a core dump that shows the fault.
constexpr int kStopSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR};

// Whether the host raised SIGXFSZ for a write of this process past its file-size limit. The
// write then fails with EFBIG, which its caller reports as it reports a full disk; only a
// SIGXFSZ that another process sent asks the program to stop. The host sends it as from this
// process itself, and nothing here sends itself SIGXFSZ.
bool FromAWritePastTheSizeLimit(int sig, const siginfo_t* info) {
    return sig == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == getpid();
}

void OnSignal(int sig, siginfo_t* info, void*) {
    if (FromAWritePastTheSizeLimit(sig, info)) {
        return;
    }
    if (stopSignal == 0) {
        stopSignal = sig;
        if (stopPipe[1] >= 0) {
            const int saved = errno;
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
            errno = saved;
        }
        return;
    }
    UnsavedWork::RescueAll();
    HostRestore::RunAll();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    // Until the stop signals' handler takes it over, which lets such a write fail as well.
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

int HostRestore::Add(std::function<void()> restore) {
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        if (!r.handlersInstalled) {
            r.handlersInstalled = true;
            if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
                stopPipe[0] = stopPipe[1] = -1;
            }
            struct sigaction action {};
            action.sa_sigaction = OnSignal;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&action.sa_mask);
            for (const int sig : kStopSignals) {
                sigaction(sig, &action, nullptr);
            }
        }
    }
    return AddTo(r, std::move(restore));
}

void HostRestore::RunAndRemove(int id) {
    if (std::function<void()> restore = TakeFrom(TheRegistry(), id)) {
        restore();
    }
}

void HostRestore::RunAll() {
    RunAllOf(TheRegistry());
}

int UnsavedWork::Add(std::function<void()> rescue) {
    Registry& r = TheRescuers();
    {
        std::lock_guard lock(r.mutex);
        if (!r.handlersInstalled) {
            r.handlersInstalled = true;
            std::atexit(RescueAtExit);
        }
    }
    return AddTo(r, std::move(rescue));
}

void UnsavedWork::Remove(int id) {
    TakeFrom(TheRescuers(), id);
}

void UnsavedWork::RunAndRemove(int id) {
    if (std::function<void()> rescue = TakeFrom(TheRescuers(), id)) {
        rescue();
    }
}

void UnsavedWork::RescueAll() {
    RunAllOf(TheRescuers());
}

int HostRestore::StopSignal() {
    return stopSignal;
}

int HostRestore::StopSignalFd() {
    return stopPipe[0];
}

void HostRestore::EndBySignalIfAsked() {
    const int sig = stopSignal;
    if (sig == 0) {
        return;
    }
    RunAll();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace qb
