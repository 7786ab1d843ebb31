// DOS-style names over host directories, with a cached listing per directory, and the
// whole-file services (read, replace, delete) on the files the names find.
//
// A listing holds every DOS name of its directory and a hash of every other name
// (FolderNames), in the directory's own order; the first search that lists names sorts them,
// once, into the order it lists them in. A name DOS cannot hold that may be there is looked
// for in the directory itself, once, and kept with the listing.
//
// Invariant: a Listing is used only while its directory's watch has reported no change since
// the watch was set up before the listing was read. A directory without a watch (the host
// gave none) is used only after its device, inode and modification time (to the nanosecond)
// were found unchanged since it was read, and when it was not read within kRacyWindowNs of
// the directory's last change. The second rule covers file systems whose time stamps move in
// coarse steps: a change in the same step as the reading would leave the time stamp as it
// was, so such a listing is read again until the directory has been quiet.
#include "dos/dos_files.h"

#include "host/host_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr int64_t kRacyWindowNs = 100'000'000;

char UpperByte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool EqualUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperByte(a[i]) != UpperByte(b[i])) {
            return false;
        }
    }
    return true;
}

// `*` and `?` over the whole name, with the star backtracking to the latest star only; the
// question mark takes one character, or none at a dot or at the end of the name.
bool GlobMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (p < pattern.size() || n < name.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                starP = p++;
                starN = n;
                continue;
            }
            if (c == '?') {
                if (n < name.size() && name[n] != '.') {
                    ++n;
                }
                ++p;
                continue;
            }
            if (n < name.size() && UpperByte(c) == UpperByte(name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP != std::string_view::npos && starN < name.size()) {
            p = starP + 1;
            n = ++starN;
            continue;
        }
        return false;
    }
    return true;
}

// The parts of a name between its separators, a slash or a backslash; empty parts stay, so a
// name ending in a separator ends in an empty part.
std::vector<std::string> PartsOf(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The most names DOS cannot hold whose entries a listing keeps; more are read again.
constexpr size_t kMaxOtherTwins = 64;

// What a directory entry is, a link counted as what it points to; none for a dangling link.
// Devices, pipes and sockets are entries too: no search takes them, but a program that names
// one must learn that it is there.
std::optional<EntryKind> KindOf(int dirFd, const dirent& d) {
    switch (d.d_type) {
    case DT_REG:
        return EntryKind::Regular;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        if (fstatat(dirFd, d.d_name, &st, 0) != 0) {
            return std::nullopt;
        }
        return S_ISREG(st.st_mode)   ? EntryKind::Regular
               : S_ISDIR(st.st_mode) ? EntryKind::Directory
                                     : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

// Keeps the first of the paths that lead to one same thing (through ".." or a link to a
// twin in case).
void DropSecondPaths(std::vector<std::string>& paths) {
    std::vector<std::pair<dev_t, ino_t>> seen;
    std::erase_if(paths, [&seen](const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            return false;
        }
        const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            return true;
        }
        seen.push_back(id);
        return false;
    });
}

} // namespace

bool HasWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool IsDosFileName(std::string_view name) {
    static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        (dot != std::string_view::npos && extension.empty())) {
        return false;
    }
    const auto allowed = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                   b >= 128 || kPunctuation.find(c) != std::string_view::npos;
        });
    };
    return allowed(base) && allowed(extension);
}

bool DosNameMatches(std::string_view pattern, std::string_view name) {
    if (!HasWildcards(pattern)) {
        return EqualUpper(pattern, name);
    }
    if (GlobMatches(pattern, name)) {
        return true;
    }
    if (name.find('.') != std::string_view::npos) {
        return false;
    }
    // A name without an extension has a blank one, which ".*" and a bare "." both take.
    if (pattern.ends_with(".*")) {
        return GlobMatches(pattern.substr(0, pattern.size() - 2), name);
    }
    if (pattern.ends_with('.')) {
        return GlobMatches(pattern.substr(0, pattern.size() - 1), name);
    }
    return false;
}

int16_t DosErrorOfErrno(int error) {
    switch (error) {
    case 0:
        return kDosOk;
    case ENOENT:
        return kDosFileNotFound;
    case ENOTDIR:
        return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
        return kDosAccessDenied;
    case EROFS:
        return kDosWriteProtected;
    default:
        return kDosGeneralFailure;
    }
}

std::string DosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = UpperByte(c);
    }
    return upper;
}

