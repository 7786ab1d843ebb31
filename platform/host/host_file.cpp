// One host file by its path: inspecting, bounded reading, replacing beside-and-rename or in
// place (with the old text kept aside meanwhile), the links a save follows, deleting, rescue
// copies.
#include "host/host_file.h"

#include "host/host_clock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace qb {

namespace {

// Links followed one after another before a path counts as a loop.
constexpr int kMaxLinkHops = 40;
// How much of a file's name its fresh and rescue files keep, so that their names stay within
// the host's 255 bytes whatever the file is called.
constexpr size_t kFreshNameKeeps = 200;
constexpr size_t kRescueNameKeeps = 240;
constexpr int kFreshAttempts = 100;
constexpr int kRescueAttempts = 1000;
constexpr const char* kFreshMark = ".~save";
constexpr size_t kCopyChunkBytes = 64 * 1024;

void (*inPlaceWriteHook)() = nullptr;

// The folder part of a path ("." for a bare name) and its last component.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& directory, const std::string& leaf) {
    return directory == "/" ? "/" + leaf : directory + "/" + leaf;
}

FileStamp StampOf(const struct stat& st) {
    return FileStamp{true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim)};
}

bool ReadOnly(const struct stat& st) {
    return (st.st_mode & S_IWUSR) == 0;
}

const HostStatus kReadOnly{EACCES, "the file is read-only"};
const HostStatus kNotAFile{EINVAL, "it is not a regular file"};
const HostStatus kAFolder{EISDIR, "it is a folder"};

HostStatus NotAFile(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? kAFolder : kNotAFile;
}

const HostStatus kOthersLink{EACCES, "another user's link in a shared folder"};
const HostStatus kLinkAppeared{ELOOP, "a link appeared"};

// The text of a link; false when it cannot be read (it went meanwhile).
bool ReadLink(const std::string& link, const struct stat& st, std::string& text) {
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(link.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
        return false;
    }
    text.assign(target.data(), static_cast<size_t>(n));
    return true;
}

std::string NextInChain(const std::string& link, const std::string& text) {
    return text.starts_with('/') ? text : Join(DirectoryOf(link), text);
}

// The path a chain of links ends at; a dangling link gives the name it points to, so that a
// save creates the file the link names.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        std::string text;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            !ReadLink(current, st, text)) {
            return current;
        }
        current = NextInChain(current, text);
    }
    return current;
}

// The file a save writes: FollowLinks, stopping at a link the shared-folder rule forbids.
struct SaveTarget {
    std::string path;
    HostStatus status;
};

SaveTarget FollowLinksForSave(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        std::string text;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            !ReadLink(current, st, text)) {
            return {current, {}};
        }
        struct stat folder {};
        if (stat(DirectoryOf(current).c_str(), &folder) != 0) {
            return {current, {errno}};
        }
        const LinkOwners owners{.folderMode = static_cast<uint32_t>(folder.st_mode),
                                .folderOwner = static_cast<uint32_t>(folder.st_uid),
                                .linkOwner = static_cast<uint32_t>(st.st_uid),
                                .user = static_cast<uint32_t>(geteuid())};
        if (!MayFollowLink(owners)) {
            return {current, kOthersLink};
        }
        current = NextInChain(current, text);
    }
    return {current, {ELOOP}};
}

// "." + the start of the file's name + ".~save": the hidden names of its fresh files, which
// a pattern for the file's kind of name (*.NOT) never takes.
std::string FreshPrefix(const std::string& target) {
    return "." + LeafOf(target).substr(0, kFreshNameKeeps) + kFreshMark;
}

// Removes the fresh files of earlier saves of this file whose processes have ended: such a
// save was killed between creating its file and renaming it.
void RemoveStaleFreshFiles(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const std::string prefix = FreshPrefix(target);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        if (!name.starts_with(prefix)) {
            continue;
        }
        // The rest is PID-ATTEMPT.
        const std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (end == rest.c_str() || *end != '-' || pid <= 0 || pid == getpid()) {
            continue;
        }
        const char* attempt = end + 1;
        std::strtol(attempt, &end, 10);
        if (end == attempt || *end != '\0') {
            continue;
        }
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.emplace_back(name);
        }
    }
    const int dirFd = dirfd(dir);
    for (const std::string& name : stale) {
        unlinkat(dirFd, name.c_str(), 0);
    }
    closedir(dir);
}

