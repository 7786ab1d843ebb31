// Memory-image files: checks the header and hands back the data the header announces.
// Bytes after the announced length (a trailing end-of-file mark, say) are not part of it.
#include "dos/image_load.h"

#include "host/host_file.h"
#include "host/program_end.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qb {

std::vector<uint8_t> LoadImage(DosFiles& files, std::string_view name) {
    const auto path = files.Resolve(name);
    if (!path) {
        throw FatalError("Cannot open " + std::string(name) + ": " + std::strerror(ENOENT));
    }
    return LoadImageFile(*path);
}

std::vector<uint8_t> LoadImageFile(const std::string& hostPath) {
    int fd = -1;
    if (const HostStatus opened = OpenHostFile(hostPath, O_RDONLY, 0, fd); !opened.ok()) {
        throw FatalError("Cannot open " + hostPath + ": " + opened.Reason());
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        const int error = errno;
        close(fd);
        throw FatalError("Cannot open " + hostPath + ": " + std::strerror(error));
    }
    uint8_t header[kImageHeaderBytes] = {};
    const size_t got = std::fread(header, 1, sizeof header, file.get());
    if (std::ferror(file.get())) {
        throw FatalError("Cannot read " + hostPath + ": " + std::strerror(errno));
    }
    if (got < sizeof header || header[0] != kImageSignature) {
        throw FatalError("Not a memory image file: " + hostPath);
    }
    const size_t length = header[5] | (static_cast<size_t>(header[6]) << 8);
    std::vector<uint8_t> data(length);
    if (length > 0 && std::fread(data.data(), 1, length, file.get()) != length) {
        if (std::ferror(file.get())) {
            throw FatalError("Cannot read " + hostPath + ": " + std::strerror(errno));
        }
        throw FatalError("Memory image file is shorter than its header says: " + hostPath);
    }
    return data;
}

} // namespace qb
