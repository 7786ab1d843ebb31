#include "printer/spooler_sink.h"

#include "dos/cp437.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>

namespace qb {

using namespace printer_status;

namespace {

// How long the spooler may take to answer a connection.
constexpr int kSpoolerConnectTimeoutMs = 5'000;

// The code of the hard line end, which marks a paragraph's end in the note editor's text.
constexpr uint8_t kHardLineEnd = 0xFF;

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

// A job of blanks, backspaces and line ends (the printer-ready test alone) would only cost a
// sheet of paper.
bool HasVisibleText(const std::string& job) {
    for (const char c : job) {
        if (c != ' ' && c != '\b' && c != '\r' && c != '\n' && c != '\t' && c != '\0') {
            return true;
        }
    }
    return false;
}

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

SpoolerSink::~SpoolerSink() {
    EndJob(kDefaultJobTitle);
}

uint8_t SpoolerSink::Status() {
    return collecting_ ? jobStatus_ : Query();
}

uint8_t SpoolerSink::Put(uint8_t byte) {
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

bool SpoolerSink::EndJob(const std::string& title) {
    std::string job = std::move(job_);
    job_.clear();
    collecting_ = false;
    if (!HasVisibleText(job)) {
        return true;
    }
    return Submit(title, SpoolerText(job));
}

uint8_t SpoolerSink::Query() {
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

bool SpoolerSink::Submit(const std::string& title, const std::string& text) {
    const SpoolerConnection http;
    if (http.get() == nullptr || queue_.empty()) {
        return false;
    }
    const std::string name = Cp437ToUtf8(title);
    const int id = cupsCreateJob(http.get(), queue_.c_str(), name.c_str(), 0, nullptr);
    if (id == 0) {
        return false;
    }
    bool sent = cupsStartDocument(http.get(), queue_.c_str(), id, name.c_str(), CUPS_FORMAT_TEXT,
                                  1) == HTTP_STATUS_CONTINUE;
    sent =
        sent && cupsWriteRequestData(http.get(), text.data(), text.size()) == HTTP_STATUS_CONTINUE;
    // Finishing also ends a document whose data did not all go: the job is then cancelled.
    const bool finished = cupsFinishDocument(http.get(), queue_.c_str()) == IPP_STATUS_OK;
    if (!sent || !finished) {
        cupsCancelJob2(http.get(), queue_.c_str(), id, 0);
        return false;
    }
    return true;
}

} // namespace qb