int CreateFreshFile(const std::string& target, std::string& freshPath, HostStatus& status) {
    const std::string stem = Join(DirectoryOf(target), FreshPrefix(target));
    for (int attempt = 0; attempt < kFreshAttempts; ++attempt) {
        freshPath = stem + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd =
            open(freshPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            status = {errno};
            return -1;
        }
    }
    status = {EEXIST};
    return -1;
}

bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM;
}

// Makes a rename in the folder last across a crash; a folder that cannot be synced is no
// failure of the save, which is complete.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The beside-and-rename save. `folderRefused` tells the caller that the folder would not take
// the fresh file or the rename, and that nothing was changed.
HostStatus WriteBesideAndRename(const std::string& target, const struct stat* old,
                                std::string_view bytes, bool& folderRefused) {
    folderRefused = false;
    HostStatus status;
    std::string freshPath;
    const int fd = CreateFreshFile(target, freshPath, status);
    if (fd < 0) {
        folderRefused = FolderRefuses(status.error);
        return status;
    }
    status = WriteAll(fd, bytes);
    if (status.ok() && old != nullptr) {
        if (fchmod(fd, old->st_mode & 07777) != 0) {
            status = {errno};
        }
        // Keeping the owner takes a privileged user; for others the fresh file is already
        // theirs, so a refusal here changes nothing and is not a failure.
        if (status.ok() && fchown(fd, old->st_uid, old->st_gid) != 0) {
            status = {};
        }
    }
    if (status.ok() && fsync(fd) != 0) {
        status = {errno};
    }
    if (close(fd) != 0 && status.ok()) {
        status = {errno};
    }
    if (status.ok() && rename(freshPath.c_str(), target.c_str()) != 0) {
        status = {errno};
        // A folder that lets us create but not replace (one with the sticky bit, the file
        // another user's): the file itself may still take the bytes in place.
        folderRefused = FolderRefuses(status.error);
    }
    if (!status.ok()) {
        unlink(freshPath.c_str());
    } else {
        SyncFolder(DirectoryOf(target));
    }
    return status;
}

