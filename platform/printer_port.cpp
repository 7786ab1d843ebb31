// LPT1 and its three sinks. Each sink tells the truth in its status: the file sink by opening
// the file it appends to, the device sink by opening the device and asking its driver for
// the port status, the spooler sink by finding `lp` and remembering whether its last job was
// taken.
#include "printer_port.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/lp.h>
#endif

extern char** environ;

namespace qb {

using namespace printer_status;

namespace {

// How long a device may refuse data before a byte counts as timed out.
constexpr int kDeviceTimeoutMs = 5'000;
// Output to a device is written in lines, or in pieces of this size.
constexpr size_t kDeviceChunkBytes = 4096;
// The driver's port status is asked for at the start of output and then every so many
// bytes: on a USB printer every question is a round trip to the printer.
constexpr uint32_t kStatusQueryIntervalBytes = 512;

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Writes all bytes, waiting for a non-blocking descriptor to take them. Returns 0, or the
// errno that stopped it (ETIMEDOUT when the descriptor stayed full).
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = poll(&p, 1, kDeviceTimeoutMs);
            if (ready == 0) {
                return ETIMEDOUT;
            }
            if (ready < 0 && errno != EINTR) {
                return errno;
            }
            continue;
        }
        return n < 0 ? errno : EIO;
    }
    return 0;
}

// Taken for a destination that cannot be understood: never ready.
class UnavailableSink final : public PrinterSink {
public:
    uint8_t Status() override { return kUnavailable; }
    uint8_t Put(uint8_t) override { return kUnavailable; }
    void Idle() override {}
    void Finish() override {}
};

// Appends every byte to a file, created when missing. The file stays open while output
// flows and is closed when it pauses, so that other programs see complete lines.
class FileSink final : public PrinterSink {
public:
    FileSink(std::string target, DosFiles& files) : target_(std::move(target)), files_(files) {}
    ~FileSink() override { CloseFd(fd_); }

    uint8_t Status() override { return Open() ? kReady : kUnavailable; }

    uint8_t Put(uint8_t byte) override {
        if (!Open()) {
            return kUnavailable;
        }
        const char c = static_cast<char>(byte);
        if (WriteAll(fd_, &c, 1) != 0) {
            // Opened again for the next byte: a full disk or a lost mount keeps failing.
            CloseFd(fd_);
            return kUnavailable;
        }
        return kReady;
    }

    void Idle() override { CloseFd(fd_); }
    void Finish() override { CloseFd(fd_); }

private:
    bool Open() {
        if (fd_ >= 0) {
            return true;
        }
        const std::string path = files_.PathForWrite(target_);
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return false;
        }
        files_.Invalidate();
        return true;
    }

    std::string target_;
    DosFiles& files_;
    int fd_ = -1;
};

// A host printer device such as /dev/usb/lp0. Opened without blocking (a switched-off
// printer must not hang the program), kept open while output flows.
class DeviceSink final : public PrinterSink {
public:
    explicit DeviceSink(std::string path) : path_(std::move(path)) {}
    ~DeviceSink() override {
        Flush();
        CloseFd(fd_);
    }

    uint8_t Status() override {
        if (!Open()) {
            return kUnavailable;
        }
        lastStatus_ = QueryStatus();
        bytesSinceQuery_ = 1;
        return lastStatus_;
    }

    uint8_t Put(uint8_t byte) override {
        if (!Open()) {
            return kUnavailable;
        }
        // Asked again for every byte while the printer is not ready, so that it is seen at
        // once when it comes back.
        if (bytesSinceQuery_ == 0 || bytesSinceQuery_ >= kStatusQueryIntervalBytes ||
            !PrinterStatusGood(lastStatus_)) {
            lastStatus_ = QueryStatus();
            bytesSinceQuery_ = 0;
        }
        ++bytesSinceQuery_;
        if (!PrinterStatusGood(lastStatus_)) {
            return lastStatus_;
        }
        pending_ += static_cast<char>(byte);
        if (byte == '\n' || pending_.size() >= kDeviceChunkBytes) {
            Flush();
        }
        return lastStatus_;
    }

    void Idle() override {
        Flush();
        CloseFd(fd_);
    }
    void Finish() override { Idle(); }

private:
    bool Open() {
        if (fd_ >= 0) {
            return true;
        }
        fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        bytesSinceQuery_ = 0;
        return fd_ >= 0;
    }

    // The port's status register as the BIOS reports it: the driver gives the lines as they
    // are, and the BIOS turns over acknowledge and error (both active low on the port).
    uint8_t QueryStatus() {
#ifdef __linux__
        int lines = 0;
        if (ioctl(fd_, LPGETSTATUS, &lines) == 0) {
            return static_cast<uint8_t>((lines & 0xF8) ^ (kAcknowledge | kIoError));
        }
#endif
        // Not a printer port (a pipe or a plain character device): it is ready when open.
        return kReady;
    }

    void Flush() {
        if (pending_.empty() || fd_ < 0) {
            pending_.clear();
            return;
        }
        const int error = WriteAll(fd_, pending_.data(), pending_.size());
        pending_.clear();
        if (error == ETIMEDOUT) {
            lastStatus_ = kTimedOut;
        } else if (error != 0) {
            lastStatus_ = kUnavailable;
            CloseFd(fd_);
        }
    }

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    uint8_t lastStatus_ = kReady;
    uint32_t bytesSinceQuery_ = 0;
};

// The system spooler: output is collected and handed to `lp` (never through a shell) as one
// job when it pauses and when the program ends.
class SpoolerSink final : public PrinterSink {
public:
    explicit SpoolerSink(std::string destination) : destination_(std::move(destination)) {}
    ~SpoolerSink() override { Submit(); }

