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

void OnSignal(int sig) {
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

int HostRestore::Add(std::function<void()> restore) {
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        if (!r.handlersInstalled) {
            r.handlersInstalled = true;
            if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
                stopPipe[0] = stopPipe[1] = -1;
            }
            for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
                std::signal(sig, OnSignal);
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
