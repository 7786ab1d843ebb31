// The trashes: the home trash's place, a volume's trash found or made, the records and the
// move into either; erasing on top of them.
#include "dos/trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// More attempts than this at a free name in the trash means something is wrong with it.
constexpr int kMaxNameAttempts = 10000;

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The folder part of a host path ("." for a bare name) and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The path made absolute with its folders resolved, the last component as it is (a link
// is trashed as the link).
std::optional<std::string> AbsolutePath(const std::string& path) {
    const auto [folder, leaf] = SplitPath(path);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    const std::string base(resolved);
    return (base == "/" ? "" : base) + "/" + leaf;
}

// The device of the deepest folder of `path` that exists.
std::optional<dev_t> DeviceOfNearest(std::string path) {
    for (;;) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            return st.st_dev;
        }
        if (path == "/" || path == "." || path.empty()) {
            return std::nullopt;
        }
        path = SplitPath(path).first;
    }
}

// Makes a folder and the missing folders above it, each with mode 0700.
HostStatus MakeFolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? HostStatus{} : HostStatus{ENOTDIR};
    }
    const std::string parent = SplitPath(path).first;
    if (parent != path) {
        if (const HostStatus made = MakeFolders(parent); !made.ok()) {
            return made;
        }
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return HostStatus{errno};
    }
    return {};
}

// Whether this process may remove entries from the folder.
bool FolderLetsFilesGo(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

// `path` as a trash folder of the user `uid`: a folder, no link, the user's own.
HostStatus CheckOwnFolder(const std::string& path, uid_t uid) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return {errno};
    }
    if (S_ISLNK(st.st_mode)) {
        return {ELOOP, "is a link"};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {ENOTDIR, "is not a folder"};
    }
    if (st.st_uid != uid) {
        return {EACCES, "is another user's"};
    }
    return {};
}

// The trash folder `path` of the user `uid`, made with mode 0700 when missing.
HostStatus MakeOwnFolder(const std::string& path, uid_t uid) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return {error, "cannot be made (" + HostStatus{error}.Reason() + ")"};
    }
    return CheckOwnFolder(path, uid);
}

// The trash that takes a file, or why there is none.
struct TrashPlace {
    HostStatus status;
    std::string folder; // the trash
    std::string topdir; // what its records' paths are relative to; empty: they are absolute
};

// The home trash for a file on its file system, else the trash of the file's volume. Without
// a home trash there is no telling which file system is the home's, and none is chosen.
TrashPlace TrashFor(const std::string& path, dev_t device) {
    const std::optional<std::string> home = HomeTrashFolder();
    if (!home) {
        return {{ENOENT, "there is no home trash (neither XDG_DATA_HOME nor HOME is set)"}, {}, {}};
    }
    if (DeviceOfNearest(*home) == device) {
        return {{}, *home, {}};
    }
    const std::optional<std::string> topdir = VolumeTopFolder(SplitPath(path).first);
    if (!topdir) {
        return {{errno}, {}, {}};
    }
    VolumeTrash trash = VolumeTrashFolder(*topdir, getuid());
    return {std::move(trash.status), std::move(trash.folder), *topdir};
}

HostStatus WriteRecord(int fd, const std::string& text) {
    HostStatus written = WriteAll(fd, text);
    if (written.ok() && fsync(fd) != 0) {
        written = HostStatus{errno};
    }
    return written;
}

} // namespace

std::optional<std::string> HomeTrashFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); IsAbsolute(data)) {
        return std::string(data) + "/Trash";
    }
    if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
        return std::string(home) + "/.local/share/Trash";
    }
    return std::nullopt;
}

std::optional<std::string> VolumeTopFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    std::string top(resolved);
    struct stat here {};
    if (stat(top.c_str(), &here) != 0) {
        return std::nullopt;
    }
    while (top != "/") {
        const std::string parent = SplitPath(top).first;
        struct stat above {};
        if (stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev) {
            break;
        }
        top = parent;
    }
    return top;
}