std::optional<FileStamp> StampOfFile(const std::string& hostPath) {
    const HostFileInfo info = InspectHostFile(hostPath);
    if (info.kind != HostFileKind::Regular) {
        return std::nullopt;
    }
    return info.stamp;
}

std::string JoinHostPath(const std::string& directory, std::string_view name) {
    if (directory == "." || directory.empty()) {
        return std::string(name);
    }
    std::string path = directory;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

DosFiles::DosFiles(std::string directory) : directory_(std::move(directory)) {
    if (directory_.empty()) {
        directory_ = ".";
    }
}

DosFiles::DosFiles(const DosFiles& other)
    : directory_(other.directory_), fileError_(other.fileError_), lookups_(other.lookups_) {}

DosFiles& DosFiles::operator=(const DosFiles& other) {
    if (this != &other) {
        directory_ = other.directory_;
        fileError_ = other.fileError_;
        lookups_ = other.lookups_;
        readingAhead_ = {};
        listings_.clear();
        watch_ = DirectoryWatch();
    }
    return *this;
}

std::optional<std::string> DosFiles::CheckedName(std::string_view name, bool dosLimit) {
    // DOS is handed a zero-terminated copy, so a zero byte ends the name.
    name = name.substr(0, name.find('\0'));
    if (name.empty() || (dosLimit && name.size() > kMaxDosNameLength)) {
        return std::nullopt;
    }
    return std::string(name);
}

DosFiles::SplitName DosFiles::Split(const std::string& name) {
    SplitName split;
    size_t last = name.size();
    while (last > 0 && !IsSeparator(name[last - 1])) {
        --last;
    }
    split.leaf = name.substr(last);
    if (last == 0) {
        split.hostDirectory = directory_;
        return split;
    }
    std::string current = IsSeparator(name[0]) ? "/" : directory_;
    size_t pos = 0;
    while (pos < last) {
        size_t end = pos;
        while (end < last && !IsSeparator(name[end])) {
            ++end;
        }
        const std::string part = name.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) {
            continue;
        }
        std::string onDisk = part;
        if (split.directoryFound && part != "." && part != "..") {
            Listing& listing = ListingOf(current);
            std::optional<std::string> entry =
                listing.present ? Find(listing, current, part, Want::Directory) : std::nullopt;
            if (entry) {
                onDisk = std::move(*entry);
            } else {
                split.directoryFound = false;
            }
        }
        current = JoinHostPath(current, onDisk);
    }
    split.hostDirectory = current;
    return split;
}

DosFiles::Listing& DosFiles::ListingOf(const std::string& hostDirectory) {
    ++lookups_;
    if (!watchTaken_) {
        TakeWatchedChanges();
    }
    Listing& listing = listings_[hostDirectory];
    if (listing.valid && listing.watch >= 0) {
        return listing;
    }
    struct stat st {};
    const bool present = stat(hostDirectory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (listing.valid && !listing.racy) {
        if (!present && !listing.present) {
            return listing;
        }
        if (present && listing.present && listing.device == st.st_dev &&
            listing.inode == st.st_ino && listing.modified.tv_sec == st.st_mtim.tv_sec &&
            listing.modified.tv_nsec == st.st_mtim.tv_nsec) {
            return listing;
        }
    }
    // Watched before it is read: a change while reading shows as an event.
    Fill(hostDirectory, present ? &st : nullptr, present ? watch_.Add(hostDirectory) : -1, listing);
    return listing;
}

void DosFiles::Fill(const std::string& hostDirectory, const struct stat* found, int watch,
                    Listing& listing) {
    listing.names.Clear();
    listing.otherTwins.clear();
    listing.valid = true;
    listing.racy = false;
    listing.present = found != nullptr;
    listing.watch = -1;
    if (found != nullptr) {
        listing.device = found->st_dev;
        listing.inode = found->st_ino;
        listing.modified = found->st_mtim;
        listing.watch = watch;
        Reload(hostDirectory, listing);
        if (!listing.present) {
            listing.watch = -1;
        }
    }
}

void DosFiles::ReadAhead(int64_t fromBytes) {
    if (readingAhead_.valid() || listings_.contains(directory_)) {
        return;
    }
    struct stat found {};
    if (stat(directory_.c_str(), &found) != 0 || !S_ISDIR(found.st_mode) ||
        found.st_size < fromBytes) {
        return;
    }
    // Watched before it is read, as ListingOf does it.
    const int watch = watch_.Add(directory_);
    readingAhead_ = std::async(std::launch::async, [directory = directory_, found, watch] {
        Listing listing;
        Fill(directory, &found, watch, listing);
        return listing;
    });
}

void DosFiles::TakeWatchedChanges() {
    if (readingAhead_.valid()) {
        listings_[directory_] = readingAhead_.get();
    }
    const DirectoryWatch::Changes changes = watch_.Take();
    if (changes.ids.empty() && !changes.lost) {
        return;
    }
    for (auto& [path, listing] : listings_) {
        if (listing.watch < 0) {
            continue;
        }
        const bool changed = changes.lost || std::find(changes.ids.begin(), changes.ids.end(),
                                                       listing.watch) != changes.ids.end();
        if (changed) {
            listing.valid = false;
            if (changes.ended || changes.lost) {
                listing.watch = -1; // set up again when it is read again
            }
        }
    }
}

void DosFiles::Reload(const std::string& hostDirectory, Listing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t sinceChangeNs = Nanoseconds(now) - Nanoseconds(listing.modified);
    listing.racy = sinceChangeNs < kRacyWindowNs && sinceChangeNs > -kRacyWindowNs;

    DIR* dir = opendir(hostDirectory.c_str());
    if (dir == nullptr) {
        listing.present = false;
        return;
    }
    const int dirFd = dirfd(dir);
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        if (IsDotEntry(name)) {
            continue;
        }
        if (const std::optional<EntryKind> kind = KindOf(dirFd, *d)) {
            listing.names.Add(name, *kind);
        }
    }
    closedir(dir);
    listing.names.Seal();
}

