// DOS-style file names over a host directory: names and wildcard patterns match without regard
// to case, searches see regular files with DOS names only and list them as DOS does (upper
// case, one name for files that differ only in case), and finding and deleting set the file
// error number instead of failing loudly. Also the whole-file services the programs build on:
// read a file, replace one safely, delete, list. Owns a cached listing of each directory it has
// looked at (FolderNames: a few bytes a name), so that asking for one name among thousands of
// files stays a hash lookup, and a watch on each such directory, so that a listing nothing has
// changed is used without asking the file system again.
#pragma once

#include "dos/directory_watch.h"
#include "dos/folder_names.h"
#include "host/host_file.h"
#include "host/host_io.h"

#include <cstdint>
#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

namespace qb {

// DOS error numbers that the file routines leave behind.
inline constexpr int16_t kDosOk = 0;
inline constexpr int16_t kDosFileNotFound = 2;
inline constexpr int16_t kDosPathNotFound = 3;
inline constexpr int16_t kDosAccessDenied = 5;
inline constexpr int16_t kDosWriteProtected = 19;
inline constexpr int16_t kDosNoMoreFiles = 18;
inline constexpr int16_t kDosGeneralFailure = 31;

// Longest name or pattern that the DOS file routines (FileExists, find first and next,
// Delete) accept; longer ones fail like a missing file. The whole-file services take names of
// any length.
inline constexpr size_t kMaxDosNameLength = 64;

// Whether a name holds the wildcards `*` or `?`.
bool HasWildcards(std::string_view name);

// Whether a file name (no directory) is one DOS can hold: 1-8 characters, then optionally a dot
// and 1-3 more, of letters, digits, the characters ! # $ % & ' ( ) - @ ^ _ ` { } ~ and the
// bytes from 128 on. So "jan593.not" is one (DOS shows it as JAN593.NOT) and "LongFileName.NOT",
// "a b.NOT", ".hidden.NOT" and "readme.notes.NOT" are not.
bool IsDosFileName(std::string_view name);

// Matches a file name against a DOS pattern, letters a-z compared as A-Z. `?` stands for one
// character, or for none where the name's part ends (so FILE????.TXT takes FILE.TXT); `*`
// stands for any run of characters; a pattern ending in ".*" or "." also takes a name without
// an extension. Without wildcards the whole name must be equal.
bool DosNameMatches(std::string_view pattern, std::string_view name);

// A DOS error number for a host errno value.
int16_t DosErrorOfErrno(int error);

// The state of one find first / find next search: the matches, taken when the search began,
// and the name found last (as DOS lists it, upper case, without the directory).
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

// What DosFiles::LookUpGivenName finds for a name a user typed.
struct GivenName {
    // The host path the name stands for; empty when it fits several files.
    std::string hostPath;
    // When it fits several: their host paths, in the order of the folders' listings.
    std::vector<std::string> candidates;
};

// The most that ReadWholeFile reads unless told otherwise.
inline constexpr size_t kMaxWholeFileBytes = size_t{16} * 1024 * 1024;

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
    // A pattern with wildcards takes only files with DOS names (IsDosFileName); files whose
    // names differ only in case are one match.
    int16_t FindFirst(std::string_view pattern, FileSearch& search);
    // DOS find next: the following match, or kDosNoMoreFiles.
    int16_t FindNext(FileSearch& search);
    // Every match of a pattern, as find first / next returns them.
    std::vector<std::string> Matches(std::string_view pattern);

    // The host path of the existing regular file of that name (no wildcards), matched without
    // regard to case (the exact spelling first, else the first in the order of the host's
    // names), in the directory part of the name matched the same way. So a name that a search
    // listed always leads to the same one of the files that differ only in case.
    std::optional<std::string> Resolve(std::string_view name);
    // Resolve for each of many names at once, for a report that reads every file a search
    // listed: the folder's watch is looked at once for them all rather than once a name.
    std::vector<std::optional<std::string>> ResolveEach(const std::vector<std::string>& names);
    // The host path to create a file of that name at: the existing file when one matches,
    // otherwise the name as given (its directory part resolved as far as it exists).
    std::string PathForWrite(std::string_view name);
    // The host path a name stands for, for a program that works on that one file from loading
    // to deleting: the regular file Resolve finds; else anything else of that name (a folder,
    // a device), matched the same way; else the path PathForWrite gives. No wildcards.
    std::string HostPathOf(std::string_view name);

    // The host path of a name a user typed for a program that edits that one file (the
    // calendar's single-note mode), where the DOS reading alone could lead to a file the user
    // did not name. The name exactly as given comes first: when anything exists at that path,
    // the name stands for it. Only when nothing does, the DOS reading of the name: leading
    // blanks dropped, each folder and then the file matched without regard to case, in every
    // folder that fits, with a backslash between folders too. It stands for what that finds
    // when it is exactly one file, else (no file) exactly one folder or device; when it finds
    // several of either, for none of them, and `candidates` lists them. A name that finds
    // nothing stands for the path as given, where the file is then created. No wildcards.
    GivenName LookUpGivenName(std::string_view name);

    // DOS delete: the one file of that name, found as Resolve finds it. A pattern deletes
    // nothing (kDosFileNotFound), and neither does a read-only file (kDosAccessDenied).
    // Returns 0 or the DOS error, which also becomes the file error number.
    int16_t Delete(std::string_view name);

