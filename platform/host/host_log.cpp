// Appending to host log files.
#include "host/host_log.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qb {

HostStatus AppendLogLine(const std::string& path, std::string_view line) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return HostStatus{errno};
    }
    std::string whole(line);
    whole.push_back('\n');
    const HostStatus status = WriteAll(fd, whole);
    if (close(fd) != 0 && status.ok()) {
        return HostStatus{errno};
    }
    return status;
}

} // namespace qb
