#include "printer/spooler_sink.h"

#include "dos/cp437.h"
#include "host/host_library.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

namespace qb {

using namespace printer_status;

// The CUPS client library, opened when a print first goes to the spooler rather than linked:
// libcups brings Kerberos, GnuTLS and Avahi along, which a run that never prints through the
// spooler should not have to map. Each library name is opened once and kept open for the rest
// of the run; where it cannot be opened, or lacks one of the functions below, the spooler reads
// as not ready and the reason is said once on stderr. The functions keep CUPS's own names, so
// that the code below reads as CUPS code; their types come from the CUPS headers.
struct CupsLibrary {
    decltype(&::cupsSetServer) cupsSetServer;
    decltype(&::cupsServer) cupsServer;
    decltype(&::ippPort) ippPort;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpClose) httpClose;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::httpAssembleURIf) httpAssembleURIf;
    decltype(&::cupsGetOption) cupsGetOption;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest;
    decltype(&::cupsFreeDests) cupsFreeDests;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::ippGetStatusCode) ippGetStatusCode;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetBoolean) ippGetBoolean;
    decltype(&::ippDelete) ippDelete;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsCancelJob2) cupsCancelJob2;
};

namespace {

// The library's file name as the dynamic loader finds it.
constexpr const char* kCupsLibraryName = "libcups.so.2";

// Looks every function the spooler's work needs up in `handle`.
bool FindCupsFunctions(void* handle, CupsLibrary& l, std::string& r) {
    return FindHostFunction(handle, "cupsSetServer", l.cupsSetServer, r) &&
           FindHostFunction(handle, "cupsServer", l.cupsServer, r) &&
           FindHostFunction(handle, "ippPort", l.ippPort, r) &&
           FindHostFunction(handle, "cupsEncryption", l.cupsEncryption, r) &&
           FindHostFunction(handle, "httpConnect2", l.httpConnect2, r) &&
           FindHostFunction(handle, "httpClose", l.httpClose, r) &&
           FindHostFunction(handle, "httpSetTimeout", l.httpSetTimeout, r) &&
           FindHostFunction(handle, "httpAssembleURIf", l.httpAssembleURIf, r) &&
           FindHostFunction(handle, "cupsGetOption", l.cupsGetOption, r) &&
           FindHostFunction(handle, "cupsGetNamedDest", l.cupsGetNamedDest, r) &&
           FindHostFunction(handle, "cupsFreeDests", l.cupsFreeDests, r) &&
           FindHostFunction(handle, "ippNewRequest", l.ippNewRequest, r) &&
           FindHostFunction(handle, "ippAddString", l.ippAddString, r) &&
           FindHostFunction(handle, "ippAddStrings", l.ippAddStrings, r) &&
           FindHostFunction(handle, "cupsDoRequest", l.cupsDoRequest, r) &&
           FindHostFunction(handle, "ippGetStatusCode", l.ippGetStatusCode, r) &&
           FindHostFunction(handle, "ippFindAttribute", l.ippFindAttribute, r) &&
           FindHostFunction(handle, "ippGetInteger", l.ippGetInteger, r) &&
           FindHostFunction(handle, "ippGetBoolean", l.ippGetBoolean, r) &&
           FindHostFunction(handle, "ippDelete", l.ippDelete, r) &&
           FindHostFunction(handle, "cupsCreateJob", l.cupsCreateJob, r) &&
           FindHostFunction(handle, "cupsStartDocument", l.cupsStartDocument, r) &&
           FindHostFunction(handle, "cupsWriteRequestData", l.cupsWriteRequestData, r) &&
           FindHostFunction(handle, "cupsFinishDocument", l.cupsFinishDocument, r) &&
           FindHostFunction(handle, "cupsCancelJob2", l.cupsCancelJob2, r);
}

// The library named by kCupsLibraryVariable, else kCupsLibraryName, opened at the first call
// that names it; null when it cannot be opened or lacks a function, with `reason` saying why
// (the dynamic loader's words). The first failure for a name is also said on stderr.
const CupsLibrary* OpenCupsLibrary(std::string& reason) {
    static HostLibraryFunctions<CupsLibrary> libraries(FindCupsFunctions);
    bool first = false;
    const CupsLibrary* library =
        libraries.Open(HostLibraryFile(kCupsLibraryVariable, kCupsLibraryName), reason, &first);
    if (first && library == nullptr) {
        std::cerr << "The print spooler cannot be used: " << reason << "\n";
    }
    return library;
}

using SteadyClock = std::chrono::steady_clock;

// How long the spooler may take to answer a connection.
constexpr int kSpoolerConnectTimeoutMs = 5'000;
// How often a wait on the ready test's connection looks whether its time is up.
constexpr double kReadyWaitSliceSeconds = 0.1;

// The code of the hard line end, which marks a paragraph's end in the note editor's text.
constexpr uint8_t kHardLineEnd = 0xFF;

// A connection to the CUPS server that the environment names (CUPS_SERVER, client.conf, the
// local default), closed when it goes.
class SpoolerConnection {
public:
    explicit SpoolerConnection(const CupsLibrary& cups,
                               int connectTimeoutMs = kSpoolerConnectTimeoutMs)
        : cups_(cups) {
        // Taken afresh for every connection, so that the server named now is the one asked.
        cups.cupsSetServer(nullptr);
        http_ = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                  cups.cupsEncryption(), 1, connectTimeoutMs, nullptr);
    }
    ~SpoolerConnection() {
        if (http_ != nullptr) {
            cups_.httpClose(http_);
        }
    }
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    http_t* get() const { return http_; }

private:
    const CupsLibrary& cups_;
    http_t* http_ = nullptr;
};