const std::vector<DosFiles::Twin>&
DosFiles::OtherTwins(Listing& listing, const std::string& hostDirectory, std::string_view leaf) {
    std::string upper = DosUpper(leaf);
    if (const auto it = listing.otherTwins.find(upper); it != listing.otherTwins.end()) {
        return it->second;
    }
    if (listing.otherTwins.size() >= kMaxOtherTwins) {
        listing.otherTwins.clear();
    }
    std::vector<Twin> twins;
    if (DIR* dir = opendir(hostDirectory.c_str())) {
        const int dirFd = dirfd(dir);
        while (const dirent* d = readdir(dir)) {
            const std::string_view name = d->d_name;
            if (IsDotEntry(name) || !EqualUpper(name, leaf)) {
                continue;
            }
            if (const std::optional<EntryKind> kind = KindOf(dirFd, *d)) {
                twins.push_back({std::string(name), *kind});
            }
        }
        closedir(dir);
    }
    std::sort(twins.begin(), twins.end(),
              [](const Twin& a, const Twin& b) { return a.name < b.name; });
    return listing.otherTwins.emplace(std::move(upper), std::move(twins)).first->second;
}

std::vector<DosFiles::Twin> DosFiles::TwinsOf(Listing& listing, const std::string& hostDirectory,
                                              std::string_view leaf) {
    if (!IsDosFileName(leaf)) {
        return listing.names.MayHoldOther(leaf) ? OtherTwins(listing, hostDirectory, leaf)
                                                : std::vector<Twin>();
    }
    std::vector<Twin> twins;
    listing.names.ForEachTwin(leaf, [&twins](std::string_view name, EntryKind kind) {
        twins.push_back({std::string(name), kind});
    });
    std::sort(twins.begin(), twins.end(),
              [](const Twin& a, const Twin& b) { return a.name < b.name; });
    return twins;
}

