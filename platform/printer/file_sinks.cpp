#include "printer/file_sinks.h"

#include "host/host_file.h"
#include "host/host_io.h"

#include <cerrno>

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

// What a device destination takes: a character device, or a pipe that a reader holds open
// (without one, the open fails at once and the printer is not ready). A regular file there is
// refused: written to in place, each job would overwrite the start of the one before, and a
// file where the device should be means the printer is not there.
bool IsDevice(const struct stat& st) {
    return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
}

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

} // namespace

FileSink::~FileSink() {
    Flush();
    CloseFd(fd_);
}

uint8_t FileSink::Status() {
    return Open() ? kReady : kUnavailable;
}

uint8_t FileSink::Put(uint8_t byte) {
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

bool FileSink::EndJob(const std::string&) {
    const bool flushed = Flush();
    CloseFd(fd_);
    return flushed;
}

bool FileSink::Open() {
    if (fd_ >= 0) {
        return true;
    }
    const std::string path = files_.PathForWrite(target_);
    const bool existed = access(path.c_str(), F_OK) == 0;
    if (!OpenHostFile(path, O_WRONLY | O_CREAT | O_APPEND, 0666, fd_).ok()) {
        return false;
    }
    if (!existed) {
        files_.Invalidate();
    }
    return true;
}

bool FileSink::Flush() {
    if (pending_.empty()) {
        return true;
    }
    const bool written = fd_ >= 0 && WriteToPrinter(fd_, pending_).ok();
    pending_.clear();
    return written;
}

DeviceSink::~DeviceSink() {
    Flush();
    CloseFd(fd_);
}

uint8_t DeviceSink::Status() {
    if (!Open()) {
        return kUnavailable;
    }
    lastStatus_ = QueryStatus();
    bytesSinceQuery_ = 1;
    return lastStatus_;
}

uint8_t DeviceSink::Put(uint8_t byte) {
    if (!Open()) {
        return kUnavailable;
    }
    // Asked again for every byte while the printer is not ready, so that it is seen at once
    // when it comes back.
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

bool DeviceSink::EndJob(const std::string&) {
    const bool flushed = Flush();
    CloseFd(fd_);
    return flushed;
}

bool DeviceSink::Open() {
    if (fd_ >= 0) {
        return true;
    }
    bytesSinceQuery_ = 0;
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0 || !IsDevice(st)) {
        return false;
    }
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !IsDevice(st))) {
        CloseFd(fd_);
    }
    return fd_ >= 0;
}

// The driver gives the lines as they are, and the BIOS turns over acknowledge and error (both
// active low on the port).
uint8_t DeviceSink::QueryStatus() {
#ifdef __linux__
    int lines = 0;
    if (ioctl(fd_, LPGETSTATUS, &lines) == 0) {
        return static_cast<uint8_t>((lines & 0xF8) ^ (kAcknowledge | kIoError));
    }
#endif
    // Not a printer port (a pipe or a plain character device): it is ready when open.
    return kReady;
}

bool DeviceSink::Flush() {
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

} // namespace qb