// Asked by CUPS each time a wait on a connection runs out: wait on until the deadline.
int BeforeDeadline(http_t*, void* deadline) {
    return SteadyClock::now() < *static_cast<SteadyClock::time_point*>(deadline) ? 1 : 0;
}

// A destination's state as a status byte: stopped reads not selected, not accepting jobs an
// I/O error.
uint8_t DestinationStatus(bool stopped, bool refusing) {
    if (stopped) {
        return kNotSelected;
    }
    return refusing ? kRefusing : kReady;
}

// The status of a destination as CUPS lists it, from its printer-state and
// printer-is-accepting-jobs options.
uint8_t DestinationStatus(const CupsLibrary& cups, const cups_dest_t& dest) {
    const char* state = cups.cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* accepting =
        cups.cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    return DestinationStatus(state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED,
                             accepting != nullptr && std::strcmp(accepting, "true") != 0);
}

// The status of the server's destination `name`, asked for its state alone; none when the
// server did not answer with it (no such destination, no answer). Asked this way rather than
// through cupsGetNamedDest, whose search for a name the server does not know asks the
// server again on a connection of its own, with no regard to the caller's deadline.
std::optional<uint8_t> NamedDestinationStatus(const CupsLibrary& cups, http_t* http,
                                              const std::string& name) {
    char uri[HTTP_MAX_URI];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                          "/printers/%s", name.c_str());
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                       nullptr, kAttributes);
    ipp_t* response = cups.cupsDoRequest(http, request, "/"); // takes the request
    if (response == nullptr) {
        return std::nullopt;
    }
    std::optional<uint8_t> status;
    if (cups.ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t* state = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        ipp_attribute_t* accepting =
            cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        status = DestinationStatus(state != nullptr &&
                                       cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED,
                                   accepting != nullptr && cups.ippGetBoolean(accepting, 0) == 0);
    }
    cups.ippDelete(response);
    return status;
}

// A job of blanks, backspaces and line ends alone would only cost a sheet of paper.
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