std::optional<std::string> DosFiles::Find(Listing& listing, const std::string& hostDirectory,
                                          std::string_view leaf, Want want) {
    // Of names that differ only in case the exact spelling wins, else the first in byte
    // order, so that one name always leads to the same one of them. The names handed to
    // consider last only for the call.
    std::string best;
    bool found = false;
    bool exact = false;
    const auto consider = [&](std::string_view name, EntryKind kind) {
        const bool wanted = want == Want::File        ? kind == EntryKind::Regular
                            : want == Want::Directory ? kind == EntryKind::Directory
                                                      : kind == EntryKind::Other;
        if (exact || !wanted) {
            return;
        }
        exact = name == leaf;
        if (!found || exact || name < best) {
            best = name;
            found = true;
        }
    };
    if (IsDosFileName(leaf)) {
        listing.names.ForEachTwin(leaf, consider);
    } else if (!IsDotEntry(leaf) && listing.names.MayHoldOther(leaf)) {
        // The exact spelling, when it is what is wanted, wins without a reading of the folder.
        if (!listing.otherTwins.contains(DosUpper(leaf))) {
            struct stat st {};
            const std::string path = JoinHostPath(hostDirectory, leaf);
            if (stat(path.c_str(), &st) == 0 &&
                (want == Want::File        ? S_ISREG(st.st_mode)
                 : want == Want::Directory ? S_ISDIR(st.st_mode)
                                           : !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
                return std::string(leaf);
            }
        }
        for (const Twin& twin : OtherTwins(listing, hostDirectory, leaf)) {
            consider(twin.name, twin.kind);
        }
    }
    return found ? std::optional<std::string>(best) : std::nullopt;
}

int16_t DosFiles::Collect(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    const auto checked = CheckedName(pattern, true);
    if (!checked) {
        return kDosFileNotFound;
    }
    const SplitName split = Split(*checked);
    if (!split.directoryFound) {
        return kDosPathNotFound;
    }
    Listing& listing = ListingOf(split.hostDirectory);
    if (!listing.present) {
        return kDosPathNotFound;
    }
    if (!HasWildcards(split.leaf)) {
        if (const auto found = Find(listing, split.hostDirectory, split.leaf, Want::File)) {
            names.push_back(DosUpper(*found));
        }
    } else {
        // Listed in upper-cased name order, the one order that stays when the host reorders
        // its directory: names that differ only in case are one match, whose listed name leads
        // back to one file of them, the one Find picks.
        listing.names.SortByName();
        listing.names.ForEach([&](std::string_view name, EntryKind kind) {
            if (kind == EntryKind::Regular && DosNameMatches(split.leaf, name) &&
                (names.empty() || !EqualUpper(names.back(), name))) {
                names.push_back(DosUpper(name));
            }
            return true;
        });
    }
    return names.empty() ? kDosFileNotFound : kDosOk;
}

bool DosFiles::FileExists(std::string_view name) {
    const auto checked = CheckedName(name, true);
    if (!checked) {
        fileError_ = kDosOk;
        return false;
    }
    const SplitName split = Split(*checked);
    Listing* listing = split.directoryFound ? &ListingOf(split.hostDirectory) : nullptr;
    if (listing == nullptr || !listing->present) {
        fileError_ = kDosPathNotFound;
        return false;
    }
    fileError_ = kDosOk;
    if (!HasWildcards(split.leaf)) {
        return Find(*listing, split.hostDirectory, split.leaf, Want::File).has_value();
    }
    bool any = false;
    listing->names.ForEach([&](std::string_view entry, EntryKind kind) {
        any = kind == EntryKind::Regular && DosNameMatches(split.leaf, entry);
        return !any;
    });
    return any;
}

int16_t DosFiles::FindFirst(std::string_view pattern, FileSearch& search) {
    search = FileSearch{};
    const int16_t error = Collect(pattern, search.matches);
    fileError_ = error == kDosFileNotFound ? kDosOk : error;
    if (error != kDosOk) {
        return error;
    }
    search.name = search.matches[0];
    search.next = 1;
    return kDosOk;
}

int16_t DosFiles::FindNext(FileSearch& search) {
    fileError_ = kDosOk;
    if (search.next >= search.matches.size()) {
        search.name.clear();
        return kDosNoMoreFiles;
    }
    search.name = search.matches[search.next++];
    return kDosOk;
}

std::vector<std::string> DosFiles::Matches(std::string_view pattern) {
    std::vector<std::string> names;
    Collect(pattern, names);
    return names;
}

std::optional<std::string> DosFiles::Locate(std::string_view name, Want want) {
    const auto checked = CheckedName(name, false);
    if (!checked || HasWildcards(*checked)) {
        return std::nullopt;
    }
    const SplitName split = Split(*checked);
    if (!split.directoryFound) {
        return std::nullopt;
    }
    Listing& listing = ListingOf(split.hostDirectory);
    if (!listing.present) {
        return std::nullopt;
    }
    if (const auto found = Find(listing, split.hostDirectory, split.leaf, want)) {
        return JoinHostPath(split.hostDirectory, *found);
    }
    return std::nullopt;
}

std::optional<std::string> DosFiles::Resolve(std::string_view name) {
    return Locate(name, Want::File);
}

std::vector<std::optional<std::string>>
DosFiles::ResolveEach(const std::vector<std::string>& names) {
    std::vector<std::optional<std::string>> paths;
    paths.reserve(names.size());
    TakeWatchedChanges();
    watchTaken_ = true;
    for (const std::string& name : names) {
        paths.push_back(Resolve(name));
    }
    watchTaken_ = false;
    return paths;
}

std::string DosFiles::PathForWrite(std::string_view name) {
    if (auto existing = Resolve(name)) {
        return *existing;
    }
    const std::string given(name.substr(0, name.find('\0')));
    if (given.empty()) {
        return given;
    }
    const SplitName split = Split(given);
    return JoinHostPath(split.hostDirectory, split.leaf);
}

std::string DosFiles::HostPathOf(std::string_view name) {
    for (const Want want : {Want::File, Want::Directory, Want::Other}) {
        if (auto found = Locate(name, want)) {
            return *found;
        }
    }
    return PathForWrite(name);
}

GivenName DosFiles::LookUpGivenName(std::string_view name) {
    GivenName found;
    const std::string given(name.substr(0, name.find('\0')));
    if (given.empty()) {
        return found;
    }
    found.hostPath = given.front() == '/' ? given : JoinHostPath(directory_, given);
    struct stat st {};
    if (stat(found.hostPath.c_str(), &st) == 0) {
        return found;
    }
    const size_t first = given.find_first_not_of(' ');
    if (first == std::string::npos) {
        return found;
    }
    const std::string dos = given.substr(first);
    const std::vector<std::string> parts = PartsOf(dos);
    // Every folder that fits the name's folders so far; twins in case each lead on.
    std::vector<std::string> folders = {IsSeparator(dos.front()) ? "/" : directory_};
    // The entries of the folders `in` whose name is `part` without regard to case and that
    // `wanted` takes.
    const auto entriesNamed = [this](const std::vector<std::string>& in, const std::string& part,
                                     auto wanted) {
        std::vector<std::string> paths;
        for (const std::string& folder : in) {
            Listing& listing = ListingOf(folder);
            if (!listing.present) {
                continue;
            }
            for (const Twin& twin : TwinsOf(listing, folder, part)) {
                if (wanted(twin.kind)) {
                    paths.push_back(JoinHostPath(folder, twin.name));
                }
            }
        }
        return paths;
    };
    for (size_t i = 0; i + 1 < parts.size() && !folders.empty(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) {
            continue;
        }
        if (part == "." || part == "..") {
            for (std::string& folder : folders) {
                folder = JoinHostPath(folder, part);
            }
            continue;
        }
        folders = entriesNamed(folders, part,
                               [](EntryKind kind) { return kind == EntryKind::Directory; });
    }
    const std::string& leaf = parts.back();
    std::vector<std::string> matches;
    if (leaf.empty() || leaf == "." || leaf == "..") {
        // A name that ends in a folder: the folders it fits.
        for (const std::string& folder : folders) {
            matches.push_back(leaf.empty() ? folder : JoinHostPath(folder, leaf));
        }
    } else {
        matches =
            entriesNamed(folders, leaf, [](EntryKind kind) { return kind == EntryKind::Regular; });
        if (matches.empty()) {
            matches = entriesNamed(folders, leaf,
                                   [](EntryKind kind) { return kind != EntryKind::Regular; });
        }
    }
    DropSecondPaths(matches);
    if (matches.size() == 1) {
        found.hostPath = matches.front();
    } else if (matches.size() > 1) {
        found.hostPath.clear();
        found.candidates = std::move(matches);
    }
    return found;
}

int16_t DosFiles::Delete(std::string_view name) {
    const auto checked = CheckedName(name, true);
    std::vector<std::string> found;
    int16_t error =
        checked && !HasWildcards(*checked) ? Collect(*checked, found) : kDosFileNotFound;
    if (error == kDosOk) {
        const HostStatus status = DeleteHostFile(Resolve(*checked).value_or(std::string()));
        error = status.ok() ? kDosOk : DosErrorOfErrno(status.error);
        Invalidate();
    }
    fileError_ = error;
    return error;
}

FileContents DosFiles::ReadWholeFile(std::string_view name, size_t maxBytes) {
    FileContents contents;
    const std::optional<std::string> path = Resolve(name);
    if (!path) {
        return contents;
    }
    contents.found = true;
    contents.status = ReadHostFile(*path, contents.bytes, maxBytes);
    return contents;
}

HostStatus DosFiles::ReplaceFile(std::string_view name, std::string_view bytes) {
    const HostStatus status = ReplaceHostFile(PathForWrite(name), bytes);
    Invalidate();
    return status;
}

void DosFiles::Invalidate() {
    readingAhead_ = {};
    listings_.clear();
}

} // namespace qb
