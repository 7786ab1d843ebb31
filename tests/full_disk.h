// A full disk played by this process's file size limit: the programs open regular files only,
// so a device that refuses every byte (/dev/full) no longer stands for one.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace qb::testing {

// While it lasts, no file this process writes can grow, as on a full disk: the file size
// limit is 0 and SIGXFSZ is ignored, so that a write that would add bytes fails with EFBIG.
class FullDisk {
public:
    FullDisk() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int);
};

} // namespace qb::testing
