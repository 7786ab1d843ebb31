// The host's read and write calls as the rest of the platform uses them: every loop that a
// signal can interrupt (EINTR) or a full non-blocking descriptor can stall lives here once,
// and the outcome is a status that carries the host's errno instead of a bare -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

// The outcome of a host I/O call: 0, or the errno value that stopped it, with the words for
// it where the host's own would mislead (a file refused for its read-only mark, say, is not
// the host's "Permission denied").
struct HostStatus {
    HostStatus() = default;
    // Braces make one: {errno}, {EACCES, "the file is read-only"}.
    HostStatus(int errorNumber, std::string words = {})
        : error(errorNumber), why(std::move(words)) {}

    int error = 0;
    std::string why;

    bool ok() const { return error == 0; }
    // `why`, or the host's text for the error ("No space left on device"); empty when it
    // succeeded.
    std::string Reason() const;
};

// One read of at most `size` bytes into `data`, taken again when a signal interrupts it.
// `got` is what arrived: 0 at the end of the file.
HostStatus ReadSome(int fd, char* data, size_t size, size_t& got);

// Everything up to the end of the file, appended to `bytes`. On a failure `bytes` keeps what
// was read before it.
HostStatus ReadAll(int fd, std::string& bytes);

struct WriteOptions {
    // How long a non-blocking descriptor may refuse data before the write gives up with
    // ETIMEDOUT; -1 waits for as long as it takes.
    int stallTimeoutMs = -1;
    // The descriptor is a socket: written so that a reader that has gone away is an EPIPE
    // failure rather than a SIGPIPE that ends the program.
    bool socket = false;
};

// Writes every byte, retrying short writes and interrupted calls, and waiting for a
// non-blocking descriptor to take more.
HostStatus WriteAll(int fd, std::string_view bytes, WriteOptions options = {});

// Whether `fd` is a pipe, FIFO or socket whose reader has gone, so that every write there fails
// with EPIPE (`datebook --agenda 7 | head -1` once head has its line). False for a file, a
// terminal and a descriptor that is not open.
bool ReaderGone(int fd);

// The process's standard output, for the commands that print to it and ask ReaderGone of it.
inline constexpr int kStandardOutputFd = 1;

// A wait of `micros` (less than 0 counts as 0) as ppoll and its kin take it.
timespec WaitTimespec(int64_t micros);

// Waits until one of `fds` has something to read or its other end has gone, for at most
// `timeoutMicros` (nullopt: for as long as it takes; 0 only looks). Unlike the loops above, a
// signal that interrupts the wait ends it, so that the caller can see what the signal asked.
// True when a descriptor is ready.
bool WaitReadable(const std::vector<int>& fds, std::optional<int64_t> timeoutMicros);

} // namespace qb
