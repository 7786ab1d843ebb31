// One pass over a host directory for a few DOS names; many files read at once.
#include "dos/bulk_files.h"

#include "dos/dos_files.h"
#include "host/host_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

bool IsRegularEntry(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat st {};
    return fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ProbedNames ProbeNames(const std::string& directory, const std::vector<std::string>& names) {
    ProbedNames probed;
    probed.paths.assign(names.size(), std::string());
    // Upper-cased name to the questions that ask for it.
    std::unordered_map<std::string, std::vector<size_t>> wanted;
    std::vector<std::string> asked(names.size());
    size_t shortest = kMaxDosNameLength;
    size_t longest = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // A zero byte ends a DOS name.
        asked[i] = names[i].substr(0, names[i].find('\0'));
        const std::string& name = asked[i];
        if (name.empty() || name.size() > kMaxDosNameLength || HasWildcards(name) ||
            name.find_first_of("/\\") != std::string::npos) {
            continue;
        }
        wanted[DosUpper(name)].push_back(i);
        shortest = std::min(shortest, name.size());
        longest = std::max(longest, name.size());
    }
    if (wanted.empty()) {
        return probed;
    }
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        if (errno != ENOENT && errno != ENOTDIR) {
            probed.status = {errno};
        }
        return probed;
    }
    std::vector<std::string> found(names.size());
    std::vector<bool> exact(names.size(), false);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < shortest || name.size() > longest) {
            continue;
        }
        const auto it = wanted.find(DosUpper(name));
        if (it == wanted.end() || !IsRegularEntry(dirfd(dir), *entry)) {
            continue;
        }
        for (const size_t i : it->second) {
            if (name == asked[i]) {
                found[i] = name;
                exact[i] = true;
            } else if (!exact[i] && (found[i].empty() || name < found[i])) {
                found[i] = name;
            }
        }
    }
    closedir(dir);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!found[i].empty()) {
            probed.paths[i] = JoinHostPath(directory, found[i]);
        }
    }
    return probed;
}

HostStatus ReadHostPath(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = -1;
    if (const HostStatus opened = OpenHostFile(path, O_RDONLY, 0, fd); !opened.ok()) {
        return opened;
    }
    const HostStatus status = ReadAll(fd, bytes);
    close(fd);
    return status;
}

namespace {

// The whole of a file that was a regular file when its folder was listed, in as few host
// calls as it takes: open (not blocking, for a pipe that took its place since), look that it
// is still a regular file, read its size and one byte more, close. Anything else (the file
// gone, a folder or a device in its place, a read that fails) is left to ReadHostPath, which
// looks before it opens and gives the reason.
bool ReadListedFile(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t have = 0;
    if (read) {
        // One byte more than its size, so that one read that comes back short ends it.
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                read = false;
                break;
            }
            have += static_cast<size_t>(n);
            if (n == 0 || have < bytes.size()) {
                break;
            }
            // It grew since: read on to its end.
            bytes.resize(bytes.size() * 2);
        }
    }
    close(fd);
    bytes.resize(read ? have : 0);
    return read;
}

} // namespace

std::vector<HostFileRead> ReadHostFiles(const std::vector<std::string>& paths) {
    std::vector<HostFileRead> reads(paths.size());
    // Taken a run of files at a time, so that the readers seldom touch the shared counter or
    // one another's results.
    constexpr size_t kRun = 32;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t first = next.fetch_add(kRun); first < paths.size();
             first = next.fetch_add(kRun)) {
            const size_t end = std::min(first + kRun, paths.size());
            for (size_t i = first; i < end; ++i) {
                if (!ReadListedFile(paths[i], reads[i].bytes)) {
                    reads[i].status = ReadHostPath(paths[i], reads[i].bytes);
                }
            }
        }
    };
    // A thread costs about as much to start as a few dozen small reads.
    const size_t wanted = std::min<size_t>({kMaxReadThreads, paths.size() / 64 + 1,
                                            std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < wanted; ++t) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return reads;
}

} // namespace qb