    // The whole of the file of that name, found as Resolve finds it; a file of more than
    // `maxBytes` is not read (EFBIG).
    //
    // This and ReplaceFile report the host's own error, which is what the programs show, and
    // leave the file error number alone.
    FileContents ReadWholeFile(std::string_view name, size_t maxBytes = kMaxWholeFileBytes);

    // Replaces the file of that name (the one PathForWrite gives) with `bytes`, as
    // ReplaceHostFile does: never leaving a half-written or empty file behind (a file written
    // in place has its old text kept in the state folder until the new one is on disk),
    // refusing a read-only file, keeping a link a link and hard links one file, and following
    // no link of another user in a shared folder.
    HostStatus ReplaceFile(std::string_view name, std::string_view bytes);

    // Forgets every cached listing; for callers that created, removed or renamed files.
    void Invalidate();

    // Starts reading the listing of the working directory on a thread of its own, for a
    // program that has other work to do before its first question (opening its window): a
    // folder of 100,000 names takes tens of milliseconds to read, most of it in the host.
    // A thread costs more than a small folder takes to read, so only a directory of at least
    // `fromBytes` is read so; its size grows with its names on the common file systems (ext4
    // and tmpfs by the entry, btrfs by the name's length), and a wrong guess costs only time.
    // The first look at any directory takes the listing over, waiting for it if need be; a
    // change made while it was read shows on the directory's watch as any other does.
    void ReadAhead(int64_t fromBytes = kReadAheadDirectoryBytes);
    // On ext4, a folder of some 2,000 names.
    static constexpr int64_t kReadAheadDirectoryBytes = 64 * 1024;

    // How many times a directory was consulted: a program that looks up files is at work.
    uint64_t lookups() const { return lookups_; }

    // The file error number: 0 when the last file routine succeeded.
    int16_t fileError() const { return fileError_; }
    void SetFileError(int16_t error) { fileError_ = error; }

private:
    enum class Want { File, Directory, Other };
    // An entry whose name another one's equals without regard to case.
    struct Twin {
        std::string name; // as on disk
        EntryKind kind = EntryKind::Other;
    };
    // One directory's names, read once and kept until its watch or its time stamp says it
    // changed.
    struct Listing {
        bool valid = false;
        bool present = false;
        // Set when the directory changed too close to the time it was read for its time stamp
        // to show a later change; such a listing is read again on its next use.
        bool racy = false;
        // The directory's watch, -1 when it has none (its time stamps are checked instead).
        int watch = -1;
        uint64_t device = 0; // the host's device and inode numbers
        uint64_t inode = 0;
        timespec modified{};
        FolderNames names;
        // The names DOS cannot hold that were asked about, by upper-cased name: the entries of
        // that name, in byte order. The listing keeps only a hash of such names, so the first
        // question about one that may be there reads the directory for it.
        std::unordered_map<std::string, std::vector<Twin>> otherTwins;
    };
    // A name split into the host directory that holds it and its last component.
    struct SplitName {
        std::string hostDirectory;
        std::string leaf;
        bool directoryFound = true;
    };

    // The name up to a zero byte; nullopt when that is empty, or longer than kMaxDosNameLength
    // for the DOS routines (`dosLimit`).
    std::optional<std::string> CheckedName(std::string_view name, bool dosLimit);
    SplitName Split(const std::string& name);
    Listing& ListingOf(const std::string& hostDirectory);
    // Forgets the listings whose directories changed since the last look; takes over the
    // listing read ahead first, so that the changes made while it was read count for it.
    void TakeWatchedChanges();
    // Reads a listing afresh: `found` is the directory's state when it is a directory (null
    // when it is none), `watch` the watch set up on it before. Touches nothing but `listing`,
    // so that it may run on a thread of its own.
    static void Fill(const std::string& hostDirectory, const struct stat* found, int watch,
                     Listing& listing);
    static void Reload(const std::string& hostDirectory, Listing& listing);
    // Every entry of the directory whose name equals `leaf` without regard to case, in byte
    // order.
    std::vector<Twin> TwinsOf(Listing& listing, const std::string& hostDirectory,
                              std::string_view leaf);
    // The name on disk of the entry that `leaf` finds: of the entries of that name without
    // regard to case that `want` takes, the exact spelling, else the first in byte order.
    std::optional<std::string> Find(Listing& listing, const std::string& hostDirectory,
                                    std::string_view leaf, Want want);
    // The entries of a name DOS cannot hold, read from the directory on the first question.
    const std::vector<Twin>& OtherTwins(Listing& listing, const std::string& hostDirectory,
                                        std::string_view leaf);
    // The listed names of a pattern's matches: upper case, one for names that differ only in
    // case.
    int16_t Collect(std::string_view pattern, std::vector<std::string>& names);
    std::optional<std::string> Locate(std::string_view name, Want want);

    std::string directory_;
    std::unordered_map<std::string, Listing> listings_;
    DirectoryWatch watch_;
    int16_t fileError_ = kDosOk;
    uint64_t lookups_ = 0;
    // Set while ResolveEach works: the watch has been looked at for the whole batch.
    bool watchTaken_ = false;
    // The listing of directory_ being read ahead, while it is.
    std::future<Listing> readingAhead_;
};

// The stamp of the regular file at a host path (links followed); none when there is none.
std::optional<FileStamp> StampOfFile(const std::string& hostPath);

// The host path of a name inside a directory ("." leaves the name as it is).
std::string JoinHostPath(const std::string& directory, std::string_view name);

// a-z as A-Z, every other byte unchanged.
std::string DosUpper(std::string_view text);

} // namespace qb