// File systems on which an overwrite of reserved space cannot run out of it: they write data
// where it lies (no copy on write), and they can reserve space. XFS shares blocks between
// copies made with reflinks; those are unshared when the space is reserved.
bool OverwritesInPlace(const struct statfs& fs) {
    switch (fs.f_type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool PastFileSizeLimit(off_t size) {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           static_cast<rlim_t>(size) > limit.rlim_cur;
}

// Makes the folder and those above it for the owner only, or says why it cannot.
HostStatus MakeFolders(const std::string& folder);

// ".old.DEVICE-INODE": the mark of the copies of one file's old text, which names the file by
// its identity, so that every name of a file with several finds them.
std::string OldTextMark(const struct stat& st) {
    return ".old." + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

// The copy of a file's old text that an in-place save keeps until the new text is on disk.
// The save holds it locked, so that a look for interrupted saves passes over it.
class OldTextCopy {
public:
    OldTextCopy() = default;
    ~OldTextCopy() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OldTextCopy(const OldTextCopy&) = delete;
    OldTextCopy& operator=(const OldTextCopy&) = delete;

    // Copies the whole of `fd` (the file `st` describes) into a new file of the state
    // folder, flushed with its folder entry, so that it outlasts a power loss.
    HostStatus Make(int fd, const struct stat& st, const std::string& target) {
        const std::string folder = RescueFolder();
        if (folder.empty()) {
            return {ENOENT, "there is no home folder"};
        }
        if (const HostStatus made = MakeFolders(folder); !made.ok()) {
            return made;
        }
        if (PastFileSizeLimit(st.st_size)) {
            return {EFBIG};
        }
        const std::string stem =
            Join(folder, LeafOf(target).substr(0, kFreshNameKeeps) + OldTextMark(st));
        for (int n = 0; n < kRescueAttempts && fd_ < 0; ++n) {
            path_ = stem + (n == 0 ? "" : "." + std::to_string(n));
            fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0 && errno != EEXIST) {
                return {errno};
            }
        }
        if (fd_ < 0) {
            return {EEXIST};
        }
        flock(fd_, LOCK_EX);
        HostStatus status;
        if (lseek(fd, 0, SEEK_SET) != 0) {
            status = {errno};
        }
        std::vector<char> chunk(kCopyChunkBytes);
        while (status.ok()) {
            size_t got = 0;
            status = ReadSome(fd, chunk.data(), chunk.size(), got);
            if (!status.ok() || got == 0) {
                break;
            }
            status = WriteAll(fd_, std::string_view(chunk.data(), got));
        }
        if (status.ok() && fsync(fd_) != 0) {
            status = {errno};
        }
        if (!status.ok()) {
            Remove();
            return status;
        }
        SyncFolder(folder);
        return {};
    }

    // The new text is on disk: the copy is no longer needed.
    void Remove() {
        unlink(path_.c_str());
        path_.clear();
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// The in-place save: reserve, keep the old text aside, write, flush, cut, and let the copy
// go. Nothing changes before the reservation and the copy have succeeded.
HostStatus WriteInPlace(const std::string& target, std::string_view bytes) {
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {errno};
    }
    HostStatus status;
    struct stat st {};
    struct statfs fs {};
    const auto size = static_cast<off_t>(bytes.size());
    if (fstat(fd, &st) != 0) {
        status = {errno};
    } else if (!S_ISREG(st.st_mode)) {
        status = kNotAFile;
    } else if (fstatfs(fd, &fs) != 0) {
        status = {errno};
    } else if (PastFileSizeLimit(size)) {
        // A write past the limit would stop half-way, with the start already overwritten.
        status = {EFBIG};
    } else if (!OverwritesInPlace(fs)) {
        status = {ENOTSUP, "it can only be written in place, and this file system cannot "
                           "promise that writing it in place never runs out of space"};
    } else if (fs.f_type == XFS_SUPER_MAGIC && st.st_size > 0 &&
               fallocate(fd, FALLOC_FL_UNSHARE_RANGE, 0, std::min(size, st.st_size)) != 0) {
        status = {errno, "its blocks cannot be unshared for writing it in place"};
    } else if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        status = {errno};
        if (errno == EOPNOTSUPP || errno == ENOSYS) {
            status.why = "it can only be written in place, and its space cannot be reserved";
        }
    }
    OldTextCopy copy;
    if (status.ok()) {
        if (const HostStatus kept = copy.Make(fd, st, target); !kept.ok()) {
            status = {kept.error,
                      "its old text cannot be kept in the state folder first: " + kept.Reason()};
        }
    }
    const bool writing = status.ok();
    if (status.ok() && lseek(fd, 0, SEEK_SET) != 0) {
        status = {errno};
    }
    if (status.ok()) {
        status = WriteAll(fd, bytes);
    }
    if (status.ok() && inPlaceWriteHook != nullptr) {
        inPlaceWriteHook();
    }
    if (status.ok() && fsync(fd) != 0) {
        status = {errno};
    }
    if (status.ok() && ftruncate(fd, size) != 0) {
        status = {errno};
    }
    if (status.ok() && fsync(fd) != 0) {
        status = {errno};
    }
    if (close(fd) != 0 && status.ok()) {
        status = {errno};
    }
    if (status.ok()) {
        copy.Remove();
    } else if (writing) {
        // The file may hold part of the new text: the copy is what is left of the old one.
        status.why = status.Reason() + "; its old text is kept in " + copy.path();
    }
    return status;
}

std::string AbsoluteFolder(const std::string& folder) {
    if (folder.starts_with('/')) {
        return folder;
    }
    std::vector<char> here(4096);
    if (getcwd(here.data(), here.size()) == nullptr) {
        return folder;
    }
    const std::string cwd = here.data();
    return folder == "." ? cwd : Join(cwd, folder);
}

HostStatus MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return {errno};
            }
        }
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        return {errno};
    }
    return S_ISDIR(st.st_mode) ? HostStatus{} : HostStatus{ENOTDIR};
}

