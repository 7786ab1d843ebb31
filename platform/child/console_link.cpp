// The console link's messages and the shared display.
#include "child/console_link.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr size_t kMessageBytes = 12;

using Packet = std::array<uint8_t, kMessageBytes>;

void Put16(Packet& p, size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v & 0xFF);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const Packet& p, size_t at) {
    return static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}

} // namespace

ConsoleLink::~ConsoleLink() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool ConsoleLink::Send(const ConsoleMessage& m) {
    Packet p{};
    p[0] = static_cast<uint8_t>(m.kind);
    p[1] = m.character;
    p[2] = m.scan;
    p[3] = m.shift;
    Put16(p, 4, static_cast<uint16_t>(m.x));
    Put16(p, 6, static_cast<uint16_t>(m.y));
    Put16(p, 8, m.buttons);
    p[10] = m.pointerShown ? 1 : 0;
    for (;;) {
        const ssize_t n = send(fd_, p.data(), p.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(p.size())) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The other side is behind: wait for room rather than lose input.
            pollfd w{fd_, POLLOUT, 0};
            if (poll(&w, 1, 1000) > 0) {
                continue;
            }
        }
        closed_ = true;
        return false;
    }
}

std::optional<ConsoleMessage> ConsoleLink::Receive() {
    if (closed_) {
        return std::nullopt;
    }
    Packet p{};
    for (;;) {
        const ssize_t n = recv(fd_, p.data(), p.size(), MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(p.size())) {
            break;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return std::nullopt;
        }
        // 0: the other end has closed; anything else: a link that no longer works.
        closed_ = true;
        return std::nullopt;
    }
    ConsoleMessage m;
    m.kind = static_cast<ConsoleMessage::Kind>(p[0]);
    m.character = p[1];
    m.scan = p[2];
    m.shift = p[3];
    m.x = static_cast<int16_t>(Get16(p, 4));
    m.y = static_cast<int16_t>(Get16(p, 6));
    m.buttons = Get16(p, 8);
    m.pointerShown = p[10] != 0;
    return m;
}

void ConsoleLink::Wait(int timeoutMs) {
    if (closed_) {
        return;
    }
    pollfd r{fd_, POLLIN, 0};
    while (poll(&r, 1, timeoutMs) < 0 && errno == EINTR) {
    }
}

std::optional<SharedDisplay> SharedDisplay::Create(std::string& reason) {
    const int fd = memfd_create("quillbook-display", MFD_CLOEXEC);
    if (fd < 0) {
        reason = std::string("no shared memory for the display: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (ftruncate(fd, static_cast<off_t>(kBytes)) != 0) {
        reason = std::string("no shared memory for the display: ") + std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    return Attach(fd, reason);
}

std::optional<SharedDisplay> SharedDisplay::Attach(int fd, std::string& reason) {
    void* data = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        reason = std::string("cannot map the shared display: ") + std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    return SharedDisplay(fd, static_cast<uint8_t*>(data));
}

SharedDisplay::SharedDisplay(SharedDisplay&& other) noexcept : fd_(other.fd_), data_(other.data_) {
    other.fd_ = -1;
    other.data_ = nullptr;
}

SharedDisplay::~SharedDisplay() {
    if (data_ != nullptr) {
        munmap(data_, kBytes);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

void SharedDisplay::Store(const Vga& vga) {
    for (int p = 0; p < 4; ++p) {
        std::memcpy(data_ + static_cast<size_t>(p) * Vga::kPlaneBytes, vga.plane(p).data(),
                    Vga::kPlaneBytes);
    }
}

void SharedDisplay::LoadInto(Vga& vga) const {
    vga.LoadPlanes(data_);
}

std::optional<ParentConsole> TakeParentConsole() {
    const char* value = std::getenv(kConsoleVariable);
    if (value == nullptr) {
        return std::nullopt;
    }
    ParentConsole console;
    int socketFd = -1;
    int displayFd = -1;
    int mouse = 1;
    const int fields = std::sscanf(value, "%d,%d,%d", &socketFd, &displayFd, &mouse);
    unsetenv(kConsoleVariable);
    if (fields < 2 || socketFd < 0 || displayFd < 0) {
        return std::nullopt;
    }
    console.socketFd = socketFd;
    console.displayFd = displayFd;
    console.mouse = mouse != 0;
    return console;
}

std::string ConsoleVariableValue(bool mouse) {
    return std::to_string(kConsoleSocketFd) + "," + std::to_string(kConsoleDisplayFd) + "," +
           (mouse ? "1" : "0");
}

} // namespace qb
