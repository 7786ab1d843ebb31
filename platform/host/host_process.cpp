// exec of another program, and the descriptors the process has left.
#include "host/host_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qb {

HostStatus ReplaceProcess(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    words.push_back(path);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // What this process wrote must not be lost with it.
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    return {errno};
}

HostStatus DescriptorsLeft(int count) {
    std::vector<int> opened;
    HostStatus status;
    while (static_cast<int>(opened.size()) < count) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            status = {errno};
            break;
        }
        opened.push_back(fd);
    }
    for (const int fd : opened) {
        close(fd);
    }
    rlimit limit{};
    if (status.error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY) {
        status.why = std::string(std::strerror(EMFILE)) + " (this process may have " +
                     std::to_string(limit.rlim_cur) + ")";
    }
    return status;
}

} // namespace qb
