// LPT1 and its three sinks. Each sink tells the truth in its status: the file sink by opening
// the file it appends to, the device sink by opening the device and asking its driver for
// the port status, the spooler sink by asking CUPS about its destination at the start of
// each job.
#include "printer/printer_port.h"

#include "dos/cp437.h"
#include "host/host_io.h"

#include <cups/cups.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/lp.h>
#endif

namespace qb {

using namespace printer_status;

namespace {

// How long a device may refuse data before a byte counts as timed out.
constexpr int kDeviceTimeoutMs = 5'000;
// Output to a file is written in pieces of this size, to a device in lines or such pieces.
constexpr size_t kChunkBytes = 4096;
// The driver's port status is asked for at the start of output and then every so many
// bytes: on a USB printer every question is a round trip to the printer.
constexpr uint32_t kStatusQueryIntervalBytes = 512;
// How long the spooler may take to answer a connection.
constexpr int kSpoolerConnectTimeoutMs = 5'000;

// The code of the hard line end, which marks a paragraph's end in the note editor's text.
constexpr uint8_t kHardLineEnd = 0xFF;

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Writes all bytes, waiting for a non-blocking descriptor to take them (ETIMEDOUT when it
// stays full).
HostStatus WriteToPrinter(int fd, std::string_view bytes) {
    return WriteAll(fd, bytes, {.stallTimeoutMs = kDeviceTimeoutMs});
}

// Taken for a destination that cannot be understood: never ready.
class UnavailableSink final : public PrinterSink {
public:
    uint8_t Status() override { return kUnavailable; }
    uint8_t Put(uint8_t) override { return kUnavailable; }
    bool EndJob(const std::string&) override { return true; }
};

// Appends every byte to a file, created when missing. Bytes are written in pieces of
// kChunkBytes and at the job's end; the file stays open while a job runs and is closed at its
// end, so that other programs see whole jobs.
class FileSink final : public PrinterSink {
public:
    FileSink(std::string target, DosFiles& files) : target_(std::move(target)), files_(files) {}
    ~FileSink() override {
        Flush();
        CloseFd(fd_);
    }

    uint8_t Status() override { return Open() ? kReady : kUnavailable; }

    uint8_t Put(uint8_t byte) override {
        if (!Open()) {
            return kUnavailable;
        }
        pending_ += static_cast<char>(byte);
        if (pending_.size() >= kChunkBytes) {
            if (!Flush()) {
                // Opened again for the next byte: a full disk or a lost mount keeps failing.
                CloseFd(fd_);
                return kUnavailable;
            }
        }
        return kReady;
    }

    bool EndJob(const std::string&) override {
        const bool flushed = Flush();
        CloseFd(fd_);
        return flushed;
    }

private:
    bool Open() {
        if (fd_ >= 0) {
            return true;
        }
        const std::string path = files_.PathForWrite(target_);
        const bool existed = access(path.c_str(), F_OK) == 0;
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return false;
        }
        if (!existed) {
            files_.Invalidate();
        }
        return true;
    }

    // The bytes collected since the last write; on a failure they are lost.
    bool Flush() {
        if (pending_.empty()) {
            return true;
        }
        const bool written = fd_ >= 0 && WriteToPrinter(fd_, pending_).ok();
        pending_.clear();
        return written;
    }

    std::string target_;
    DosFiles& files_;
    int fd_ = -1;
    std::string pending_;
};

// A host printer device such as /dev/usb/lp0. Opened without blocking (a switched-off
// printer must not hang the program), kept open while a job runs.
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
        if (byte == '\n' || pending_.size() >= kChunkBytes) {
            Flush();
        }
        return lastStatus_;
    }

    bool EndJob(const std::string&) override {
        const bool flushed = Flush();
        CloseFd(fd_);
        return flushed;
    }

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

    bool Flush() {
        if (pending_.empty()) {
            return true;
        }
        if (fd_ < 0) {
            pending_.clear();
            return false;
        }
        const HostStatus written = WriteToPrinter(fd_, pending_);
        pending_.clear();
        if (written.error == ETIMEDOUT) {
            lastStatus_ = kTimedOut;
        } else if (!written.ok()) {
            lastStatus_ = kUnavailable;
            CloseFd(fd_);
        }
        return written.ok();
    }

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    uint8_t lastStatus_ = kReady;
    uint32_t bytesSinceQuery_ = 0;
};

// A connection to the CUPS server that the environment names (CUPS_SERVER, client.conf, the
// local default), closed when it goes.
class SpoolerConnection {
public:
    SpoolerConnection() {
        // Taken afresh for every connection, so that the server named now is the one asked.
        cupsSetServer(nullptr);
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kSpoolerConnectTimeoutMs, nullptr);
    }
    ~SpoolerConnection() {
        if (http_ != nullptr) {
            httpClose(http_);
        }
    }
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    http_t* get() const { return http_; }

private:
    http_t* http_ = nullptr;
};

// A CUPS destination, the named one or the default. Its state is asked for at the first byte
// of every job, and every byte of the job is answered with it: a stopped or unknown
// destination reads not selected, one that does not accept jobs reads an I/O error. The
// job's bytes are collected and handed over whole at its end, as one text/plain document in
// UTF-8.
class SpoolerSink final : public PrinterSink {
public:
    explicit SpoolerSink(std::string destination) : destination_(std::move(destination)) {}
    ~SpoolerSink() override { EndJob(kDefaultJobTitle); }

    uint8_t Status() override { return collecting_ ? jobStatus_ : Query(); }

