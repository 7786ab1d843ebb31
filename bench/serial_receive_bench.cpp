// What receiving a 115,200 bit/s line costs: a writer paced at 11,520 bytes a second writes
// 80-byte lines (78 characters, CR, LF) into a pseudo-terminal's master for N seconds, and a
// child process reads the slave. Case A is `cat` on the slave in raw mode, its output counted
// through a pipe; case B is the dialer's receive path: this program again, opening the slave as
// COM1 through the serial module and taking lines with ComReadLine, on a machine of its own
// that rests in real time as the desktop machine does on its display (a ppoll on the line's
// wake descriptors and the next deadline). For each case: the child's CPU (user + system, from
// wait4), its voluntary context switches (its wake-ups), and the bytes delivered against those
// sent, as min/median/max over R runs, then the ratio ours/cat.
//
// With --desktop, a third case: the same receive path on the desktop machine (an SDL window on
// the X display, Xvfb will do), each line drawn on its screen as the dialer's window shows
// what comes in; beside its CPU, wake-ups and bytes, the frames it presented a second against
// the display's refresh, which they must not pass however many lines arrive.
//
//   serial_receive_bench [SECONDS [RUNS]] [--desktop]       (defaults 60 and 3)
#include "desktop/sdl_desktop_machine.h"
#include "host/host_clock.h"
#include "host/host_io.h"
#include "host/host_restore.h"
#include "machine.h"
#include "machine_settings.h"
#include "serial_port.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kLineBytes = 80;
constexpr int kBytesPerSecond = 11520;
constexpr auto kLineInterval =
    std::chrono::microseconds(int64_t{kLineBytes} * 1000000 / kBytesPerSecond);
// After the writer stops: time for the reader to take what is still in the pty, then the
// master closes and the reader ends.
constexpr auto kDrainGrace = std::chrono::seconds(2);

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A machine with no screen and no keyboard that rests in real time: until a host line's next
// character can be taken, the stop signal, or the next deadline.
class RealTimeMachine : public qb::Machine {
public:
    using Machine::Machine;
    void Bell() override {}
    int64_t MonotonicMicros() override { return SteadyMicros(); }

protected:
    qb::LocalTime ClockNow() override { return qb::HostLocalTime(); }
    bool TakeHostInput() override { return false; }
    void Present(bool) override {}
    void PresentHeld() override {}
    void Rest(std::optional<int64_t> deadline) override {
        std::vector<pollfd> fds;
        if (const int stopFd = qb::HostRestore::StopSignalFd();
            stopFd >= 0 && qb::HostRestore::StopSignal() == 0) {
            fds.push_back(pollfd{stopFd, POLLIN, 0});
        }
        for (const int fd : io_.ReceiveWakeFds()) {
            fds.push_back(pollfd{fd, POLLIN, 0});
        }
        timespec timeout{};
        timespec* wait = nullptr;
        if (deadline) {
            timeout = qb::WaitTimespec(*deadline - SteadyMicros());
            wait = &timeout;
        }
        (void)ppoll(fds.data(), fds.size(), wait, nullptr);
    }
};

// Case B's child (and case C's on the desktop machine): lines from COM1 on `slave` until a
// wait of 16 ticks (about 0.9 s) brings nothing; prints the bytes taken (each line's text with
// its CR and LF) and the frames presented. On the desktop each line is drawn on the screen,
// one text row after another.
int ReceiveOnComPort(const char* slave, bool desktop) {
    qb::MachineSettings settings;
    settings.sound = false;
    settings.lpt1 = "file:/dev/null";
    settings.com[0] = slave;
    std::unique_ptr<qb::Machine> machine;
    if (desktop) {
        machine = std::make_unique<qb::DesktopMachine>(settings);
    } else {
        machine = std::make_unique<RealTimeMachine>(settings);
    }
    qb::Machine& pc = *machine;
    qb::SerialModule m(pc);
    qb::ComOpen(m, "COM1:115200,N,8,1,RB1024");
    if (qb::ComResult(m) != qb::kComOk) {
        std::fprintf(stderr, "COM1 on %s did not open: code %d\n", slave, qb::ComResult(m));
        return 1;
    }
    int64_t bytes = 0;
    int16_t row = 1;
    std::string line;
    for (;;) {
        line.clear();
        qb::ComReadLine(m, line, 1);
        if (qb::ComResult(m) != qb::kComOk) {
            bytes += static_cast<int64_t>(line.size());
            break;
        }
        bytes += static_cast<int64_t>(line.size()) + 2;
        if (desktop) {
            pc.LocateCursor(row, 1);
            pc.CellTextOut(line.substr(0, 80), 15);
            row = static_cast<int16_t>(row % 30 + 1);
        }
    }
    qb::ComClose(m);
    std::printf("%lld %llu\n", static_cast<long long>(bytes),
                static_cast<unsigned long long>(pc.waitCounters().frames));
    return 0;
}