    uint8_t Status() override {
        if (job_.empty()) {
            lp_ = FindOnPath("lp");
        }
        return (lp_ && !lastJobFailed_) ? kReady : kUnavailable;
    }

    uint8_t Put(uint8_t byte) override {
        if (job_.empty()) {
            lp_ = FindOnPath("lp");
            // A job the spooler refused is reported once, at the start of the next job.
            if (std::exchange(lastJobFailed_, false) || !lp_) {
                return kUnavailable;
            }
        }
        job_ += static_cast<char>(byte);
        return kReady;
    }

    void Idle() override { Submit(); }
    void Finish() override { Submit(); }

private:
    // A job of blanks, backspaces and line ends (the printer-ready test alone) would only
    // cost a sheet of paper.
    static bool HasVisibleText(const std::string& job) {
        for (const char c : job) {
            if (c != ' ' && c != '\b' && c != '\r' && c != '\n' && c != '\t' && c != '\0') {
                return true;
            }
        }
        return false;
    }

    void Submit() {
        std::string job = std::move(job_);
        job_.clear();
        if (!HasVisibleText(job)) {
            return;
        }
        if (!lp_) {
            lp_ = FindOnPath("lp");
        }
        lastJobFailed_ = !lp_ || !Spool(*lp_, job);
    }

    bool Spool(const std::string& lpPath, const std::string& job) {
        std::vector<std::string> args = {"lp"};
        if (!destination_.empty()) {
            args.push_back("-d");
            args.push_back(destination_);
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);

        // A socket rather than a pipe: a spooler that exits early must not raise SIGPIPE here.
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // The spooler starts with every signal at its default and none blocked, whatever this
        // program (or its window library) has set up for itself.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, lpPath.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (spawned != 0) {
            close(ends[0]);
            return false;
        }
        bool sent = true;
        size_t offset = 0;
        while (offset < job.size()) {
            const ssize_t n = send(ends[0], job.data() + offset, job.size() - offset, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                sent = false;
                break;
            }
            offset += static_cast<size_t>(n);
        }
        close(ends[0]);
        int status = 0;
        pid_t waited = 0;
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            // Children reaped elsewhere: the job went out as far as can be known.
            return sent;
        }
        return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string destination_;
    std::string job_;
    std::optional<std::string> lp_;
    bool lastJobFailed_ = false;
};

} // namespace

std::optional<PrinterDestination> ParsePrinterDestination(std::string_view text) {
    PrinterDestination d;
    if (text == "lp") {
        d.kind = PrinterDestination::Kind::Spooler;
        return d;
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return std::nullopt;
    }
    const std::string_view kind = text.substr(0, colon);
    d.target = std::string(text.substr(colon + 1));
    if (kind == "file") {
        d.kind = PrinterDestination::Kind::File;
    } else if (kind == "device") {
        d.kind = PrinterDestination::Kind::Device;
    } else if (kind == "lp") {
        d.kind = PrinterDestination::Kind::Spooler;
    } else {
        return std::nullopt;
    }
    return d;
}

std::optional<std::string> FindOnPath(std::string_view name) {
    const auto executable = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return executable(path) ? std::optional(path) : std::nullopt;
    }
    const char* env = std::getenv("PATH");
    const std::string searchPath = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        // An empty entry is the current directory.
        std::string directory = searchPath.substr(start, end - start);
        std::string path = (directory.empty() ? "." : directory) + "/" + std::string(name);
        if (executable(path)) {
            return path;
        }
        start = end + 1;
    }
    return std::nullopt;
}

PrinterPort::PrinterPort(const std::string& destination, DosFiles& files) {
    const auto parsed = ParsePrinterDestination(destination);
    if (!parsed) {
        sink_ = std::make_unique<UnavailableSink>();
        return;
    }
    switch (parsed->kind) {
    case PrinterDestination::Kind::File:
        sink_ = std::make_unique<FileSink>(parsed->target, files);
        break;
    case PrinterDestination::Kind::Device:
        sink_ = std::make_unique<DeviceSink>(parsed->target);
        break;
    case PrinterDestination::Kind::Spooler:
        sink_ = std::make_unique<SpoolerSink>(parsed->target);
        break;
    }
}

PrinterPort::~PrinterPort() {
    Finish();
}

uint8_t PrinterPort::Status() {
    return sink_->Status();
}

uint8_t PrinterPort::PrintChar(uint8_t byte) {
    const uint8_t status = sink_->Put(byte);
    ++bytesSent_;
    return status;
}

void PrinterPort::PrintLine(const std::string& text) {
    for (const char c : text) {
        PrintChar(static_cast<uint8_t>(c));
    }
    PrintChar('\r');
    PrintChar('\n');
}

void PrinterPort::Service(int64_t nowMicros) {
    if (bytesSeen_ != bytesSent_) {
        bytesSeen_ = bytesSent_;
        lastOutputMicros_ = nowMicros;
        return;
    }
    if (lastOutputMicros_ && nowMicros - *lastOutputMicros_ >= kSpoolerIdleMicros) {
        lastOutputMicros_.reset();
        sink_->Idle();
    }
}

std::optional<int64_t> PrinterPort::DueMicros() const {
    if (!lastOutputMicros_) {
        return std::nullopt;
    }
    return *lastOutputMicros_ + kSpoolerIdleMicros;
}

void PrinterPort::Finish() {
    sink_->Finish();
    bytesSeen_ = bytesSent_;
    lastOutputMicros_.reset();
}

} // namespace qb
