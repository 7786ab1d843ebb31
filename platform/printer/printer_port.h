// The first parallel printer, LPT1: takes bytes one at a time as the BIOS printer service does
// and answers with its status byte. Behind it sits one sink: a file that lines are appended
// to, a host printer device, or a CUPS destination, which gets each print job whole.
//
// Jobs. The bytes from one print command to the next EndJob are one job: the spooler gets
// them as one job, titled after what was printed (TitleJob), a file or device is flushed and
// closed. A job nobody ends goes out once output has paused for kSpoolerIdleMicros, and at
// the program's end. The port remembers whether every byte of a job reached its destination,
// so that a print command can tell the user when part of its output was lost.
//
// The room's users include this header alone: it brings the sink interface and the status
// bits (printer_sink.h) and the spooler's text (spooler_sink.h) with it.
#pragma once

#include "dos/dos_files.h"
#include "printer/printer_sink.h"
#include "printer/spooler_sink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct PrinterDestination {
    enum class Kind { File, Device, Spooler, Auto };
    Kind kind = Kind::File;
    // The file or device path, or the spooler destination ("" for the default one).
    std::string target;
};

// "file:PATH", "device:PATH", "lp", "lp:DEST" or "auto"; none for anything else.
std::optional<PrinterDestination> ParsePrinterDestination(std::string_view text);

// The file that `auto` prints to, in the notes folder.
inline constexpr const char* kAutoPrintFile = "LPT1.TXT";

// Quiet time after which the output of a job that nobody ended goes out as one job.
inline constexpr int64_t kSpoolerIdleMicros = 2'000'000;

class PrinterPort {
public:
    // `destination` is the machine settings' LPT1 text; a relative file path is taken in the
    // directory of `files`. A destination that cannot be understood reads as not ready.
    // `auto` is decided when the port is first used: kAutoPrintFile where the folder already
    // holds it, else the spooler's default destination when there is one (and the CUPS library
    // opens), else kAutoPrintFile.
    PrinterPort(const std::string& destination, DosFiles& files);
    // Sends what is pending, as Finish does.
    ~PrinterPort();
    // Ends the job being sent and puts `sink` behind the port (tests put a printer there
    // that answers as they please).
    void UseSink(std::unique_ptr<PrinterSink> sink);
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // BIOS printer status (INT 17h function 2).
    uint8_t Status();
    // The printer-ready test of a destination that is asked rather than printed on: a
    // spooler answers with its destination's state (kSpoolerReadyAnswerMs at the most) and
    // nothing of the test goes into its jobs. None for a file or a device, which are sent the
    // test's blank and backspace, as a parallel printer is.
    std::optional<uint8_t> ReadyState() { return sink_->ReadyState(); }
    // BIOS print character (function 0): the status after the byte. The first byte after a
    // job's end starts the next job.
    uint8_t PrintChar(uint8_t byte);
    // The text and CR LF, byte by byte. Returns whether every byte was taken with a good
    // status.
    bool PrintLine(const std::string& text);

    // Names the job being sent, or the next one when none is: the spooler shows the title in
    // its queue. A job ends up with the title named last; "" leaves kDefaultJobTitle. EndJob
    // forgets the title; the end after a pause keeps it for the output that follows.
    void TitleJob(const std::string& title);
    // Ends the job being sent: the spooler gets it now, a file or device is flushed and
    // closed. Returns whether every byte of the job reached the destination with a good
    // status. Called again before any further output, it answers the same for the job it
    // ended; with no output since the port was made it answers true.
    bool EndJob();

    // Called from the machine's polls with a monotonic clock: once output has paused for
    // kSpoolerIdleMicros, the job is ended as EndJob ends it. The pause is measured from the
    // first call that sees the new output. A job ended this way keeps its answer for the
    // EndJob that follows before any further output (the print command's own end, after a
    // not-ready window that outlasted the pause); a job's failure is never the next job's.
    void Service(int64_t nowMicros);
    // Ends the job being sent, as EndJob does; for the program's end.
    void Finish();

    // True once, after `auto` has sent output to kAutoPrintFile: the print command that sent
    // it tells the user where it went.
    bool TakeAutoFileNotice();

    // Bytes handed to the port so far.
    uint64_t bytesSent() const { return bytesSent_; }
    // When Service next has something to do: the end of the pause after the last output.
    std::optional<int64_t> DueMicros() const;

private:
    // Ends the job; `quiet`: nobody asked (a pause, the program's end).
    bool End(bool quiet);

    std::unique_ptr<PrinterSink> sink_;
    uint64_t bytesSent_ = 0;
    uint64_t bytesSeen_ = 0;
    std::optional<int64_t> lastOutputMicros_;
    bool jobOpen_ = false; // bytes went out since the last end
    bool jobGood_ = true;  // every byte of the job, or of the job ended last, was taken
    std::string title_;
    // `auto` chose the file (set by its sink), and whether that was told.
    bool autoToFile_ = false;
    bool autoFileTold_ = false;
};

// The executable `name` found along $PATH, as execvp would find it.
std::optional<std::string> FindOnPath(std::string_view name);

} // namespace qb