std::string LineText(int n) {
    char head[16];
    std::snprintf(head, sizeof head, "%06d ", n % 1000000);
    std::string text = head;
    for (size_t k = text.size(); k < kLineBytes - 2; ++k) {
        text.push_back(static_cast<char>('A' + (n + static_cast<int>(k)) % 26));
    }
    return text + "\r\n";
}

enum class Reader { Cat, Ours, OursOnDesktop };

const char* NameOf(Reader reader) {
    switch (reader) {
    case Reader::Cat:
        return "cat";
    case Reader::Ours:
        return "ours";
    case Reader::OursOnDesktop:
        return "desktop";
    }
    return "";
}

struct Figures {
    double cpuSeconds = 0;
    long wakeUps = 0;
    int64_t sent = 0;
    int64_t delivered = 0;
    double framesPerSecond = 0; // on the desktop
};

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// One run: a fresh pty, the child started on its slave, the paced writer on the master for
// `seconds`, then the drain, the master closed and the child waited for.
Figures RunOnce(Reader reader, int seconds, const char* self) {
    const bool ours = reader != Reader::Cat;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        Fail("posix_openpt");
    }
    const std::string slavePath = ptsname(master);
    // Held open so that the line stays up between the child's opens; in raw mode for cat.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        Fail("open slave");
    }
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    tcsetattr(slave, TCSANOW, &t);

    int out[2];
    if (pipe(out) != 0) {
        Fail("pipe");
    }
    const pid_t child = fork();
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        close(master);
        if (ours) {
            close(slave);
            execl(self, self, reader == Reader::OursOnDesktop ? "--receive-desktop" : "--receive",
                  slavePath.c_str(), static_cast<char*>(nullptr));
        } else {
            // cat ends with an input error when the master closes: expected, not shown.
            dup2(slave, STDIN_FILENO);
            close(slave);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            execlp("cat", "cat", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(out[1]);

    // What comes out of the child: cat's bytes, counted; our child's one line, kept.
    std::atomic<int64_t> outBytes{0};
    std::string outText;
    std::thread counter([&] {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            outBytes += got;
            if (ours) {
                outText.append(buffer, static_cast<size_t>(got));
            }
        }
    });

    // Our child opens the line itself: give it a moment before the first byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Figures f;
    const int lines = seconds * kBytesPerSecond / kLineBytes;
    auto next = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    bool ended = false;
    for (int n = 0; n < lines; ++n) {
        std::this_thread::sleep_until(next);
        // A reader that ended early (its wait for a line timed out) takes nothing more: the
        // writer stops instead of blocking on a full pty, and the figures show what was lost.
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
            std::fprintf(stderr, "%s ended before the writer\n", NameOf(reader));
            break;
        }
        const std::string text = LineText(n);
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = write(master, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                Fail("write master");
            }
            done += static_cast<size_t>(put);
        }
        f.sent += static_cast<int64_t>(text.size());
        next += kLineInterval;
    }
    // Sent in all, as the share delivered counts it: what the writer did not get to counts too.
    f.sent = int64_t{lines} * kLineBytes;
    std::this_thread::sleep_for(kDrainGrace);
    close(master);
    close(slave);

    while (!ended && wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    counter.join();
    close(out[0]);
    // cat's status is 1 after the input error that ends it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > (ours ? 0 : 1)) {
        std::fprintf(stderr, "%s ended with status %d\n", ours ? "the receiver" : "cat", status);
    }
    f.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.wakeUps = usage.ru_nvcsw;
    if (ours) {
        long long delivered = 0;
        unsigned long long frames = 0;
        if (std::sscanf(outText.c_str(), "%lld %llu", &delivered, &frames) == 2) {
            f.delivered = delivered;
            // Over the writer's seconds: the frames of the drain and the last wait count too,
            // so the figure is, if anything, high.
            f.framesPerSecond = static_cast<double>(frames) / seconds;
        }
    } else {
        f.delivered = outBytes.load();
    }
    return f;
}