// One rescue copy into `folder`; an empty path when the folder refused it.
RescueCopy RescueInto(const std::string& folder, const std::string& leaf, std::string_view bytes) {
    RescueCopy copy;
    for (int n = 0; n < kRescueAttempts; ++n) {
        const std::string name = leaf + ".save" + (n == 0 ? "" : "." + std::to_string(n));
        const std::string path = Join(folder, name);
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            copy.status = {errno};
            return copy;
        }
        HostStatus status = WriteAll(fd, bytes);
        if (status.ok() && fsync(fd) != 0) {
            status = {errno};
        }
        if (close(fd) != 0 && status.ok()) {
            status = {errno};
        }
        if (!status.ok()) {
            unlink(path.c_str());
            copy.status = status;
            return copy;
        }
        copy.path = path;
        copy.status = {};
        return copy;
    }
    copy.status = {EEXIST};
    return copy;
}

} // namespace

HostFileInfo InspectHostFile(const std::string& path) {
    HostFileInfo info;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            info.kind = HostFileKind::Unreachable;
            info.status = {errno};
        }
        return info;
    }
    info.links = static_cast<uint64_t>(st.st_nlink);
    info.readOnly = ReadOnly(st);
    if (S_ISREG(st.st_mode)) {
        info.kind = HostFileKind::Regular;
        info.stamp = StampOf(st);
    } else if (S_ISDIR(st.st_mode)) {
        info.kind = HostFileKind::Directory;
    } else {
        info.kind = HostFileKind::Other;
    }
    return info;
}

HostStatus OpenHostFile(const std::string& path, int flags, int mode, int& fd) {
    fd = -1;
    // Looked at first, so that a device is not opened (opening one can do something) and a
    // pipe is refused whether or not anybody is at its other end.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return NotAFile(st);
    }
    // Not blocking, for whatever took the file's place since: a pipe opened for writing with
    // no reader fails with ENXIO at once (so does a socket), one opened for reading opens.
    const int opened = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (opened < 0) {
        return errno == ENXIO ? kNotAFile : errno == EISDIR ? kAFolder : HostStatus{errno};
    }
    HostStatus status;
    if (fstat(opened, &st) != 0) {
        status = {errno};
    } else if (!S_ISREG(st.st_mode)) {
        status = NotAFile(st);
    } else if (const int now = fcntl(opened, F_GETFL);
               now < 0 || fcntl(opened, F_SETFL, now & ~O_NONBLOCK) != 0) {
        status = {errno};
    }
    if (!status.ok()) {
        close(opened);
        return status;
    }
    fd = opened;
    return {};
}

HostStatus ReadHostFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    int fd = -1;
    if (const HostStatus opened = OpenHostFile(path, O_RDONLY, 0, fd); !opened.ok()) {
        return opened;
    }
    constexpr size_t kMegabyte = 1024 * 1024;
    const HostStatus tooLarge{EFBIG, "it is larger than " +
                                         (maxBytes >= kMegabyte && maxBytes % kMegabyte == 0
                                              ? std::to_string(maxBytes / kMegabyte) + " MB"
                                              : std::to_string(maxBytes) + " bytes")};
    HostStatus status;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        status = {errno};
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        status = tooLarge;
    } else {
        bytes.reserve(static_cast<size_t>(st.st_size));
        std::vector<char> chunk(64 * 1024);
        for (;;) {
            size_t got = 0;
            status = ReadSome(fd, chunk.data(), chunk.size(), got);
            if (!status.ok() || got == 0) {
                break;
            }
            if (bytes.size() + got > maxBytes) {
                status = tooLarge;
                break;
            }
            bytes.append(chunk.data(), got);
        }
    }
    close(fd);
    if (!status.ok()) {
        bytes.clear();
    }
    return status;
}

