// A folder's listing as DosFiles keeps it (FolderNames): folders from a handful of names to
// thousands, with names that differ only in case, of every kind, short and beyond 8.3, each
// lookup checked against a plain reading of every name on disk; then the folder changed
// under the listing's watch and checked again.
#include "dos/dos_files.h"
#include "dos/folder_names.h"

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

enum class Kind { Regular, Directory, Other };

struct OnDisk {
    std::string name;
    Kind kind;
};

// Every entry of a folder as the host has it, links taken as what they point to and dangling
// ones left out, by upper-cased name: the reading the listing must agree with.
using FolderReading = std::map<std::string, std::vector<OnDisk>>;

FolderReading ReadFolder(const std::string& path) {
    FolderReading entries;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::error_code error;
        const std::filesystem::file_status status = entry.status(error);
        if (error || status.type() == std::filesystem::file_type::not_found) {
            continue;
        }
        const Kind kind = status.type() == std::filesystem::file_type::regular     ? Kind::Regular
                          : status.type() == std::filesystem::file_type::directory ? Kind::Directory
                                                                                   : Kind::Other;
        const std::string name = entry.path().filename().string();
        entries[DosUpper(name)].push_back({name, kind});
    }
    return entries;
}

// Of the entries of that name without regard to case and of that kind: the exact spelling,
// else the first in byte order.
std::optional<std::string> Expected(const FolderReading& entries, const std::string& name,
                                    Kind kind) {
    const auto twins = entries.find(DosUpper(name));
    if (twins == entries.end()) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    for (const OnDisk& entry : twins->second) {
        if (entry.kind != kind) {
            continue;
        }
        if (entry.name == name) {
            return entry.name;
        }
        if (!best || entry.name < *best) {
            best = entry.name;
        }
    }
    return best;
}

// Regular files with DOS names matching the pattern, upper case, once each, in order.
std::vector<std::string> ExpectedMatches(const FolderReading& entries, const std::string& pattern) {
    std::vector<std::string> names;
    for (const auto& [upper, twins] : entries) {
        const bool listed = std::any_of(twins.begin(), twins.end(), [&](const OnDisk& entry) {
            return entry.kind == Kind::Regular && IsDosFileName(entry.name) &&
                   DosNameMatches(pattern, entry.name);
        });
        if (listed) {
            names.push_back(upper);
        }
    }
    return names;
}

std::string InRandomCase(const std::string& name, std::mt19937& random) {
    std::string spelled = name;
    for (char& c : spelled) {
        if (random() % 2 == 0) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return spelled;
}

// The upper-case form of the i-th name of a folder: mostly note names, some other short ones,
// some that DOS cannot hold (too long, a blank, two dots, a leading dot).
std::string NameNumber(int i) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const std::string day = std::to_string(i % 28 + 1);
    const std::string year = std::to_string(10 + i / 336 % 90);
    switch (i % 8) {
    case 5:
        return "DATA" + std::to_string(i) + ".DAT";
    case 6:
        return "A LONG NAME FROM THE HOST " + std::to_string(i) + ".NOT";
    case 7:
        return i % 16 == 7 ? "NOTES." + std::to_string(i) + ".NOT" : ".HIDDEN" + std::to_string(i);
    default:
        return kMonths[i / 28 % 12] + day + year + ".NOT";
    }
}

// Builds a folder of `count` names: each in a random case; every fifth with a twin in
// another case; every 23rd a folder instead of a file, every 31st a link to a file, every
// 37th a dangling link, every 41st a pipe.
std::vector<std::string> MakeFolder(const ScratchDirectory& dir, int count, std::mt19937& random) {
    std::vector<std::string> made;
    const auto make = [&](const std::string& name, int i) {
        const std::string path = dir / name;
        if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
            return;
        }
        if (i % 23 == 22) {
            std::filesystem::create_directory(path);
        } else if (i % 31 == 30) {
            std::filesystem::create_symlink(dir / made.front(), path); // the first, a file
        } else if (i % 37 == 36) {
            std::filesystem::create_symlink(dir / "nowhere", path);
        } else if (i % 41 == 40) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
        } else {
            WriteBytes(path, name);
        }
        made.push_back(name);
    };
    for (int i = 0; i < count; ++i) {
        const std::string upper = NameNumber(i);
        make(InRandomCase(upper, random), i);
        if (i % 5 == 0) {
            make(InRandomCase(upper, random), i + 1);
        }
    }
    return made;
}

