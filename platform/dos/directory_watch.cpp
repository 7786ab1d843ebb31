// Directory watches over one non-blocking inotify descriptor, made on first use.
#include "dos/directory_watch.h"

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace qb {

namespace {

// Changes to the names a directory holds, and the directory itself going away. Writes to the
// files in it are not watched: they do not change a listing.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

DirectoryWatch::~DirectoryWatch() {
    Close();
}

DirectoryWatch::DirectoryWatch(DirectoryWatch&& other) noexcept
    : fd_(other.fd_), unavailable_(other.unavailable_) {
    other.fd_ = -1;
}

DirectoryWatch& DirectoryWatch::operator=(DirectoryWatch&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        unavailable_ = other.unavailable_;
        other.fd_ = -1;
    }
    return *this;
}

void DirectoryWatch::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

int DirectoryWatch::Add(const std::string& path) {
    if (fd_ < 0 && !unavailable_) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        unavailable_ = fd_ < 0;
    }
    if (fd_ < 0) {
        return -1;
    }
    return inotify_add_watch(fd_, path.c_str(), kWatchedEvents);
}

DirectoryWatch::Changes DirectoryWatch::Take() {
    Changes changes;
    if (fd_ < 0) {
        return changes;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // EAGAIN: nothing (more) has happened
        }
        if (got == 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                changes.lost = true;
                continue;
            }
            changes.ids.push_back(event.wd);
            if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0) {
                // The path no longer names this directory: stop following it.
                inotify_rm_watch(fd_, event.wd);
                changes.ended = true;
            }
            if ((event.mask & IN_IGNORED) != 0) {
                changes.ended = true;
            }
        }
    }
    return changes;
}

} // namespace qb