template <typename T> std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct Summary {
    std::vector<double> framesPerSecond;
    std::vector<double> cpu;
    std::vector<long> wakeUps;
    std::vector<double> deliveredShare;
    int64_t sent = 0;
    int64_t delivered = 0;
};

void Print(const char* name, const Summary& s) {
    const auto cpu = Sorted(s.cpu);
    const auto wake = Sorted(s.wakeUps);
    const auto share = Sorted(s.deliveredShare);
    const size_t mid = cpu.size() / 2;
    std::printf("%-8s cpu s  min %.4f  median %.4f  max %.4f\n", name, cpu.front(), cpu[mid],
                cpu.back());
    std::printf("%-8s wake-ups  min %ld  median %ld  max %ld\n", name, wake.front(), wake[mid],
                wake.back());
    std::printf("%-8s delivered %%  min %.4f  median %.4f  max %.4f  (%lld of %lld bytes in "
                "all runs)\n",
                name, share.front(), share[mid], share.back(), static_cast<long long>(s.delivered),
                static_cast<long long>(s.sent));
}

void PrintFrames(const Summary& s) {
    const auto fps = Sorted(s.framesPerSecond);
    const size_t mid = fps.size() / 2;
    std::printf("desktop  frames/s  min %.2f  median %.2f  max %.2f\n", fps.front(), fps[mid],
                fps.back());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--receive") == 0) {
        return ReceiveOnComPort(argv[2], false);
    }
    if (argc == 3 && std::strcmp(argv[1], "--receive-desktop") == 0) {
        return ReceiveOnComPort(argv[2], true);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool desktop = std::find(args.begin(), args.end(), "--desktop") != args.end();
    args.erase(std::remove(args.begin(), args.end(), "--desktop"), args.end());
    const int seconds = !args.empty() ? std::atoi(args[0].c_str()) : 60;
    const int runs = args.size() > 1 ? std::atoi(args[1].c_str()) : 3;
    if (seconds <= 0 || runs <= 0 || args.size() > 2) {
        std::fprintf(stderr, "usage: %s [SECONDS [RUNS]] [--desktop]\n", argv[0]);
        return 2;
    }
    std::printf("writer: %d bytes/s in %d-byte lines for %d s, %d runs each\n", kBytesPerSecond,
                kLineBytes, seconds, runs);
    std::vector<Reader> readers = {Reader::Cat, Reader::Ours};
    if (desktop) {
        readers.push_back(Reader::OursOnDesktop);
    }
    Summary summaries[3];
    for (int r = 0; r < runs; ++r) {
        for (const Reader reader : readers) {
            const Figures f = RunOnce(reader, seconds, "/proc/self/exe");
            Summary& s = summaries[static_cast<int>(reader)];
            s.cpu.push_back(f.cpuSeconds);
            s.wakeUps.push_back(f.wakeUps);
            s.deliveredShare.push_back(100.0 * static_cast<double>(f.delivered) /
                                       static_cast<double>(f.sent));
            s.framesPerSecond.push_back(f.framesPerSecond);
            s.sent += f.sent;
            s.delivered += f.delivered;
            std::printf("run %d %-7s cpu %.4f s  wake-ups %ld  delivered %lld of %lld", r + 1,
                        NameOf(reader), f.cpuSeconds, f.wakeUps,
                        static_cast<long long>(f.delivered), static_cast<long long>(f.sent));
            if (reader == Reader::OursOnDesktop) {
                std::printf("  frames/s %.2f", f.framesPerSecond);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    const Summary& cat = summaries[static_cast<int>(Reader::Cat)];
    const double catMedian = Sorted(cat.cpu)[cat.cpu.size() / 2];
    for (const Reader reader : readers) {
        Print(NameOf(reader), summaries[static_cast<int>(reader)]);
    }
    if (desktop) {
        PrintFrames(summaries[static_cast<int>(Reader::OursOnDesktop)]);
    }
    for (const Reader reader : readers) {
        if (reader == Reader::Cat) {
            continue;
        }
        const Summary& s = summaries[static_cast<int>(reader)];
        const double median = Sorted(s.cpu)[s.cpu.size() / 2];
        std::printf("cpu ratio %s/cat (medians): %.2f\n", NameOf(reader),
                    catMedian > 0 ? median / catMedian : 0.0);
    }
    return 0;
}
