// The EINTR-safe read and write loops.
#include "host/host_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

ssize_t WriteSome(int fd, const char* data, size_t size, bool socket) {
    return socket ? send(fd, data, size, MSG_NOSIGNAL) : write(fd, data, size);
}

} // namespace

std::string HostStatus::Reason() const {
    if (ok()) {
        return {};
    }
    return why.empty() ? std::string(std::strerror(error)) : why;
}

HostStatus ReadSome(int fd, char* data, size_t size, size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = read(fd, data, size);
        if (n >= 0) {
            got = static_cast<size_t>(n);
            return {};
        }
        if (errno != EINTR) {
            return {errno};
        }
    }
}

HostStatus ReadAll(int fd, std::string& bytes) {
    char buffer[kReadChunkBytes];
    for (;;) {
        size_t got = 0;
        const HostStatus status = ReadSome(fd, buffer, sizeof buffer, got);
        if (!status.ok() || got == 0) {
            return status;
        }
        bytes.append(buffer, got);
    }
}

HostStatus WriteAll(int fd, std::string_view bytes, WriteOptions options) {
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = WriteSome(fd, data, size, options.socket);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = poll(&p, 1, options.stallTimeoutMs);
            if (ready == 0) {
                return {ETIMEDOUT};
            }
            if (ready < 0 && errno != EINTR) {
                return {errno};
            }
            continue;
        }
        // A write that takes nothing and reports no error would otherwise spin for ever.
        return {n < 0 ? errno : EIO};
    }
    return {};
}

bool ReaderGone(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        return false;
    }
    // A pipe without readers polls as an error; a socket whose peer has closed, as hung up.
    pollfd watched{fd, POLLOUT, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

timespec WaitTimespec(int64_t micros) {
    micros = std::max<int64_t>(micros, 0);
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(micros / 1000000);
    wait.tv_nsec = static_cast<long>(micros % 1000000 * 1000);
    return wait;
}

bool WaitReadable(const std::vector<int>& fds, std::optional<int64_t> timeoutMicros) {
    std::vector<pollfd> watched;
    for (const int fd : fds) {
        watched.push_back(pollfd{fd, POLLIN, 0});
    }
    timespec limit{};
    if (timeoutMicros) {
        limit = WaitTimespec(*timeoutMicros);
    }
    // ppoll, not poll: the wait is as long as asked to the microsecond, so that a clock the
    // caller waits for has moved on when it looks.
    return ppoll(watched.data(), watched.size(), timeoutMicros ? &limit : nullptr, nullptr) > 0;
}

} // namespace qb
