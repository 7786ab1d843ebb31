// The dial log (`dial_log = PATH` in quillbook.ini): one line per event of a call, each with
// the date and time: the number as it was received (dial macros unexpanded), the port and its
// settings text, the modem's result lines (OK, CONNECT, NO CARRIER, BUSY, ...), a port that
// would not open, a modem that did not answer, the hang-up. Never the dial command itself nor
// the modem's echo of it: an expanded macro may hold calling-card digits. Off without a path;
// a log that cannot be written, or that is not a regular file (a pipe is never waited for), is
// reported once on the warnings stream, and the call goes on.
#pragma once

#include "machine.h"

#include <ostream>
#include <string>

namespace qb {

class DialLog {
public:
    DialLog(Machine& machine, std::string path, std::ostream& warnings);

    bool enabled() const { return !path_.empty(); }

    // An event in the dialer's own words.
    void Event(const std::string& text);
    // A line the modem sent: logged when it is a result line.
    void ModemLine(const std::string& line);
    // Bytes the modem sent that the dialer otherwise discards, cut into lines at CR and LF.
    void ModemBytes(const std::string& bytes);

private:
    void Write(const std::string& text);

    Machine& pc_;
    std::string path_;
    std::ostream& warnings_;
    bool failed_ = false;
    std::string partial_; // of a line that ModemBytes has not seen the end of
};

// Whether a line from a modem is one of the Hayes result lines: OK, CONNECT (with its speed),
// RING, NO CARRIER, ERROR, NO DIALTONE, BUSY, NO ANSWER and the like, in either case.
bool IsModemResultLine(const std::string& line);

} // namespace qb