// Checks every lookup of `queries` and the searches against a reading of the folder; the
// lookups once more after the searches, which lay the listing out again in name order.
void ExpectAgreesWithTheFolder(DosFiles& files, const ScratchDirectory& dir,
                               const std::vector<std::string>& queries, const std::string& what) {
    const FolderReading entries = ReadFolder(dir.path());
    for (const char* when : {"", ", after the searches"}) {
        for (const std::string& query : queries) {
            const std::optional<std::string> file = Expected(entries, query, Kind::Regular);
            const std::optional<std::string> resolved = files.Resolve(query);
            ASSERT_EQ(resolved, file ? std::optional<std::string>(dir / *file) : std::nullopt)
                << what << when << ": " << query;
            if (query.size() <= kMaxDosNameLength) {
                EXPECT_EQ(files.FileExists(query), file.has_value())
                    << what << when << ": " << query;
            }
            std::string path = dir / query;
            for (const Kind kind : {Kind::Regular, Kind::Directory, Kind::Other}) {
                if (const auto found = Expected(entries, query, kind)) {
                    path = dir / *found;
                    break;
                }
            }
            EXPECT_EQ(files.HostPathOf(query), path) << what << when << ": " << query;
        }
        for (const char* pattern : {"*.NOT", "*", "JAN*.NOT", "DATA??.DAT", "*1?.*", "*.XYZ"}) {
            const std::vector<std::string> expected = ExpectedMatches(entries, pattern);
            EXPECT_EQ(files.Matches(pattern), expected) << what << when << ": " << pattern;
            EXPECT_EQ(files.FileExists(pattern), !expected.empty())
                << what << when << ": " << pattern;
        }
    }
}

// The names asked about: every name made, in its own spelling, upper and lower case and a
// random one, and as many that are not there.
std::vector<std::string> QueriesFor(const std::vector<std::string>& made, int count,
                                    std::mt19937& random) {
    std::vector<std::string> queries;
    for (const std::string& name : made) {
        queries.push_back(name);
        queries.push_back(DosUpper(name));
        queries.push_back(InRandomCase(DosUpper(name), random));
    }
    for (int i = count; i < 2 * count; ++i) {
        queries.push_back(InRandomCase(NameNumber(i * 7 + 3), random));
    }
    return queries;
}

TEST(FolderNames, LookupsAgreeWithAReadingOfTheFolderAtEverySize) {
    for (const int count : {0, 1, 2, 3, 9, 40, 700, 3000}) {
        std::mt19937 random(static_cast<unsigned>(count) + 1993);
        ScratchDirectory dir;
        const std::vector<std::string> made = MakeFolder(dir, count, random);
        DosFiles files(dir.path());
        const std::vector<std::string> queries = QueriesFor(made, count, random);
        ExpectAgreesWithTheFolder(files, dir, queries, std::to_string(count) + " names");
    }
}

// Files appear, go and change their case under a listing: the watch sees each change, and
// what was asked about before (long names included, whose entries the listing read from the
// folder when asked) is found as the folder now has it.
TEST(FolderNames, ChangesUnderTheWatchAreSeen) {
    std::mt19937 random(7);
    ScratchDirectory dir;
    const int count = 1500;
    std::vector<std::string> made = MakeFolder(dir, count, random);
    DosFiles files(dir.path());
    std::vector<std::string> queries = QueriesFor(made, count, random);
    ExpectAgreesWithTheFolder(files, dir, queries, "before");

    struct Change {
        const char* what;
        int every; // applied to every n-th name made
    };
    static const Change kChanges[] = {{"removed", 11}, {"case changed", 13}, {"twin added", 17}};
    for (const Change& change : kChanges) {
        for (size_t i = 0; i < made.size(); i += static_cast<size_t>(change.every)) {
            const std::string path = dir / made[i];
            if (!std::filesystem::exists(std::filesystem::symlink_status(path))) {
                continue;
            }
            const std::string other = dir / InRandomCase(DosUpper(made[i]), random);
            const bool otherFree = !std::filesystem::exists(std::filesystem::symlink_status(other));
            if (std::string(change.what) == "removed") {
                std::filesystem::remove_all(path);
            } else if (std::string(change.what) == "case changed" && otherFree) {
                std::filesystem::rename(path, other);
            } else if (otherFree) {
                WriteBytes(other, "twin");
            }
        }
        ExpectAgreesWithTheFolder(files, dir, queries, change.what);
    }
    // New names, of both kinds, that the listing was asked about before they were there.
    for (int i = count; i < count + 200; ++i) {
        WriteBytes(dir / InRandomCase(NameNumber(i * 7 + 3), random), "new");
    }
    ExpectAgreesWithTheFolder(files, dir, queries, "added");
}

