// A CUPS destination behind LPT1, the named one or the default. Its state is asked for at the
// first byte of every job, and every byte of the job is answered with it: a stopped or unknown
// destination reads not selected, one that does not accept jobs reads an I/O error. The job's
// bytes are collected and handed over whole at its end, as one text/plain document in UTF-8.
// The printer-ready test asks for the state too (ReadyState) and sends nothing: its blank and
// backspace would otherwise start every job on paper.
//
// The CUPS client library is this sink's alone, opened at run time when a destination is first
// asked for: without it every destination reads as unavailable.
#pragma once

#include "printer/printer_sink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qb {

struct CupsLibrary;

// How long the spooler may take to answer the printer-ready test; a spooler that has not
// answered by then reads timed out.
inline constexpr int kSpoolerReadyAnswerMs = 1'000;

// A spooler job's text from the code page 437 bytes sent to the printer: UTF-8, lines ended
// by LF alone (a CR before an LF is dropped), the hard line end (code 255) dropped, a zero
// byte as a blank; backspace, tab, LF, form feed and a lone CR stay the control characters
// they are, every other code becomes the character it shows.
std::string SpoolerText(std::string_view cp437);

// An environment variable that names another file to open as the CUPS client library instead
// of libcups.so.2 (a test names one that does not exist to see the not-ready path).
inline constexpr const char* kCupsLibraryVariable = "QUILLBOOK_CUPS_LIBRARY";

// Whether the CUPS client library opens with every function the sink uses; `reason` says why
// not (the dynamic loader's words), said once on stderr too.
bool SpoolerLibraryLoads(std::string& reason);

// Whether the spooler has a default destination: the CUPS library opens, and the server the
// environment names answers within kSpoolerReadyAnswerMs with one.
bool SpoolerHasDefaultDestination();

class SpoolerSink final : public PrinterSink {
public:
    // `destination` is the CUPS destination's name, "" for the default one.
    explicit SpoolerSink(std::string destination) : destination_(std::move(destination)) {}
    // Hands over the job being collected, untitled.
    ~SpoolerSink() override;
    SpoolerSink(const SpoolerSink&) = delete;
    SpoolerSink& operator=(const SpoolerSink&) = delete;

    uint8_t Status() override;
    // The destination's state, answered within kSpoolerReadyAnswerMs.
    std::optional<uint8_t> ReadyState() override;
    uint8_t Put(uint8_t byte) override;
    bool EndJob(const std::string& title) override;

private:
    // The CUPS library; null (said once on stderr) when it cannot be opened.
    static const CupsLibrary* Library();
    // The destination's state as a status byte; notes the destination's own name.
    uint8_t Query();
    // Hands `text` to the destination as one job; false when any of it did not go.
    bool Submit(const std::string& title, const std::string& text);

    std::string destination_;
    std::string queue_; // the destination's own name, as the last query found it
    std::string job_;
    bool collecting_ = false;
    uint8_t jobStatus_ = printer_status::kReady;
};

} // namespace qb