VolumeTrash VolumeTrashFolder(const std::string& topdir, uid_t uid) {
    const std::string base = topdir == "/" ? "" : topdir;
    const std::string id = std::to_string(uid);
    // The administrator's trash for all users counts only as a real folder with the sticky
    // bit, where no user may take or remove another's folder; else the user's own goes beside.
    struct stat shared {};
    const std::string sharedPath = base + "/.Trash";
    if (lstat(sharedPath.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        const std::string inShared = sharedPath + "/" + id;
        if (MakeOwnFolder(inShared, uid).ok()) {
            return {{}, inShared};
        }
    }
    const std::string own = base + "/.Trash-" + id;
    const HostStatus made = MakeOwnFolder(own, uid);
    if (!made.ok()) {
        return {{made.error, "no trash on " + topdir + ": .Trash-" + id + " " + made.Reason()}, {}};
    }
    return {{}, own};
}

std::string TrashCandidateName(std::string_view name, int attempt) {
    if (attempt <= 1) {
        return std::string(name);
    }
    const std::string number = "." + std::to_string(attempt);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(name) + number;
    }
    return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

std::string EscapeTrashPath(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                           byte == '.' || byte == '~' || byte == '/';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

std::string TrashInfoText(std::string_view recordedPath, const std::tm& deletedAt) {
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &deletedAt);
    return "[Trash Info]\nPath=" + EscapeTrashPath(recordedPath) + "\nDeletionDate=" + date + "\n";
}

TrashResult MoveToTrash(const std::string& trash, const std::string& path,
                        const std::string& topdir) {
    TrashResult result;
    struct stat file {};
    if (lstat(path.c_str(), &file) != 0) {
        result.status = HostStatus{errno};
        return result;
    }
    // Checked before anything is made: a trash on another file system stays as it was.
    const std::optional<dev_t> trashDevice = DeviceOfNearest(trash);
    if (!trashDevice || *trashDevice != file.st_dev) {
        result.status = HostStatus{EXDEV};
        return result;
    }
    std::optional<std::string> original = AbsolutePath(path);
    if (!original) {
        result.status = HostStatus{errno};
        return result;
    }
    if (!topdir.empty()) {
        // Below the volume's top folder, wherever the volume is mounted next time.
        const std::string above = topdir == "/" ? "/" : topdir + "/";
        if (original->compare(0, above.size(), above) != 0) {
            result.status = HostStatus{EXDEV};
            return result;
        }
        original->erase(0, above.size());
    }
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    // From here on the file is not touched until the move: what fails is the trash's.
    result.trashRefused = true;
    for (const std::string& folder : {trash, files, info}) {
        if (const HostStatus made = MakeFolders(folder); !made.ok()) {
            result.status = made;
            return result;
        }
    }

    const std::string leaf = SplitPath(path).second;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string record = TrashInfoText(*original, local);
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = TrashCandidateName(leaf, attempt);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            result.status = HostStatus{errno};
            return result;
        }
        const std::string target = files + "/" + name;
        struct stat taken {};
        if (lstat(target.c_str(), &taken) == 0) {
            // A file left in the trash without its record: its name is not free either.
            close(fd);
            unlink(infoPath.c_str());
            continue;
        }
        const HostStatus written = WriteRecord(fd, record);
        close(fd);
        if (!written.ok()) {
            unlink(infoPath.c_str());
            result.status = written;
            return result;
        }
        if (rename(path.c_str(), target.c_str()) != 0) {
            result.status = HostStatus{errno};
            // The move needs the file's folder too: one that does not let its files go
            // refused it, not the trash.
            result.trashRefused = FolderLetsFilesGo(SplitPath(path).first);
            unlink(infoPath.c_str());
            return result;
        }
        result.trashRefused = false;
        result.trashedName = name;
        return result;
    }
    result.status = HostStatus{EEXIST};
    return result;
}

HostStatus TrashRefusal(const HostStatus& why) {
    return HostStatus{why.error, "the trash refused it: " + why.Reason()};
}

EraseResult EraseHostFile(const std::string& path, EraseMode mode) {
    EraseResult result;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        result.status = {errno};
        result.outcome = errno == ENOENT ? Erased::Missing : Erased::Failed;
        result.dosError = DosErrorOfErrno(errno);
        return result;
    }
    // A link counts as read-only when the file it names is.
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        (target.st_mode & S_IWUSR) == 0) {
        result.outcome = Erased::ReadOnly;
        result.status = {EACCES, "the file is read-only"};
        result.dosError = kDosAccessDenied;
        return result;
    }
    if (mode == EraseMode::Trash) {
        const TrashPlace trash = TrashFor(path, st.st_dev);
        if (!trash.status.ok()) {
            // No trash for the file: it may not be erased, as DOS refuses a protected file.
            result.outcome = Erased::Failed;
            result.status = trash.status;
            result.dosError = kDosAccessDenied;
            return result;
        }
        const TrashResult moved = MoveToTrash(trash.folder, path, trash.topdir);
        if (moved.status.ok()) {
            result.outcome = Erased::Trashed;
            result.trashedName = moved.trashedName;
        } else {
            result.outcome = Erased::Failed;
            result.status = moved.trashRefused ? TrashRefusal(moved.status) : moved.status;
            result.dosError = DosErrorOfErrno(moved.status.error);
        }
        return result;
    }
    if (unlink(path.c_str()) != 0) {
        result.outcome = Erased::Failed;
        result.status = {errno};
        result.dosError = DosErrorOfErrno(errno);
    } else {
        result.outcome = Erased::Deleted;
    }
    return result;
}

EraseResult EraseFile(DosFiles& files, std::string_view name, EraseMode mode) {
    const std::optional<std::string> path = HasWildcards(name) ? std::nullopt : files.Resolve(name);
    EraseResult result;
    if (!path) {
        result.outcome = Erased::Missing;
        result.dosError = kDosFileNotFound;
    } else {
        result = EraseHostFile(*path, mode);
        files.Invalidate();
    }
    files.SetFileError(result.dosError);
    return result;
}

} // namespace qb
