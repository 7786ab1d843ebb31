// Host terminal lines behind a COM port.
#include "com/termios_line.h"

#include "host/host_io.h"
#include "host/host_restore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qb {

namespace {

struct SpeedEntry {
    uint32_t bitsPerSecond;
    speed_t host;
};

constexpr std::array<SpeedEntry, 18> kSpeeds = {{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

bool NoModemLines(int error) {
    return error == ENOTTY || error == EINVAL;
}

// Why the line's device would not open, in words the user can act on: the host's own ("No such
// file or directory", "Permission denied") say neither that a device is meant nor what to do.
HostStatus OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {error, "no such device"};
    case EACCES:
        return {error, "permission denied; serial lines usually belong to the group dialout: add "
                       "yourself with \"sudo usermod -aG dialout $USER\" and log in again"};
    case EBUSY:
        return {error, "in use by another program"};
    default:
        return {error, "cannot open: " + std::string(std::strerror(error))};
    }
}

} // namespace

TermiosLine::TermiosLine(std::string path) : path_(std::move(path)) {}

TermiosLine::~TermiosLine() {
    if (restoreId_ != 0) {
        HostRestore::RunAndRemove(restoreId_);
    }
}

speed_t TermiosLine::HostSpeed(uint32_t bitsPerSecond) {
    const SpeedEntry* best = &kSpeeds[0];
    for (const SpeedEntry& entry : kSpeeds) {
        const auto distance = [&](const SpeedEntry& e) {
            return e.bitsPerSecond > bitsPerSecond ? e.bitsPerSecond - bitsPerSecond
                                                   : bitsPerSecond - e.bitsPerSecond;
        };
        if (distance(entry) < distance(*best)) {
            best = &entry;
        }
    }
    return best->host;
}

bool TermiosLine::Open(std::string& reason) {
    const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = path_ + ": " + OpenFailure(errno).Reason();
        return false;
    }
    if (isatty(fd) == 0) {
        reason = path_ + ": not a terminal line";
        close(fd);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        reason =
            path_ + (error == EWOULDBLOCK ? ": in use by another program (locked)"
                                          : ": cannot lock: " + std::string(std::strerror(error)));
        close(fd);
        return false;
    }
    if (tcgetattr(fd, &saved_) != 0) {
        reason = path_ + ": cannot read the line settings: " + std::strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    restoreId_ = HostRestore::Add([this] { Close(); });

    termios raw = saved_;
    cfmakeraw(&raw);
    // HUPCL stays on while the program holds the line: a program killed outright (SIGKILL, a
    // crash past every handler) puts nothing back, and then only the kernel's last close,
    // dropping DTR, hangs up a modem left off hook. The normal end hangs up first and puts the
    // line's own setting back.
    raw.c_cflag |= CLOCAL | CREAD | HUPCL;
    raw.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN 1 a non-blocking read tells the three apart without a poll first: a quiet line
    // answers EAGAIN, a hung-up one 0 bytes (or EIO, a pty whose master closed).
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
    // What was there before the program took the line is not for it.
    tcflush(fd_, TCIOFLUSH);

    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0 && NoModemLines(errno)) {
        hasModemLines_ = false;
    }
    return true;
}

void TermiosLine::Close() {
    if (fd_ < 0) {
        return;
    }
    // Whatever the program left unsent goes now if the line takes it; then the line gets its
    // old settings back. Dropping DTR on the way hangs up a modem that the program left
    // off-hook.
    Flush();
    if (hasModemLines_) {
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) == 0) {
            lines &= ~(TIOCM_DTR | TIOCM_RTS);
            ioctl(fd_, TIOCMSET, &lines);
        }
    }
    tcsetattr(fd_, TCSANOW, &saved_);
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

void TermiosLine::ApplyLineFormat(termios& t, uint16_t divisor, Lcr lcr) {
    const uint32_t speed = kUartBaseSpeed / (divisor == 0 ? 65536u : divisor);
    cfsetispeed(&t, HostSpeed(speed));
    cfsetospeed(&t, HostSpeed(speed));
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    switch (lcr.DataBits()) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    switch (lcr.parity()) {
    case Parity::None:
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Mark:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (lcr.StopBits() == 2) {
        t.c_cflag |= CSTOPB;
    }
}

void TermiosLine::SetLine(uint16_t divisor, Lcr lcr) {
    if (fd_ < 0) {
        return;
    }
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        return;
    }
    ApplyLineFormat(t, divisor, lcr);
    // A format the line cannot do (a pty keeps 8 data bits without parity whatever it is told)
    // leaves that part as it was; on a real port the program would notice garbled bytes.
    tcsetattr(fd_, TCSANOW, &t);
}

