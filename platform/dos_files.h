// DOS-style file names over a host directory: names and wildcard patterns match without regard
// to case, searches see regular files only, and finding, resolving and deleting set the file
// error number instead of failing loudly. Owns a cached listing of each directory it has
// looked at, so that asking for one name among thousands of files stays a hash lookup, and a
// watch on each such directory, so that a listing nothing has changed is used without asking
// the file system again.
#pragma once

#include "directory_watch.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

namespace qb {

// DOS error numbers that the file routines leave behind.
inline constexpr int16_t kDosOk = 0;
inline constexpr int16_t kDosFileNotFound = 2;
inline constexpr int16_t kDosPathNotFound = 3;
inline constexpr int16_t kDosAccessDenied = 5;
inline constexpr int16_t kDosWriteProtected = 19;
inline constexpr int16_t kDosNoMoreFiles = 18;
inline constexpr int16_t kDosGeneralFailure = 31;

// Longest name or pattern that a file routine accepts; longer ones fail like a missing file.
inline constexpr size_t kMaxDosNameLength = 64;

// Whether a name holds the wildcards `*` or `?`.
bool HasWildcards(std::string_view name);

// Matches a file name against a DOS pattern, letters a-z compared as A-Z. `?` stands for one
// character, or for none where the name's part ends (so FILE????.TXT takes FILE.TXT); `*`
// stands for any run of characters; a pattern ending in ".*" or "." also takes a name without
// an extension. Without wildcards the whole name must be equal.
bool DosNameMatches(std::string_view pattern, std::string_view name);

// A DOS error number for a host errno value.
int16_t DosErrorOfErrno(int error);

// The state of one find first / find next search: the matches, taken when the search began,
// and the name found last (as it is spelled on disk, without the directory).
struct FileSearch {
    std::vector<std::string> matches;
    size_t next = 0;
    std::string name;
};

class DosFiles {
public:
    // Works on `directory`; relative names are taken inside it.
    explicit DosFiles(std::string directory = ".");
    // A copy works on the same directory with listings and watches of its own.
    DosFiles(const DosFiles& other);
    DosFiles& operator=(const DosFiles& other);
    DosFiles(DosFiles&&) = default;
    DosFiles& operator=(DosFiles&&) = default;

    const std::string& directory() const { return directory_; }

    // -1/0 in the callers' terms: whether any regular file matches the name or pattern.
    bool FileExists(std::string_view name);

    // DOS find first: the first match of the pattern into `search.name`. Returns 0, or
    // kDosFileNotFound when nothing matches, kDosPathNotFound when the directory is missing.
    int16_t FindFirst(std::string_view pattern, FileSearch& search);
    // DOS find next: the following match, or kDosNoMoreFiles.
    int16_t FindNext(FileSearch& search);
    // Every match of a pattern, as on disk, in the order find first / next returns them.
    std::vector<std::string> Matches(std::string_view pattern);

    // The host path of the existing regular file of that name (no wildcards), matched without
    // regard to case, in the directory part of the name matched the same way.
    std::optional<std::string> Resolve(std::string_view name);
    // The host path to create a file of that name at: the existing file when one matches,
    // otherwise the name as given (its directory part resolved as far as it exists).
    std::string PathForWrite(std::string_view name);

    // Deletes the file, or every file that the pattern matches. Returns 0 or the DOS error,
    // which also becomes the file error number.
    int16_t Delete(std::string_view name);

    // Forgets every cached listing; for callers that created, removed or renamed files.
    void Invalidate();

    // How many times a directory was consulted: a program that looks up files is at work.
    uint64_t lookups() const { return lookups_; }

    // The file error number: 0 when the last file routine succeeded.
    int16_t fileError() const { return fileError_; }
    void SetFileError(int16_t error) { fileError_ = error; }

private:
    struct Entry {
        std::string name;  // as on disk
        std::string upper; // a-z as A-Z, the key of every comparison
        bool regular = false;
        bool directory = false;
    };
    // One directory's entries, sorted by upper-cased name (then by name), with an index from
    // upper-cased name to the first entry of that spelling.
    struct Listing {
        bool valid = false;
        bool present = false;
        // Set when the directory changed too close to the time it was read for its time stamp
        // to show a later change; such a listing is read again on its next use.
        bool racy = false;
        // The directory's watch, -1 when it has none (its time stamps are checked instead).
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        std::vector<Entry> entries;
        std::unordered_map<std::string, uint32_t> firstByUpper;
    };
    // A name split into the host directory that holds it and its last component.
    struct SplitName {
        std::string hostDirectory;
        std::string leaf;
        bool directoryFound = true;
    };

    std::optional<std::string> CheckedName(std::string_view name);
    SplitName Split(const std::string& name);
    Listing& ListingOf(const std::string& hostDirectory);
    // Forgets the listings whose directories changed since the last look.
    void TakeWatchedChanges();
    void Reload(const std::string& hostDirectory, Listing& listing);
    const Entry* Find(const Listing& listing, const std::string& upper, std::string_view exact,
                      bool wantDirectory) const;
    int16_t Collect(std::string_view pattern, std::vector<std::string>& names);

    std::string directory_;
    std::unordered_map<std::string, Listing> listings_;
    DirectoryWatch watch_;
    int16_t fileError_ = kDosOk;
    uint64_t lookups_ = 0;
};

// What tells one state of a host file from another: which file it is (device and inode) and
// when and how it last changed (size, modification and status-change times to the nanosecond).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const;
};

// The stamp of the regular file at a host path (links followed); none when there is none.
std::optional<FileStamp> StampOfFile(const std::string& hostPath);

// The host path of a name inside a directory ("." leaves the name as it is).
std::string JoinHostPath(const std::string& directory, std::string_view name);

// a-z as A-Z, every other byte unchanged.
std::string DosUpper(std::string_view text);

} // namespace qb
