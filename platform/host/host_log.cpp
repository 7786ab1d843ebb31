// Appending to host log files.
#include "host/host_log.h"

#include "host/host_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qb {

HostStatus AppendLogLine(const std::string& path, std::string_view line) {
    int fd = -1;
    if (const HostStatus opened = OpenHostFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644, fd);
        !opened.ok()) {
        return opened;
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