std::optional<uint8_t> SpoolerSink::ReadyState() {
    const CupsLibrary* library = Library();
    if (library == nullptr) {
        return kUnavailable;
    }
    const CupsLibrary& cups = *library;
    SteadyClock::time_point deadline =
        SteadyClock::now() + std::chrono::milliseconds(kSpoolerReadyAnswerMs);
    const SpoolerConnection http(cups, kSpoolerReadyAnswerMs);
    if (http.get() == nullptr) {
        return kUnavailable;
    }
    cups.httpSetTimeout(http.get(), kReadyWaitSliceSeconds, BeforeDeadline, &deadline);
    std::optional<uint8_t> status;
    if (destination_.empty()) {
        // The default as the environment, the user's options or the server name it.
        if (cups_dest_t* dest = cups.cupsGetNamedDest(http.get(), nullptr, nullptr)) {
            status = DestinationStatus(cups, *dest);
            cups.cupsFreeDests(1, dest);
        }
    } else {
        status = NamedDestinationStatus(cups, http.get(), destination_);
    }
    if (status) {
        return status;
    }
    // A spooler that did not answer in time has timed out; one that answered knows no such
    // destination.
    return SteadyClock::now() >= deadline ? kTimedOut : kNotSelected;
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

bool SpoolerLibraryLoads(std::string& reason) {
    return OpenCupsLibrary(reason) != nullptr;
}

const CupsLibrary* SpoolerSink::Library() {
    std::string reason;
    return OpenCupsLibrary(reason);
}

uint8_t SpoolerSink::Query() {
    const CupsLibrary* library = Library();
    if (library == nullptr) {
        return kUnavailable;
    }
    const CupsLibrary& cups = *library;
    const SpoolerConnection http(cups);
    if (http.get() == nullptr) {
        return kUnavailable;
    }
    cups_dest_t* dest = cups.cupsGetNamedDest(
        http.get(), destination_.empty() ? nullptr : destination_.c_str(), nullptr);
    if (dest == nullptr) {
        return kNotSelected;
    }
    queue_ = dest->name;
    const uint8_t status = DestinationStatus(cups, *dest);
    cups.cupsFreeDests(1, dest);
    return status;
}

bool SpoolerSink::Submit(const std::string& title, const std::string& text) {
    const CupsLibrary* library = Library();
    if (library == nullptr) {
        return false;
    }
    const CupsLibrary& cups = *library;
    const SpoolerConnection http(cups);
    if (http.get() == nullptr || queue_.empty()) {
        return false;
    }
    const std::string name = Cp437ToUtf8(title);
    const int id = cups.cupsCreateJob(http.get(), queue_.c_str(), name.c_str(), 0, nullptr);
    if (id == 0) {
        return false;
    }
    bool sent = cups.cupsStartDocument(http.get(), queue_.c_str(), id, name.c_str(),
                                       CUPS_FORMAT_TEXT, 1) == HTTP_STATUS_CONTINUE;
    sent = sent &&
           cups.cupsWriteRequestData(http.get(), text.data(), text.size()) == HTTP_STATUS_CONTINUE;
    // Finishing also ends a document whose data did not all go: the job is then cancelled.
    const bool finished = cups.cupsFinishDocument(http.get(), queue_.c_str()) == IPP_STATUS_OK;
    if (!sent || !finished) {
        cups.cupsCancelJob2(http.get(), queue_.c_str(), id, 0);
        return false;
    }
    return true;
}

bool SpoolerHasDefaultDestination() {
    std::string reason;
    const CupsLibrary* library = OpenCupsLibrary(reason);
    if (library == nullptr) {
        return false;
    }
    const CupsLibrary& cups = *library;
    SteadyClock::time_point deadline =
        SteadyClock::now() + std::chrono::milliseconds(kSpoolerReadyAnswerMs);
    const SpoolerConnection http(cups, kSpoolerReadyAnswerMs);
    if (http.get() == nullptr) {
        return false;
    }
    cups.httpSetTimeout(http.get(), kReadyWaitSliceSeconds, BeforeDeadline, &deadline);
    cups_dest_t* dest = cups.cupsGetNamedDest(http.get(), nullptr, nullptr);
    if (dest == nullptr) {
        return false;
    }
    cups.cupsFreeDests(1, dest);
    return true;
}

} // namespace qb
