#include "host_restore.h"

#include <csignal>
#include <mutex>
#include <utility>
#include <vector>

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

volatile std::sig_atomic_t stopSignal = 0;

void OnSignal(int sig) {
    if (stopSignal == 0) {
        stopSignal = sig;
        return;
    }
    HostRestore::RunAll();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

int HostRestore::Add(std::function<void()> restore) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (!r.handlersInstalled) {
        r.handlersInstalled = true;
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(sig, OnSignal);
        }
    }
    const int id = r.nextId++;
    r.restorers.emplace_back(id, std::move(restore));
    return id;
}

void HostRestore::RunAndRemove(int id) {
    Registry& r = TheRegistry();
    std::function<void()> restore;
    {
        std::lock_guard lock(r.mutex);
        for (auto it = r.restorers.begin(); it != r.restorers.end(); ++it) {
            if (it->first == id) {
                restore = std::move(it->second);
                r.restorers.erase(it);
                break;
            }
        }
    }
    if (restore) {
        restore();
    }
}

void HostRestore::RunAll() {
    Registry& r = TheRegistry();
    for (;;) {
        std::function<void()> restore;
        {
            std::lock_guard lock(r.mutex);
            if (r.restorers.empty()) {
                return;
            }
            restore = std::move(r.restorers.back().second);
            r.restorers.pop_back();
        }
        if (restore) {
            restore();
        }
    }
}

int HostRestore::StopSignal() {
    return stopSignal;
}

void HostRestore::EndBySignalIfAsked() {
    const int sig = stopSignal;
    if (sig == 0) {
        return;
    }
    RunAll();
    // Without the default action back in place, raise would enter OnSignal as a second signal.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace qb