void TermiosLine::SetModemControl(bool dtr, bool rts) {
    rts_ = rts;
    if (fd_ < 0 || !hasModemLines_) {
        return;
    }
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) {
        hasModemLines_ = !NoModemLines(errno);
        return;
    }
    lines = dtr ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
    lines = rts ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
    ioctl(fd_, TIOCMSET, &lines);
}

uint8_t TermiosLine::ModemLines() {
    constexpr uint8_t kAssumed = Msr::kCts | Msr::kDsr | Msr::kDcd;
    if (fd_ < 0 || !hasModemLines_) {
        return kAssumed;
    }
    // The program reads the modem status at every port access of its receive interrupt: the
    // lines are asked of the host as often as its input is looked for.
    if (!linesDue_) {
        return lines_;
    }
    linesDue_ = false;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) {
        hasModemLines_ = !NoModemLines(errno);
        return kAssumed;
    }
    lines_ = static_cast<uint8_t>(
        ((lines & TIOCM_CTS) != 0 ? Msr::kCts : 0) | ((lines & TIOCM_DSR) != 0 ? Msr::kDsr : 0) |
        ((lines & TIOCM_RNG) != 0 ? Msr::kRi : 0) | ((lines & TIOCM_CAR) != 0 ? Msr::kDcd : 0));
    return lines_;
}

void TermiosLine::Flush() {
    while (fd_ >= 0 && !output_.empty()) {
        const ssize_t n = write(fd_, output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // The other end is gone (a hung-up line answers EIO): the bytes go nowhere, as on a
        // cable that nothing is plugged into.
        if (n < 0) {
            Lose();
        }
        output_.clear();
    }
}

void TermiosLine::Lose() {
    if (loss_.empty()) {
        loss_ = path_ + ": hung up at the other end, or the device is gone";
    }
}

bool TermiosLine::ReadyToSend() {
    Flush();
    return output_.empty();
}

void TermiosLine::Send(uint8_t byte) {
    output_.push_back(static_cast<char>(byte));
    Flush();
}

void TermiosLine::Service(int64_t nowMicros) {
    now_ = nowMicros;
    if (now_ - lookedAt_ >= kQuietLookMicros) {
        lookDue_ = true;
    }
    if (now_ - linesReadAt_ >= kQuietLookMicros) {
        linesDue_ = true;
        linesReadAt_ = now_;
    }
}

void TermiosLine::ReadHost() {
    if (fd_ < 0 || !loss_.empty() || !lookDue_) {
        return;
    }
    lookDue_ = false;
    lookedAt_ = now_;
    // Everything taken in has been handed over: the buffer starts again from its beginning.
    inputAt_ = 0;
    inputEnd_ = 0;
    size_t got = 0;
    const HostStatus status = ReadSome(fd_, input_.data(), input_.size(), got);
    inputEnd_ = got;
    if (status.ok() && got > 0) {
        // A full chunk may have left more behind on the host.
        lookDue_ = got == input_.size();
        return;
    }
    // EAGAIN: nothing yet. No bytes without an error, or EIO: gone.
    if (!status.ok() && (status.error == EAGAIN || status.error == EWOULDBLOCK)) {
        return;
    }
    Lose();
}

std::optional<uint8_t> TermiosLine::Receive() {
    if (!rts_) {
        return std::nullopt;
    }
    if (inputAt_ == inputEnd_) {
        ReadHost();
    }
    if (inputAt_ == inputEnd_) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(input_[inputAt_++]);
}

int TermiosLine::InputWakeFd() const {
    // Bytes taken in already are the UART's to pace; input held back by RTS off stays
    // readable and must not end every rest.
    if (fd_ < 0 || !rts_ || inputAt_ != inputEnd_ || !loss_.empty()) {
        return -1;
    }
    return fd_;
}

void TermiosLine::AwaitInput(int64_t micros) {
    if (fd_ < 0 || inputAt_ != inputEnd_ || micros <= 0) {
        return;
    }
    // To the microsecond: the wait is part of a reply's grace, which counts real time.
    WaitReadable({fd_}, micros);
    lookDue_ = true;
}

} // namespace qb