namespace {

// ReplaceHostFile, writing through links only as far as `linkedWhenRead` allows (none: any).
HostStatus Replace(const std::string& path, std::string_view bytes,
                   const std::string* linkedWhenRead) {
    if (path.empty()) {
        return {ENOENT};
    }
    const SaveTarget followed = FollowLinksForSave(path);
    if (!followed.status.ok()) {
        return followed.status;
    }
    const std::string& target = followed.path;
    if (linkedWhenRead != nullptr && target != path && target != *linkedWhenRead) {
        return kLinkAppeared;
    }
    struct stat old {};
    bool exists = false;
    if (lstat(target.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            // It was no link a moment ago.
            return kLinkAppeared;
        }
        if (!S_ISREG(old.st_mode)) {
            return NotAFile(old);
        }
        if (ReadOnly(old)) {
            return kReadOnly;
        }
        exists = true;
    } else if (errno != ENOENT) {
        return {errno};
    }
    RemoveStaleFreshFiles(target);
    if (exists && old.st_nlink > 1) {
        return WriteInPlace(target, bytes);
    }
    bool folderRefused = false;
    const HostStatus status =
        WriteBesideAndRename(target, exists ? &old : nullptr, bytes, folderRefused);
    if (folderRefused) {
        if (exists) {
            return WriteInPlace(target, bytes);
        }
        return {status.error, "the folder does not allow new files"};
    }
    return status;
}

} // namespace

HostStatus ReplaceHostFile(const std::string& path, std::string_view bytes) {
    return Replace(path, bytes, nullptr);
}

HostStatus ReplaceHostFile(const std::string& path, std::string_view bytes,
                           const std::string& linkedWhenRead) {
    return Replace(path, bytes, &linkedWhenRead);
}

std::string LinkedFileOf(const std::string& path) {
    return FollowLinks(path);
}

bool MayFollowLink(const LinkOwners& owners) {
    const bool shared = (owners.folderMode & S_ISVTX) != 0 && (owners.folderMode & S_IWOTH) != 0;
    return !shared || owners.linkOwner == owners.user || owners.linkOwner == owners.folderOwner;
}

std::vector<std::string> InterruptedSaveCopies(const std::string& path) {
    std::vector<std::string> copies;
    struct stat st {};
    const std::string folder = RescueFolder();
    if (folder.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return copies;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return copies;
    }
    const std::string mark = OldTextMark(st);
    const int dirFd = dirfd(dir);
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        // LEAF + mark, then nothing or "." and the number of a name that was taken.
        const size_t at = name.rfind(mark);
        if (at == std::string_view::npos || at == 0) {
            continue;
        }
        const std::string_view rest = name.substr(at + mark.size());
        if (!rest.empty() && (rest.size() < 2 || rest[0] != '.' ||
                              rest.find_first_not_of("0123456789", 1) != std::string_view::npos)) {
            continue;
        }
        const int fd = openat(dirFd, d->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat copy {};
        // A copy that a save still holds is no interrupted one.
        if (fstat(fd, &copy) == 0 && S_ISREG(copy.st_mode) && flock(fd, LOCK_SH | LOCK_NB) == 0) {
            copies.push_back(Join(folder, std::string(name)));
        }
        close(fd);
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end());
    return copies;
}

void SetInPlaceWriteHook(void (*hook)()) {
    inPlaceWriteHook = hook;
}

HostStatus DeleteHostFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return {errno};
    }
    if (S_ISLNK(st.st_mode)) {
        // The link goes, not what it names; a link to a read-only file is read-only too.
        struct stat target {};
        if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) && ReadOnly(target)) {
            return kReadOnly;
        }
    } else if (!S_ISREG(st.st_mode)) {
        return NotAFile(st);
    } else if (ReadOnly(st)) {
        return kReadOnly;
    }
    if (unlink(path.c_str()) != 0) {
        return {errno};
    }
    return {};
}

std::string RescueFolder() {
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir) {
        state = std::string(user->pw_dir) + "/.local/state";
    } else {
        return {};
    }
    return state + "/quillbook";
}

RescueCopy WriteRescueCopy(const std::string& path, std::string_view bytes) {
    const std::string leaf = LeafOf(path).substr(0, kRescueNameKeeps);
    RescueCopy beside = RescueInto(AbsoluteFolder(DirectoryOf(path)), leaf, bytes);
    if (!beside.path.empty()) {
        return beside;
    }
    const std::string folder = RescueFolder();
    if (folder.empty() || !MakeFolders(folder).ok()) {
        return beside;
    }
    RescueCopy kept = RescueInto(folder, leaf, bytes);
    return kept.path.empty() ? beside : kept;
}

} // namespace qb
