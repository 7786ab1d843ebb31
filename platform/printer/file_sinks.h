// The sinks that write to the host straight away: a file that jobs are appended to, and a host
// printer device. Each tells the truth in its status: the file sink by opening the file it
// appends to, the device sink by opening the device and asking its driver for the port status.
// Both keep their destination open while a job runs and close it at the job's end.
#pragma once

#include "dos/dos_files.h"
#include "printer/printer_sink.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qb {

// Appends every byte to a regular file, created when missing; a relative path is taken in the
// directory of `files`. Anything else at the path (a pipe, a device, a folder) is not opened and
// never waited for: the printer is not ready. Bytes are written in pieces of 4 KiB and at the
// job's end; the file stays open while a job runs and is closed at its end, so that other
// programs see whole jobs.
class FileSink final : public PrinterSink {
public:
    FileSink(std::string target, DosFiles& files) : target_(std::move(target)), files_(files) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    uint8_t Status() override;
    uint8_t Put(uint8_t byte) override;
    bool EndJob(const std::string& title) override;

private:
    bool Open();
    // The bytes collected since the last write; on a failure they are lost.
    bool Flush();

    std::string target_;
    DosFiles& files_;
    int fd_ = -1;
    std::string pending_;
};

// A host printer device such as /dev/usb/lp0: a character device, or a pipe that a reader
// holds open. Opened without blocking (a switched-off printer, or a pipe nobody reads, must not
// hang the program: it is not ready), kept open while a job runs. A regular file or a folder at
// the path is not the device and is left alone: not ready. Bytes go out a line at a time (or in
// pieces of 4 KiB); a device that stays full for 5 seconds reads timed out.
class DeviceSink final : public PrinterSink {
public:
    explicit DeviceSink(std::string path) : path_(std::move(path)) {}
    ~DeviceSink() override;
    DeviceSink(const DeviceSink&) = delete;
    DeviceSink& operator=(const DeviceSink&) = delete;

    uint8_t Status() override;
    uint8_t Put(uint8_t byte) override;
    bool EndJob(const std::string& title) override;

private:
    bool Open();
    // The port's status register as the BIOS reports it.
    uint8_t QueryStatus();
    bool Flush();

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    uint8_t lastStatus_ = printer_status::kReady;
    uint32_t bytesSinceQuery_ = 0;
};

} // namespace qb