    uint8_t Put(uint8_t byte) override {
        if (!collecting_) {
            collecting_ = true;
            jobStatus_ = Query();
        }
        if (!PrinterStatusGood(jobStatus_)) {
            return jobStatus_;
        }
        job_ += static_cast<char>(byte);
        return kReady;
    }

    bool EndJob(const std::string& title) override {
        std::string job = std::move(job_);
        job_.clear();
        collecting_ = false;
        if (!HasVisibleText(job)) {
            return true;
        }
        return Submit(title, SpoolerText(job));
    }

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

    uint8_t Query() {
        const SpoolerConnection http;
        if (http.get() == nullptr) {
            return kUnavailable;
        }
        cups_dest_t* dest = cupsGetNamedDest(
            http.get(), destination_.empty() ? nullptr : destination_.c_str(), nullptr);
        if (dest == nullptr) {
            return kNotSelected;
        }
        queue_ = dest->name;
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* accepting =
            cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool stopped = state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED;
        const bool refusing = accepting != nullptr && std::strcmp(accepting, "true") != 0;
        cupsFreeDests(1, dest);
        if (stopped) {
            return kNotSelected;
        }
        return refusing ? kRefusing : kReady;
    }

    bool Submit(const std::string& title, const std::string& text) {
        const SpoolerConnection http;
        if (http.get() == nullptr || queue_.empty()) {
            return false;
        }
        const std::string name = Cp437ToUtf8(title);
        const int id = cupsCreateJob(http.get(), queue_.c_str(), name.c_str(), 0, nullptr);
        if (id == 0) {
            return false;
        }
        bool sent = cupsStartDocument(http.get(), queue_.c_str(), id, name.c_str(),
                                      CUPS_FORMAT_TEXT, 1) == HTTP_STATUS_CONTINUE;
        sent = sent &&
               cupsWriteRequestData(http.get(), text.data(), text.size()) == HTTP_STATUS_CONTINUE;
        // Finishing also ends a document whose data did not all go: the job is then cancelled.
        const bool finished = cupsFinishDocument(http.get(), queue_.c_str()) == IPP_STATUS_OK;
        if (!sent || !finished) {
            cupsCancelJob2(http.get(), queue_.c_str(), id, 0);
            return false;
        }
        return true;
    }

    std::string destination_;
    std::string queue_; // the destination's own name, as the last query found it
    std::string job_;
    bool collecting_ = false;
    uint8_t jobStatus_ = kReady;
};

} // namespace

std::string SpoolerText(std::string_view cp437) {
    std::string text;
    text.reserve(cp437.size() + cp437.size() / 8);
    for (size_t i = 0; i < cp437.size(); ++i) {
        const auto code = static_cast<uint8_t>(cp437[i]);
        switch (code) {
        case kHardLineEnd:
            break;
        case '\r':
            if (i + 1 == cp437.size() || cp437[i + 1] != '\n') {
                text += '\r';
            }
            break;
        case '\b':
        case '\t':
        case '\n':
        case '\f':
            text += static_cast<char>(code);
            break;
        default:
            text += Cp437ToUtf8(cp437.substr(i, 1));
            break;
        }
    }
    return text;
}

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

void PrinterPort::UseSink(std::unique_ptr<PrinterSink> sink) {
    EndJob();
    sink_ = std::move(sink);
}

uint8_t PrinterPort::Status() {
    if (reportFailure_) {
        return kUnavailable;
    }
    return sink_->Status();
}

uint8_t PrinterPort::PrintChar(uint8_t byte) {
    if (!jobOpen_) {
        // A job that failed unheard is reported by the first byte after it, which is not sent.
        if (std::exchange(reportFailure_, false)) {
            jobGood_ = false;
            return kUnavailable;
        }
        jobOpen_ = true;
        jobGood_ = true;
    }
    const uint8_t status = sink_->Put(byte);
    ++bytesSent_;
    if (!PrinterStatusGood(status)) {
        jobGood_ = false;
    }
    return status;
}

bool PrinterPort::PrintLine(const std::string& text) {
    bool good = true;
    for (const char c : text) {
        good = PrinterStatusGood(PrintChar(static_cast<uint8_t>(c))) && good;
    }
    good = PrinterStatusGood(PrintChar('\r')) && good;
    good = PrinterStatusGood(PrintChar('\n')) && good;
    return good;
}

void PrinterPort::TitleJob(const std::string& title) {
    title_ = title;
}

bool PrinterPort::EndJob() {
    return End(false);
}

bool PrinterPort::End(bool quiet) {
    bytesSeen_ = bytesSent_;
    lastOutputMicros_.reset();
    if (!jobOpen_) {
        return jobGood_;
    }
    jobOpen_ = false;
    const bool delivered = sink_->EndJob(title_.empty() ? kDefaultJobTitle : title_);
    // A pause ends the output sent so far, not the print command: its title stays for the
    // rest (a range print whose confirmation waits after the ready test).
    if (!quiet) {
        title_.clear();
    }
    jobGood_ = jobGood_ && delivered;
    if (quiet && !jobGood_) {
        reportFailure_ = true;
    }
    return jobGood_;
}

void PrinterPort::Service(int64_t nowMicros) {
    if (bytesSeen_ != bytesSent_) {
        bytesSeen_ = bytesSent_;
        lastOutputMicros_ = nowMicros;
        return;
    }
    if (lastOutputMicros_ && nowMicros - *lastOutputMicros_ >= kSpoolerIdleMicros) {
        End(true);
    }
}

std::optional<int64_t> PrinterPort::DueMicros() const {
    if (!lastOutputMicros_) {
        return std::nullopt;
    }
    return *lastOutputMicros_ + kSpoolerIdleMicros;
}

void PrinterPort::Finish() {
    End(true);
}

} // namespace qb
