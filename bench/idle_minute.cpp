// idle_minute: what a minute of waiting on datebook's main screen costs, in wake-ups and CPU.
//
//   idle_minute               the headless machine over a scripted virtual minute (no display
//                             needed): the machine's rests (its wake-ups), reads and frames,
//                             and the CPU time the minute took, the median of five runs
//   idle_minute --desktop [S] the desktop machine on the display for S seconds (default 60)
//                             after a settling time of 3 s: the wake-ups (voluntary context
//                             switches) and CPU time (the scheduler's run time in nanoseconds)
//                             of all the program's threads, and its peak resident memory
//
// Run from the build tree, so that the suite fonts are found in its data folder.
#include "datebook.h"
#include "desktop/sdl_desktop_machine.h"
#include "headless_machine.h"
#include "host/data_folder.h"
#include "host/host_restore.h"
#include "host/program_end.h"
#include "machine_settings.h"
#include "startup.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

int64_t CpuNanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int Headless() {
    constexpr int kRuns = 5;
    std::vector<int64_t> cpu;
    qb::WaitCounters counters;
    for (int run = 0; run < kRuns; ++run) {
        qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 10, 0, 0, 0});
        pc.idleLimitMicros = 2000000;
        pc.At(60000000).Key("\x1B");
        qb::Datebook db(pc, qb::DataFolderFor(qb::ExecutablePath()));
        const int64_t start = CpuNanos(CLOCK_PROCESS_CPUTIME_ID);
        try {
            qb::RunDatebook(db, {});
        } catch (const qb::ProgramExit&) {
        } catch (const qb::FatalError& e) {
            std::cerr << "idle_minute: " << e.what() << "\n";
            return 1;
        }
        cpu.push_back(CpuNanos(CLOCK_PROCESS_CPUTIME_ID) - start);
        counters = pc.waitCounters();
    }
    std::sort(cpu.begin(), cpu.end());
    std::printf("headless main screen, one virtual minute (start-up included):\n"
                "  wake-ups (rests)   %llu\n  reads              %llu\n  frames             %llu\n"
                "  CPU                %.3f ms (median of %d runs)\n",
                static_cast<unsigned long long>(counters.rests),
                static_cast<unsigned long long>(counters.servicePoints),
                static_cast<unsigned long long>(counters.frames),
                static_cast<double>(cpu[kRuns / 2]) / 1e6, kRuns);
    return 0;
}

// Run time and voluntary context switches of every thread of the process but one.
struct ThreadFigures {
    int64_t runNanos = 0;
    int64_t wakeUps = 0;
    int threads = 0;
};

ThreadFigures Figures(long skipTid) {
    ThreadFigures f;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(skipTid))
            continue;
        std::ifstream sched(task.path() / "schedstat");
        int64_t run = 0;
        sched >> run;
        f.runNanos += run;
        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                int64_t n = 0;
                status >> n;
                f.wakeUps += n;
            }
        }
        ++f.threads;
    }
    return f;
}

std::string PeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return line.substr(6);
    }
    return "?";
}

int Desktop(int seconds) {
    std::thread meter([seconds] {
        const long self = syscall(SYS_gettid);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const ThreadFigures before = Figures(self);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const ThreadFigures after = Figures(self);
        const double cpuNs = static_cast<double>(after.runNanos - before.runNanos);
        std::printf("desktop main screen, %d s after 3 s of settling, %d threads:\n"
                    "  wake-ups           %.2f a second (voluntary context switches)\n"
                    "  CPU                %.0f ns a second, %.4f%% of a core\n"
                    "  peak RSS          %s\n",
                    seconds, after.threads,
                    static_cast<double>(after.wakeUps - before.wakeUps) / seconds, cpuNs / seconds,
                    cpuNs / seconds / 1e7, PeakResident().c_str());
        std::fflush(stdout);
        kill(getpid(), SIGTERM); // the program ends as on any stop request
    });
    int status = 0;
    try {
        qb::DesktopMachine pc(qb::LoadMachineSettings(std::cerr));
        status = qb::RunDatebook(pc, qb::DataFolderFor(qb::ExecutablePath()), {});
    } catch (const qb::ProgramExit& exit) {
        status = exit.status;
    } catch (const qb::FatalError& e) {
        std::cerr << "idle_minute: " << e.what() << "\n";
        meter.detach();
        return 1;
    }
    meter.join();
    return status == 128 + SIGTERM ? 0 : status;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--desktop") {
        return Desktop(args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 60);
    }
    if (!args.empty()) {
        std::cerr << "usage: idle_minute [--desktop [SECONDS]]\n";
        return 2;
    }
    return Headless();
}
