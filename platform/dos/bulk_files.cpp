// One pass over a host directory for a few DOS names; many files read at once.
#include "dos/bulk_files.h"

#include "dos/dos_files.h"
#include "host/host_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// Files taken by a reader at a time, so that the readers seldom touch the shared counter or
// one another's results.
constexpr size_t kRun = 32;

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

// The first read of each file of a folder reader: more than a note ever holds, so that one
// read at the start of the file, coming back short, ends it.
constexpr size_t kFirstRead = 64 * 1024;

// The whole of a file that was a regular file when its folder was listed, into the start of
// `buffer` (`length` long), for a reader that reads thousands: open (not blocking) and one
// read at the file's start (a pipe or a terminal refuses a read at a place). Only a read that
// fills the buffer, or finds nothing (as /dev/null would), looks that the file is regular and
// reads on to its end. Anything else is left to ReadHostPath, as for ReadListedFile. The file
// is left open in `fd` (-1 when it could not be opened), for the caller to close with others.
bool ReadFolderFile(int dirFd, const char* name, std::string& buffer, size_t& length, int& fd) {
    fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (buffer.size() < kFirstRead) {
        buffer.resize(kFirstRead);
    }
    length = 0;
    bool read = true;
    for (;;) {
        const ssize_t n =
            pread(fd, buffer.data() + length, buffer.size() - length, static_cast<off_t>(length));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            read = false;
            break;
        }
        length += static_cast<size_t>(n);
        if (n > 0 && length < buffer.size()) {
            break;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            read = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // As large as the file is now and one byte more, or twice as large when it grows.
        buffer.resize(std::max(static_cast<size_t>(st.st_size) + 1, buffer.size() * 2));
    }
    return read;
}

// Closes the descriptors of a run of files. A reader with a descriptor table of its own
// (`ownTable`) closes each stretch of consecutive numbers in one call: in its table no other
// thread opens anything between them.
void CloseRun(std::vector<int>& fds, bool ownTable) {
    if (!ownTable) {
        for (const int fd : fds) {
            close(fd);
        }
        fds.clear();
        return;
    }
    std::sort(fds.begin(), fds.end());
    for (size_t first = 0; first < fds.size();) {
        size_t last = first;
        while (last + 1 < fds.size() && fds[last + 1] == fds[last] + 1) {
            ++last;
        }
        if (close_range(static_cast<unsigned>(fds[first]), static_cast<unsigned>(fds[last]), 0) !=
            0) {
            for (size_t i = first; i <= last; ++i) {
                close(fds[i]);
            }
        }
        first = last + 1;
    }
    fds.clear();
}

// Keeps the calling thread off `cpu`. A thread starts on its starter's processor and is moved
// only once the host balances its load, by when a short report has long been sharing one.
void LeaveProcessor(int cpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    CPU_CLR(cpu, &allowed);
    if (CPU_COUNT(&allowed) > 0) {
        sched_setaffinity(0, sizeof allowed, &allowed);
    }
}

