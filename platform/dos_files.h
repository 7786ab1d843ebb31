// DOS-style file names over a host directory: names and wildcard patterns match without regard
// to case, searches see regular files only, and finding and deleting set the file error number
// instead of failing loudly. Also the whole-file services the programs build on: read a file,
// replace one safely, delete, list. Owns a cached listing of each directory it has looked at,
// so that asking for one name among thousands of files stays a hash lookup.
#pragma once

#include "host_io.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A whole file as DosFiles::ReadWholeFile gives it.
struct FileContents {
    bool found = false; // a regular file of that name exists
    HostStatus status;  // how reading it went, when found
    std::string bytes;
};

// Makes a file's new bytes from the ones it holds now (nullopt when there is no such file).
using ComposeBytes = std::function<std::string(const std::optional<std::string>& current)>;

class DosFiles {
public:
    // Works on `directory`; relative names are taken inside it.
    explicit DosFiles(std::string directory = ".");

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

    // The whole of the file of that name, found as Resolve finds it.
    //
    // This and ReplaceFile report the host's own error, which is what the programs show, and
    // leave the file error number alone.
    FileContents ReadWholeFile(std::string_view name);

    // Replaces the file of that name (the one PathForWrite gives) with `bytes`, never leaving
    // a half-written or empty file behind: the bytes go to a fresh file beside the old one,
    // which is flushed to the disk and only then renamed over the old file, taking over its
    // permission bits (and owner, where the host allows). A link is followed, so that the file
    // it names is replaced and the link stays. When any step fails the old file is left as it
    // was, the fresh file is removed, and the failure is returned.
    HostStatus ReplaceFile(std::string_view name, std::string_view bytes);
    // The same, with the new bytes made from the old file's: `compose` sees the file that is
    // about to be replaced. A file that exists but cannot be read fails before anything is
    // written.
    HostStatus ReplaceFile(std::string_view name, const ComposeBytes& compose);

    // Forgets every cached listing; for callers that created, removed or renamed files.
    void Invalidate();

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
        uint64_t device = 0; // the host's device and inode numbers
        uint64_t inode = 0;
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
    void Reload(const std::string& hostDirectory, Listing& listing);
    const Entry* Find(const Listing& listing, const std::string& upper, std::string_view exact,
                      bool wantDirectory) const;
    int16_t Collect(std::string_view pattern, std::vector<std::string>& names);
    HostStatus Replace(std::string_view name, const ComposeBytes* compose, std::string_view bytes);

    std::string directory_;
    std::unordered_map<std::string, Listing> listings_;
    int16_t fileError_ = kDosOk;
};

// The host path of a name inside a directory ("." leaves the name as it is).
std::string JoinHostPath(const std::string& directory, std::string_view name);

// a-z as A-Z, every other byte unchanged.
std::string DosUpper(std::string_view text);

} // namespace qb