// Names beyond 8.3 are held only as a hash, so they are read from the folder when asked
// about: one that differs only in case from one asked for, twins of them, a long folder name
// on the way to a note, and a name a hash cannot tell apart from one that is there.
TEST(FolderNames, NamesBeyondEightDotThreeAreFoundWithoutRegardToCase) {
    ScratchDirectory dir;
    for (const char* name : {"LongFileName.NOT", "longfilename.not", "Only Once.txt",
                             "readme.notes", "My Notes/jan593.not", "my notes/other.not"}) {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        WriteBytes(dir / name, name);
    }
    DosFiles files(dir.path());
    struct Case {
        const char* name;
        std::optional<std::string> path;
    };
    const Case kCases[] = {
        {"LONGFILENAME.NOT", dir / "LongFileName.NOT"}, // no exact spelling: byte order
        {"longfilename.not", dir / "longfilename.not"},
        {"LongFileName.NOT", dir / "LongFileName.NOT"},
        {"ONLY ONCE.TXT", dir / "Only Once.txt"},
        {"Only Once.txt ", std::nullopt},
        {"README.NOTES", dir / "readme.notes"},
        {"README.NOTE", std::nullopt},
        {"MY NOTES/JAN593.NOT", dir / "My Notes/jan593.not"},
        {"my notes\\JAN593.NOT", std::nullopt}, // the exact folder, which holds no such note
        {"MY NOTES/OTHER.NOT", std::nullopt},   // the first folder in byte order holds none
        {"my notes/OTHER.NOT", dir / "my notes/other.not"},
        {"NOT THERE AT ALL.NOT", std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(files.Resolve(c.name), c.path) << c.name;
    }
    const GivenName given = files.LookUpGivenName("LONGFILENAME.NOT");
    EXPECT_EQ(given.hostPath, "");
    EXPECT_EQ(given.candidates,
              (std::vector<std::string>{dir / "LongFileName.NOT", dir / "longfilename.not"}));
    // None of them is a DOS name: no search lists them.
    EXPECT_EQ(files.Matches("*.*"), std::vector<std::string>{});

    // The long name's spellings, read when it was first asked about, follow the folder.
    std::filesystem::remove(dir / "LongFileName.NOT");
    EXPECT_EQ(files.Resolve("LONGFILENAME.NOT"), dir / "longfilename.not");
    std::filesystem::rename(dir / "longfilename.not", dir / "LONGFILENAME.NOT");
    EXPECT_EQ(files.Resolve("longfilename.not"), dir / "LONGFILENAME.NOT");
    std::filesystem::remove(dir / "LONGFILENAME.NOT");
    EXPECT_EQ(files.Resolve("LongFileName.NOT"), std::nullopt);
    EXPECT_EQ(files.HostPathOf("LongFileName.NOT"), dir / "LongFileName.NOT");
}

// Waits until the folder has been opened and closed again (as a reading of it does), told by
// a watch of the test's own; false after 10 s.
class FolderRead {
public:
    explicit FolderRead(const std::string& path)
        : fd_(inotify_init1(IN_CLOEXEC)),
          watch_(fd_ >= 0 ? inotify_add_watch(fd_, path.c_str(), IN_CLOSE_NOWRITE) : -1) {}
    ~FolderRead() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FolderRead(const FolderRead&) = delete;
    FolderRead& operator=(const FolderRead&) = delete;

    bool Wait() const {
        pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
        alignas(inotify_event) char events[4096];
        return watch_ >= 0 && poll(&ready, 1, 10'000) == 1 && read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    int watch_;
};

// A listing read ahead on its own thread is the one the first look takes, and nothing done
// to the folder while it is read, or after it was read and before that look, is missed; nor
// when the folder was missing when the reading began, nor when the listing is forgotten or
// the object copied before it was taken over. Read ahead whatever the folder's size.
TEST(FolderNames, AListingReadAheadMissesNoChange) {
    using Change = void (*)(const ScratchDirectory& dir);
    struct Case {
        const char* what;
        Change change;
        const char* name;
        bool exists;
        const char* bytes; // what the name reads, when it exists
    };
    static const Case kCases[] = {
        {"nothing changed", [](const ScratchDirectory&) {}, "KEPT.NOT", true, "kept"},
        {"a name made", [](const ScratchDirectory& d) { WriteBytes(d / "new.not", "new"); },
         "NEW.NOT", true, "new"},
        {"a name removed",
         [](const ScratchDirectory& d) { std::filesystem::remove(d / "kept.not"); }, "KEPT.NOT",
         false, ""},
        {"a twin made", [](const ScratchDirectory& d) { WriteBytes(d / "KEPT.NOT", "exact"); },
         "KEPT.NOT", true, "exact"},
        {"a case changed",
         [](const ScratchDirectory& d) { std::filesystem::rename(d / "kept.not", d / "Kept.Not"); },
         "kept.not", true, "kept"},
    };
    for (const Case& c : kCases) {
        for (const bool afterTheRead : {false, true}) {
            const std::string what = std::string(c.what) + (afterTheRead ? ", after" : ", while");
            ScratchDirectory dir;
            WriteBytes(dir / "kept.not", "kept");
            for (int i = 0; i < 2000; ++i) {
                WriteBytes(dir / ("f" + std::to_string(i) + ".txt"), "");
            }
            const FolderRead read(dir.path());
            DosFiles files(dir.path());
            files.ReadAhead(0);
            if (afterTheRead) {
                ASSERT_TRUE(read.Wait()) << what;
            }
            c.change(dir);
            EXPECT_EQ(files.FileExists(c.name), c.exists) << what;
            EXPECT_EQ(files.ReadWholeFile(c.name).bytes, c.bytes) << what;
        }
    }

    ScratchDirectory dir;
    DosFiles missing(dir / "sub");
    missing.ReadAhead(0);
    std::filesystem::create_directory(dir / "sub");
    WriteBytes(dir / "sub/in.not", "x");
    EXPECT_TRUE(missing.FileExists("IN.NOT"));

    DosFiles files(dir.path());
    files.ReadAhead(0);
    DosFiles copied = files;
    DosFiles forgetting(dir.path());
    forgetting.ReadAhead(0);
    forgetting.Invalidate();
    WriteBytes(dir / "later.not", "x");
    for (DosFiles* each : {&files, &copied, &forgetting}) {
        EXPECT_TRUE(each->FileExists("LATER.NOT"));
        EXPECT_TRUE(each->FileExists("SUB/IN.NOT"));
    }
}

// A search lists its names in the byte order of their upper-cased forms, whatever order the
// host keeps them in: a shorter name before a longer one it begins, digits before letters,
// the bytes from 128 on after every letter, twins in case once; and again so once the folder
// changed and was read again.
TEST(FolderNames, SearchesListNamesInTheByteOrderOfTheirUpperCase) {
    ScratchDirectory dir;
    for (const char* name : {"\x80X.NOT", "zz.not", "AB.NOT", "ab1.not", "ABC.NOT", "a.not",
                             "A.NOT", "\x9A.NOT", "_.NOT", "~.NOT", "1.NOT"}) {
        WriteBytes(dir / name, name);
    }
    DosFiles files(dir.path());
    const std::vector<std::string> expected = {"1.NOT",     "A.NOT",   "AB.NOT", "AB1.NOT",
                                               "ABC.NOT",   "ZZ.NOT",  "_.NOT",  "~.NOT",
                                               "\x80X.NOT", "\x9A.NOT"};
    EXPECT_EQ(files.Matches("*.NOT"), expected);
    FileSearch search;
    std::vector<std::string> found;
    for (int16_t r = files.FindFirst("*.NOT", search); r == kDosOk; r = files.FindNext(search)) {
        found.push_back(search.name);
    }
    EXPECT_EQ(found, expected);
    WriteBytes(dir / "aa.not", "new");
    std::vector<std::string> after = expected;
    after.insert(after.begin() + 2, "AA.NOT");
    EXPECT_EQ(files.Matches("*.NOT"), after);
    EXPECT_EQ(files.Matches("A*.NOT"),
              (std::vector<std::string>{"A.NOT", "AA.NOT", "AB.NOT", "AB1.NOT", "ABC.NOT"}));
}

// The names a listing hands out are spelled as on disk, dot and all, for every shape of DOS
// name: with and without an extension, of every length of base and extension, any case.
TEST(FolderNames, EveryShapeOfDosNameIsHandedOutAsSpelled) {
    const std::vector<std::pair<std::string, EntryKind>> names = {
        {"A", EntryKind::Regular},          {"a.B", EntryKind::Directory},
        {"Ab.cD", EntryKind::Other},        {"ABC.DEF", EntryKind::Regular},
        {"abcdefgh", EntryKind::Directory}, {"ABCDEFGH.I", EntryKind::Regular},
        {"abcdefgh.xyz", EntryKind::Other}, {"\x80\x9A~.!_", EntryKind::Regular},
        {"abc", EntryKind::Regular},        {"ABC", EntryKind::Other},
        {"abc.d", EntryKind::Regular},      {"a long name.txt", EntryKind::Regular},
    };
    FolderNames folder;
    for (const auto& [name, kind] : names) {
        folder.Add(name, kind);
    }
    folder.Seal();
    std::vector<std::pair<std::string, EntryKind>> listed;
    folder.ForEach([&listed](std::string_view name, EntryKind kind) {
        listed.emplace_back(std::string(name), kind);
        return true;
    });
    std::vector<std::pair<std::string, EntryKind>> dosNames = names;
    dosNames.pop_back(); // the long one is kept only as a hash
    EXPECT_EQ(listed, dosNames);
    for (const auto& [name, kind] : dosNames) {
        std::vector<std::pair<std::string, EntryKind>> twins;
        folder.ForEachTwin(DosUpper(name), [&twins](std::string_view twin, EntryKind k) {
            twins.emplace_back(std::string(twin), k);
        });
        std::vector<std::pair<std::string, EntryKind>> expected;
        std::copy_if(dosNames.begin(), dosNames.end(), std::back_inserter(expected),
                     [&](const auto& entry) { return DosUpper(entry.first) == DosUpper(name); });
        EXPECT_EQ(twins, expected) << name;
    }
    // Near misses: the dot elsewhere, or missing, or the same bytes as another shape.
    for (const char* miss : {"AB", "AB.C", "A.BCD", "ABCDEF.GH", "ABCDEFGHI", "ABC.DE", "ABCDEF",
                             "ABCD", "ABC.D.", "ABCDEFGHX"}) {
        bool seen = false;
        folder.ForEachTwin(miss, [&seen](std::string_view, EntryKind) { seen = true; });
        EXPECT_FALSE(seen) << miss;
    }
    EXPECT_TRUE(folder.MayHoldOther("A LONG NAME.TXT"));
    EXPECT_FALSE(folder.MayHoldOther("A LONG NAME.TX"));
}

// A slot says which block its record is in with as few bits as the folder's blocks need, the
// bits above them a part of the hash: a folder whose last record just opened a block that
// needs one bit more (2, 9, 17, 33 blocks), or just did not, finds every name and no other.
// The pool's blocks hold 256 bytes, then twice as many each up to 64 KiB; a record of a
// 12-byte name of letters and digits takes 10 bytes (a head byte, eleven bytes of six bits)
// and never spans two blocks.
TEST(FolderNames, FoldersOfEveryWidthOfOffsetFindEveryName) {
    const auto recordsFilling = [](size_t blocks) {
        size_t records = 0;
        size_t size = 256;
        for (size_t b = 0; b < blocks; ++b) {
            records += size / 10;
            size = std::min<size_t>(size * 2, 65536);
        }
        return records;
    };
    const auto nameNumber = [](size_t i, const char* first) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%07zu.JPG", first, i);
        return std::string(name);
    };
    for (const size_t blocks : {1, 8, 16, 32}) {
        for (const size_t count : {recordsFilling(blocks), recordsFilling(blocks) + 1}) {
            FolderNames folder;
            for (size_t i = 0; i < count; ++i) {
                folder.Add(nameNumber(i, i % 2 == 0 ? "f" : "F"), static_cast<EntryKind>(i % 3));
            }
            folder.Seal();
            size_t listed = 0;
            bool inOrder = true;
            folder.ForEach([&](std::string_view name, EntryKind) {
                inOrder = inOrder && name == nameNumber(listed, listed % 2 == 0 ? "f" : "F");
                ++listed;
                return true;
            });
            EXPECT_EQ(listed, count) << count << " names";
            EXPECT_TRUE(inOrder) << count << " names";
            size_t wrong = 0;
            for (size_t i = 0; i < count; ++i) {
                std::vector<std::pair<std::string, EntryKind>> twins;
                folder.ForEachTwin(nameNumber(i, "F"),
                                   [&twins](std::string_view name, EntryKind k) {
                                       twins.emplace_back(std::string(name), k);
                                   });
                const std::pair<std::string, EntryKind> expected = {
                    nameNumber(i, i % 2 == 0 ? "f" : "F"), static_cast<EntryKind>(i % 3)};
                bool missFound = false;
                folder.ForEachTwin(nameNumber(i, "G"),
                                   [&missFound](std::string_view, EntryKind) { missFound = true; });
                if (twins.size() != 1 || twins[0] != expected || missFound ||
                    folder.MayHoldOther(nameNumber(i, "F") + "X")) {
                    ADD_FAILURE() << count << " names, wrong at " << nameNumber(i, "F");
                    if (++wrong == 5) {
                        break;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace qb
