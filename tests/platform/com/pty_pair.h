// A pseudo-terminal pair for tests that need a real host line: the test plays the far end on
// the master while the code under test opens the slave by its path.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qb::testing {

class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return;
        }
        char name[128] = {};
        if (ptsname_r(master_, name, sizeof name) != 0) {
            ADD_FAILURE() << "no pseudo-terminal name";
            return;
        }
        slavePath_ = name;
    }
    ~PtyPair() { CloseMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    void Write(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ASSERT_GT(n, 0) << "write to the pty master: " << std::strerror(errno);
            done += static_cast<size_t>(n);
        }
    }

    // Whatever arrives within `timeoutMs` of silence.
    std::string ReadAvailable(int timeoutMs = 200) const {
        std::string got;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            const int ready = poll(&p, 1, timeoutMs);
            if (ready <= 0 || (p.revents & POLLIN) == 0) {
                return got;
            }
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                return got;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
    }

    // Reads until `wanted` bytes have come or `timeoutMs` passes without any.
    std::string ReadCount(size_t wanted, int timeoutMs = 5000) const {
        std::string got;
        while (got.size() < wanted) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) {
                return got;
            }
            char buffer[4096];
            const ssize_t n = read(master_, buffer, std::min(sizeof buffer, wanted - got.size()));
            if (n <= 0) {
                return got;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    void CloseMaster() {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

} // namespace qb::testing