// Runs `work` on up to `readers` threads at once, fewer for few files: a thread costs about as
// much to start as a few dozen small reads. One reader is the calling thread; several are
// helpers that it waits for. Each helper leaves the caller's processor, and takes a copy of
// the descriptor table for its own (`work` is told whether it has one): every open and close
// takes the table's lock, and readers sharing one wait on one another there. The copies'
// descriptors are the same open files, and a helper's copy goes when it ends. Where the host
// refuses either (a sandbox), the helper only waits more.
void OnReaders(size_t files, unsigned readers, const std::function<void(unsigned, bool)>& work) {
    const size_t wanted = std::min<size_t>(
        {readers, files / 64 + 1, std::max(1u, std::thread::hardware_concurrency())});
    if (wanted <= 1) {
        work(0, false);
        return;
    }
    const int callerCpu = sched_getcpu();
    std::vector<std::thread> helpers;
    for (unsigned t = 0; t < wanted; ++t) {
        helpers.emplace_back([&work, t, callerCpu] {
            LeaveProcessor(callerCpu);
            work(t, unshare(CLONE_FILES) == 0);
        });
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

} // namespace

std::vector<HostFileRead> ReadHostFiles(const std::vector<std::string>& paths) {
    std::vector<HostFileRead> reads(paths.size());
    std::atomic<size_t> next{0};
    OnReaders(paths.size(), kMaxReadThreads, [&](unsigned, bool) {
        for (size_t first = next.fetch_add(kRun); first < paths.size();
             first = next.fetch_add(kRun)) {
            const size_t end = std::min(first + kRun, paths.size());
            for (size_t i = first; i < end; ++i) {
                if (!ReadListedFile(paths[i], reads[i].bytes)) {
                    reads[i].status = ReadHostPath(paths[i], reads[i].bytes);
                }
            }
        }
    });
    return reads;
}

std::vector<FolderFile> ListFolderFiles(const std::string& directory,
                                        const std::function<bool(std::string_view)>& keep) {
    std::vector<FolderFile> files;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return files;
    }
    // Room for as many entries as the folder's size could hold, so that the list is never
    // moved as it grows: what no entry fills is never touched, and costs the host nothing.
    struct stat st {};
    if (fstat(dirfd(dir), &st) == 0 && st.st_size > 0) {
        files.reserve(std::min<size_t>(static_cast<size_t>(st.st_size) / 8, size_t{1} << 20));
    }
    bool spelledOtherwise = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsDosFileName(name)) {
            continue;
        }
        std::string dosName = DosUpper(name);
        if (!keep(dosName) || !IsRegularEntry(dirfd(dir), *entry)) {
            continue;
        }
        spelledOtherwise = spelledOtherwise || dosName != name;
        files.push_back({std::move(dosName), std::string(name)});
    }
    closedir(dir);
    // Only a name with a small letter can differ from another only in case: a folder of
    // capitals alone (as DOS writes them) needs no looking for such pairs.
    if (!spelledOtherwise) {
        return files;
    }
    std::vector<FolderFile> unique;
    // Reserved, so that the names the keys view stay where they are.
    unique.reserve(files.size());
    std::unordered_map<std::string_view, size_t> placeOf;
    for (FolderFile& file : files) {
        const auto found = placeOf.find(file.dosName);
        if (found == placeOf.end()) {
            unique.push_back(std::move(file));
            placeOf.emplace(unique.back().dosName, unique.size() - 1);
            continue;
        }
        FolderFile& chosen = unique[found->second];
        if (chosen.hostName != chosen.dosName &&
            (file.hostName == file.dosName || file.hostName < chosen.hostName)) {
            chosen.hostName = std::move(file.hostName);
        }
    }
    return unique;
}

void ReadFolderFiles(const std::string& directory, size_t count, const FolderFileName& nameOf,
                     unsigned readers, const FolderFileTaker& take) {
    // The folder is opened once, and each file found in it, not walked to from the top again.
    // Without it (gone since it was listed), each file is read at its path, and fails as that.
    const std::string folder = directory.empty() ? "." : directory;
    const int dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::atomic<size_t> next{0};
    OnReaders(count, readers, [&](unsigned reader, bool ownTable) {
        std::string buffer;
        std::string bytes;
        std::vector<int> open;
        open.reserve(kRun);
        const HostStatus ok;
        for (size_t first = next.fetch_add(kRun); first < count; first = next.fetch_add(kRun)) {
            const size_t end = std::min(first + kRun, count);
            for (size_t i = first; i < end; ++i) {
                const std::string& name = nameOf(i);
                size_t length = 0;
                int fd = -1;
                const bool read =
                    dirFd >= 0 && ReadFolderFile(dirFd, name.c_str(), buffer, length, fd);
                if (fd >= 0) {
                    open.push_back(fd);
                }
                if (read) {
                    take(reader, i, ok, std::string_view(buffer.data(), length));
                    continue;
                }
                const HostStatus status = ReadHostPath(JoinHostPath(directory, name), bytes);
                take(reader, i, status, bytes);
            }
            // The run's files closed together: one call where the table is the reader's own.
            CloseRun(open, ownTable);
        }
    });
    if (dirFd >= 0) {
        close(dirFd);
    }
}

} // namespace qb
