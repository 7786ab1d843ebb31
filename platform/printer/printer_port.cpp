// LPT1: the port's job bookkeeping over whichever sink its destination names, the destination
// text itself, and the look-up of a program along $PATH.
#include "printer/printer_port.h"

#include "printer/file_sinks.h"
#include "printer/spooler_sink.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {

using namespace printer_status;

namespace {

// Taken for a destination that cannot be understood: never ready.
class UnavailableSink final : public PrinterSink {
public:
    uint8_t Status() override { return kUnavailable; }
    uint8_t Put(uint8_t) override { return kUnavailable; }
    bool EndJob(const std::string&) override { return true; }
};

// `auto`: the destination is chosen at the first use of the port, so that a run that never
// prints never asks the spooler, and then kept for the run.
class AutoSink final : public PrinterSink {
public:
    AutoSink(DosFiles& files, bool& toFile) : files_(files), toFile_(toFile) {}

    uint8_t Status() override { return Chosen().Status(); }
    std::optional<uint8_t> ReadyState() override { return Chosen().ReadyState(); }
    uint8_t Put(uint8_t byte) override { return Chosen().Put(byte); }
    bool EndJob(const std::string& title) override {
        return chosen_ == nullptr || chosen_->EndJob(title);
    }

private:
    PrinterSink& Chosen() {
        if (chosen_ == nullptr) {
            struct stat st {};
            const bool fileThere = stat(files_.PathForWrite(kAutoPrintFile).c_str(), &st) == 0;
            if (!fileThere && SpoolerHasDefaultDestination()) {
                chosen_ = std::make_unique<SpoolerSink>("");
            } else {
                chosen_ = std::make_unique<FileSink>(kAutoPrintFile, files_);
                toFile_ = true;
            }
        }
        return *chosen_;
    }

    DosFiles& files_;
    bool& toFile_;
    std::unique_ptr<PrinterSink> chosen_;
};

} // namespace

std::optional<PrinterDestination> ParsePrinterDestination(std::string_view text) {
    PrinterDestination d;
    if (text == "auto") {
        d.kind = PrinterDestination::Kind::Auto;
        return d;
    }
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
    case PrinterDestination::Kind::Auto:
        sink_ = std::make_unique<AutoSink>(files, autoToFile_);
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
    return sink_->Status();
}

uint8_t PrinterPort::PrintChar(uint8_t byte) {
    if (!jobOpen_) {
        // A new job: what became of the one before is that job's own.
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

bool PrinterPort::TakeAutoFileNotice() {
    if (!autoToFile_ || autoFileTold_ || bytesSent_ == 0) {
        return false;
    }
    autoFileTold_ = true;
    return true;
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
    // A pause ends the output sent so far, not the print command: its title stays for the
    // rest (a range print whose confirmation waits after the ready test). The command's own
    // end takes the title along, also when nothing was sent since the pause or at all (a
    // print cancelled in its confirmation).
    const std::string title = quiet ? title_ : std::exchange(title_, std::string());
    if (!jobOpen_) {
        return jobGood_;
    }
    jobOpen_ = false;
    const bool delivered = sink_->EndJob(title.empty() ? kDefaultJobTitle : title);
    jobGood_ = jobGood_ && delivered;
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
