// DOS-style names over a host directory: wildcard matching, finding without regard to case,
// the name length rule, directories left out, find first / next, deletion, a cached listing
// that still sees what other programs change, and reading and replacing whole files.
#include "dos/dos_files.h"

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace qb {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

class DosFilesTest : public ::testing::Test {
protected:
    void Touch(const std::string& name) { WriteBytes(dir / name, "x"); }
    void MakeDirectory(const std::string& name) {
        ASSERT_TRUE(std::filesystem::create_directories(dir / name));
    }
    // Moves the directory's time stamps an hour back, so that a listing read afterwards is
    // trusted (the directory has been quiet for longer than the coarsest time stamp step).
    // Returns the time set.
    timespec AgeDirectory() {
        timespec aged{};
        clock_gettime(CLOCK_REALTIME, &aged);
        aged.tv_sec -= 3600;
        SetDirectoryTime(aged);
        return aged;
    }
    void SetDirectoryTime(timespec t) {
        const timespec times[2] = {t, t};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
    }

    ScratchDirectory dir;
    DosFiles files{dir.path()};
};

TEST(DosNameMatches, Patterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    static const Case kCases[] = {
        {"*.NOT", "JAN593.NOT", true},
        {"*.NOT", "jan593.not", true},
        {"*.NOT", "A_LONG_NOTE_NAME_FROM_THE_HOST.NOT", true},
        {"*.NOT", "JAN593.NOTE", false},
        {"*.NOT", "JAN593NOT", false},
        {"*.NOT", "ARCHIVE.1993.NOT", true},
        {"*", "JAN593.NOT", true},
        {"*", "README", true},
        {"*.*", "JAN593.NOT", true},
        {"*.*", "README", true},
        {"*.", "README", true},
        {"*.", "JAN593.NOT", false},
        {"JAN?93.NOT", "JAN593.NOT", true},
        {"JAN?93.NOT", "jan993.not", true},
        {"JAN?93.NOT", "JAN93.NOT", false},
        {"JAN?93.NOT", "JAN1593.NOT", false},
        {"JAN??93.NOT", "JAN1593.NOT", true},
        {"FILE????.TXT", "FILE.TXT", true}, // question marks at a part's end take nothing
        {"FILE????.TXT", "FILEAB.TXT", true},
        {"FILE????.TXT", "FILEABCDE.TXT", false},
        {"FONT?.FNT", "FONT1.FNT", true},
        {"FONT?.FNT", "FONT12.FNT", false},
        {"???", "AB", true},
        {"?", "AB", false},
        {"JAN*.NOT", "JAN593.NOT", true},
        {"JAN*.NOT", "FEB593.NOT", false},
        {"*93.NOT", "DEC2593.NOT", true},
        {"*93.NOT", "DEC2594.NOT", false},
        {"JAN593.NOT", "jan593.not", true}, // no wildcards: equal without regard to case
        {"JAN593.NOT", "JAN593.NOTX", false},
        {"JAN593", "JAN593.NOT", false},
        {"\x80*.NOT", "\x80X.NOT", true}, // bytes other than a-z compare as they are
        {"\x80*.NOT", "\x87X.NOT", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DosNameMatches(c.pattern, c.name), c.matches)
            << "pattern " << c.pattern << " name " << c.name;
    }
}

TEST_F(DosFilesTest, FindsNamesWithoutRegardToCase) {
    Touch("jan593.not");
    Touch("Feb1093.NoT");
    struct Case {
        const char* name;
        bool exists;
        const char* onDisk;
    };
    static const Case kCases[] = {
        {"JAN593.NOT", true, "jan593.not"}, {"jan593.not", true, "jan593.not"},
        {"Jan593.Not", true, "jan593.not"}, {"FEB1093.NOT", true, "Feb1093.NoT"},
        {"JAN594.NOT", false, nullptr},     {"JAN593.NO", false, nullptr},
        {"jan?93.NOT", true, nullptr},      {"*.NOT", true, nullptr},
        {"*.DAT", false, nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(files.FileExists(c.name), c.exists) << c.name;
        if (c.onDisk != nullptr) {
            EXPECT_EQ(files.Resolve(c.name), dir / c.onDisk) << c.name;
        } else {
            EXPECT_EQ(files.Resolve(c.name), std::nullopt) << c.name;
        }
    }
}

TEST_F(DosFilesTest, NamesOfMoreThan64CharactersOrNoneFailAsMissing) {
    const std::string name64 = std::string(60, 'A') + ".NOT";
    const std::string name65 = std::string(61, 'A') + ".NOT";
    Touch(name64);
    Touch(name65);
    EXPECT_TRUE(files.FileExists(name64));
    EXPECT_FALSE(files.FileExists(name65));
    // The whole-file services are no DOS routines: they take the long name.
    EXPECT_EQ(files.Resolve(name65), dir / name65);
    EXPECT_FALSE(files.FileExists(""));
    FileSearch search;
    EXPECT_EQ(files.FindFirst(name65, search), kDosFileNotFound);
    EXPECT_EQ(files.Delete(name65), kDosFileNotFound);
    EXPECT_TRUE(std::filesystem::exists(dir / name65));
    // The name is handed over zero-terminated: what follows a zero byte is not part of it.
    EXPECT_TRUE(files.FileExists(name64 + std::string(1, '\0') + "junk"));
}

TEST_F(DosFilesTest, DirectoriesAreNeverMatched) {
    MakeDirectory("DIR.NOT");
    Touch("FILE.NOT");
    EXPECT_FALSE(files.FileExists("DIR.NOT"));
    EXPECT_FALSE(files.FileExists("dir.not"));
    EXPECT_EQ(files.Resolve("DIR.NOT"), std::nullopt);
    EXPECT_EQ(files.Matches("*.NOT"), std::vector<std::string>{"FILE.NOT"});
    EXPECT_EQ(files.Delete("DIR.NOT"), kDosFileNotFound);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "DIR.NOT"));
}

TEST_F(DosFilesTest, LinksCountAsWhatTheyPointTo) {
    Touch("TARGET.NOT");
    MakeDirectory("FOLDER");
    std::filesystem::create_symlink(dir / "TARGET.NOT", dir / "LINK.NOT");
    std::filesystem::create_symlink(dir / "FOLDER", dir / "DIRLINK.NOT");
    std::filesystem::create_symlink(dir / "MISSING", dir / "DANGLING.NOT");
    EXPECT_EQ(files.Matches("*.NOT"), (std::vector<std::string>{"LINK.NOT", "TARGET.NOT"}));
}

TEST_F(DosFilesTest, FindFirstAndNextGiveEveryMatchOnceInNameOrder) {
    for (const char* name : {"MAR393.NOT", "jan593.not", "FEB1093.NOT", "COLORMOD.DAT"}) {
        Touch(name);
    }
    FileSearch search;
    std::vector<std::string> found;
    for (int16_t r = files.FindFirst("*.NOT", search); r == kDosOk; r = files.FindNext(search)) {
        found.push_back(search.name);
    }
    // Listed as DOS lists them: upper case.
    EXPECT_EQ(found, (std::vector<std::string>{"FEB1093.NOT", "JAN593.NOT", "MAR393.NOT"}));
    EXPECT_EQ(files.FindNext(search), kDosNoMoreFiles);
    EXPECT_EQ(files.fileError(), kDosOk);
}

TEST_F(DosFilesTest, SearchErrors) {
    FileSearch search;
    EXPECT_EQ(files.FindFirst("*.NOT", search), kDosFileNotFound); // empty directory
    EXPECT_EQ(files.fileError(), kDosOk);
    EXPECT_EQ(files.FindFirst("NOSUCH/*.NOT", search), kDosPathNotFound);
    EXPECT_EQ(files.fileError(), kDosPathNotFound);
    EXPECT_FALSE(files.FileExists("NOSUCH/JAN593.NOT"));

    DosFiles missing(dir / "gone");
    EXPECT_FALSE(missing.FileExists("*.NOT"));
    EXPECT_EQ(missing.FindFirst("*.NOT", search), kDosPathNotFound);
}

TEST_F(DosFilesTest, NamesWithADirectoryPart) {
    MakeDirectory("Notes/Old");
    Touch("Notes/jan593.not");
    Touch("Notes/Old/dec2592.not");
    Touch("JAN593.NOT");
    EXPECT_EQ(files.Resolve("notes/JAN593.NOT"), dir / "Notes/jan593.not");
    EXPECT_EQ(files.Resolve("NOTES\\JAN593.NOT"), dir / "Notes/jan593.not");
    EXPECT_EQ(files.Resolve("NOTES/OLD/DEC2592.NOT"), dir / "Notes/Old/dec2592.not");
    EXPECT_EQ(files.Resolve("./notes/../JAN593.NOT"), dir / "./Notes/../JAN593.NOT");
    EXPECT_EQ(files.Matches("NOTES/*.NOT"), std::vector<std::string>{"JAN593.NOT"});
    EXPECT_FALSE(files.FileExists("NOTES/OLD"));
    // A new name keeps its spelling; the directories it lies in are found as they are.
    EXPECT_EQ(files.PathForWrite("notes/FEB1093.NOT"), dir / "Notes/FEB1093.NOT");
    EXPECT_EQ(files.PathForWrite("NOTES/JAN593.NOT"), dir / "Notes/jan593.not");
    EXPECT_EQ(files.PathForWrite("NEW/X.NOT"), dir / "NEW/X.NOT");
}

TEST_F(DosFilesTest, TheExactSpellingWinsWhenNamesDifferOnlyInCase) {
    Touch("note.txt");
    Touch("NOTE.TXT");
    Touch("Note.Txt");
    EXPECT_EQ(files.Resolve("Note.Txt"), dir / "Note.Txt");
    EXPECT_EQ(files.Resolve("note.txt"), dir / "note.txt");
    EXPECT_EQ(files.Resolve("NOTE.TXT"), dir / "NOTE.TXT");
    EXPECT_TRUE(files.Resolve("nOTE.TXT").has_value());
}

// Many names resolved at once lead where each one alone leads, and a change made since the
// folder was last listed is seen by the batch.
TEST_F(DosFilesTest, ResolveEachFindsWhatResolveFinds) {
    Touch("note.txt");
    Touch("NOTE.TXT");
    Touch("jan593.not");
    MakeDirectory("Notes");
    Touch("Notes/feb1093.not");
    MakeDirectory("DIR.NOT");
    const std::vector<std::string> names = {
        "note.txt", "NOTE.TXT", "Note.Txt", "JAN593.NOT",        "JAN594.NOT",        "DIR.NOT",
        "*.NOT",    "",         "NOT\\..",  "notes/FEB1093.NOT", "NOTES\\FEB1093.NOT"};
    std::vector<std::optional<std::string>> alone;
    for (const std::string& name : names) {
        alone.push_back(files.Resolve(name));
    }
    EXPECT_EQ(files.ResolveEach(names), alone);
    EXPECT_EQ(alone[3], dir / "jan593.not");
    EXPECT_EQ(alone[10], dir / "Notes/feb1093.not");

    std::filesystem::rename(dir / "jan593.not", dir / "JAN594.NOT");
    const std::vector<std::optional<std::string>> after =
        files.ResolveEach({"JAN593.NOT", "JAN594.NOT", "note.txt"});
    EXPECT_EQ(after, (std::vector<std::optional<std::string>>{std::nullopt, dir / "JAN594.NOT",
                                                              dir / "note.txt"}));
    EXPECT_TRUE(files.ResolveEach({}).empty());
}

// DOS's delete takes one file name: a pattern deletes nothing.
TEST_F(DosFilesTest, DeleteTakesOneNameNeverAPattern) {
    for (const char* name : {"jan593.not", "JAN693.NOT", "FEB193.NOT", "KEEP.DAT"}) {
        Touch(name);
    }
    EXPECT_EQ(files.Delete("JAN593.NOT"), kDosOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "jan593.not"));
    EXPECT_FALSE(files.FileExists("JAN593.NOT"));
    EXPECT_EQ(files.Delete("JAN593.NOT"), kDosFileNotFound);
    EXPECT_EQ(files.fileError(), kDosFileNotFound);

    for (const char* pattern : {"*.NOT", "*", "JAN?93.NOT", "NOSUCH/../*"}) {
        EXPECT_EQ(files.Delete(pattern), kDosFileNotFound) << pattern;
        EXPECT_EQ(files.fileError(), kDosFileNotFound) << pattern;
    }
    EXPECT_EQ(files.Matches("*"),
              (std::vector<std::string>{"FEB193.NOT", "JAN693.NOT", "KEEP.DAT"}));
}

// The read-only mark is the owner's write bit, so it stops root too.
TEST_F(DosFilesTest, DeleteLeavesAReadOnlyFile) {
    Touch("KEPT.NOT");
    ASSERT_EQ(chmod((dir / "KEPT.NOT").c_str(), 0444), 0);
    EXPECT_EQ(files.Delete("KEPT.NOT"), kDosAccessDenied);
    EXPECT_EQ(files.fileError(), kDosAccessDenied);
    EXPECT_TRUE(std::filesystem::exists(dir / "KEPT.NOT"));
    ASSERT_EQ(chmod((dir / "KEPT.NOT").c_str(), 0644), 0);
    EXPECT_EQ(files.Delete("KEPT.NOT"), kDosOk);
}

TEST(DosFileNames, WhatDosCanHold) {
    struct Case {
        const char* name;
        bool dos;
    };
    static const Case kCases[] = {
        {"JAN593.NOT", true},
        {"jan593.not", true},
        {"MMM25YY.NOT", true},
        {"ABCDEFGH.TXT", true},
        {"A", true},
        {"README", true},
        {"A.B", true},
        {"!#$%&'()", true},
        {"-@^_`{}~.X", true},
        {"\x80\xFF.NOT", true},
        {"ABCDEFGHI.TXT", false},
        {"A.NOTE", false},
        {"LongFileName.NOT", false},
        {"a b.NOT", false},
        {".hidden.NOT", false},
        {"readme.notes.NOT", false},
        {"readme.notes", false},
        {"A.", false},
        {"", false},
        {".", false},
        {"A+B.NOT", false},
        {"A,B.NOT", false},
        {"A[1].NOT", false},
        {"A\tB", false},
        {"TAB\x7F.NOT", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IsDosFileName(c.name), c.dos) << "[" << c.name << "]";
    }
}

// A search lists DOS names only, upper case, and names that differ only in case once; the
// listed name opens and deletes the same one file each time, and nothing else.
TEST_F(DosFilesTest, SearchesListOnlyDosNamesAndEachOneFileOnce) {
    for (const char* name : {"LongFileName.NOT", "readme.notes.NOT", "readme.notes", "jan593.not",
                             "DUP.NOT", "dup.not", "a b.NOT", ".hidden.NOT", "KEEP.DAT"}) {
        WriteBytes(dir / name, name);
    }
    EXPECT_EQ(files.Matches("*.NOT"), (std::vector<std::string>{"DUP.NOT", "JAN593.NOT"}));
    EXPECT_EQ(files.Matches("*.*"),
              (std::vector<std::string>{"DUP.NOT", "JAN593.NOT", "KEEP.DAT"}));
    EXPECT_EQ(files.Matches("README.*"), std::vector<std::string>{});
    EXPECT_FALSE(files.FileExists("*.NOTES"));

    // Each listed name leads to one file, the same for reading and deleting.
    EXPECT_EQ(files.ReadWholeFile("DUP.NOT").bytes, "DUP.NOT");
    EXPECT_EQ(files.ReadWholeFile("JAN593.NOT").bytes, "jan593.not");
    EXPECT_EQ(files.Delete("DUP.NOT"), kDosOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "DUP.NOT"));
    EXPECT_EQ(testing::ReadBytes(dir / "dup.not"), "dup.not");
    // The other spelling is listed now, under the same name.
    EXPECT_EQ(files.Matches("*.NOT"), (std::vector<std::string>{"DUP.NOT", "JAN593.NOT"}));
    EXPECT_EQ(files.ReadWholeFile("DUP.NOT").bytes, "dup.not");
    EXPECT_EQ(files.Delete("DUP.NOT"), kDosOk);
    EXPECT_EQ(files.Delete("JAN593.NOT"), kDosOk);
    EXPECT_EQ(files.Matches("*.NOT"), std::vector<std::string>{});
    // Nothing else went.
    for (const char* name : {"LongFileName.NOT", "readme.notes.NOT", "readme.notes", "a b.NOT",
                             ".hidden.NOT", "KEEP.DAT"}) {
        EXPECT_EQ(testing::ReadBytes(dir / name), name);
    }
}

TEST_F(DosFilesTest, CachedListingSeesFilesChangedByOthers) {
    Touch("A.NOT");
    AgeDirectory();
    EXPECT_TRUE(files.FileExists("A.NOT"));
    EXPECT_FALSE(files.FileExists("B.NOT"));

    Touch("b.not"); // the directory's time stamp moves on
    EXPECT_TRUE(files.FileExists("B.NOT"));
    EXPECT_EQ(files.Matches("*.NOT"), (std::vector<std::string>{"A.NOT", "B.NOT"}));

    AgeDirectory();
    EXPECT_TRUE(files.FileExists("A.NOT"));
    std::filesystem::remove(dir / "A.NOT");
    EXPECT_FALSE(files.FileExists("A.NOT"));

    AgeDirectory();
    EXPECT_TRUE(files.FileExists("B.NOT"));
    std::filesystem::rename(dir / "b.not", dir / "C.NOT");
    EXPECT_FALSE(files.FileExists("B.NOT"));
    EXPECT_TRUE(files.FileExists("c.not"));

    // Time stamps are compared to the nanosecond.
    timespec aged = AgeDirectory();
    EXPECT_FALSE(files.FileExists("D.NOT"));
    Touch("D.NOT");
    aged.tv_nsec = (aged.tv_nsec + 1) % 1'000'000'000;
    SetDirectoryTime(aged);
    EXPECT_TRUE(files.FileExists("D.NOT"));
}

TEST_F(DosFilesTest, AChangeThatKeepsTheTimeStampIsStillSeen) {
    Touch("A.NOT");
    const timespec aged = AgeDirectory();
    EXPECT_FALSE(files.FileExists("B.NOT"));
    // A change that leaves the time stamp as it was (as within one coarse time stamp step):
    // the directory's watch reports it all the same.
    Touch("B.NOT");
    SetDirectoryTime(aged);
    EXPECT_TRUE(files.FileExists("B.NOT"));
    std::filesystem::remove(dir / "B.NOT");
    SetDirectoryTime(aged);
    EXPECT_FALSE(files.FileExists("B.NOT"));
    files.Invalidate();
    EXPECT_TRUE(files.FileExists("A.NOT"));
    EXPECT_FALSE(files.FileExists("B.NOT"));
}

TEST_F(DosFilesTest, ADirectoryRemovedAndMadeAgainIsListedAgain) {
    MakeDirectory("NOTES");
    Touch("NOTES/OLD.NOT");
    EXPECT_TRUE(files.FileExists("notes/old.not"));
    std::filesystem::remove_all(dir / "NOTES");
    EXPECT_FALSE(files.FileExists("notes/old.not"));
    MakeDirectory("NOTES");
    Touch("NOTES/NEW.NOT");
    EXPECT_FALSE(files.FileExists("notes/old.not"));
    EXPECT_TRUE(files.FileExists("notes/new.not"));
    // Renamed away and replaced by another directory of the same name.
    std::filesystem::rename(dir / "NOTES", dir / "KEPT");
    MakeDirectory("NOTES");
    EXPECT_FALSE(files.FileExists("notes/new.not"));
    EXPECT_TRUE(files.FileExists("kept/new.not"));
    Touch("KEPT/MORE.NOT");
    EXPECT_TRUE(files.FileExists("kept/more.not"));
    EXPECT_FALSE(files.FileExists("notes/more.not"));
}

TEST_F(DosFilesTest, ACopyWatchesForItself) {
    Touch("A.NOT");
    EXPECT_TRUE(files.FileExists("A.NOT"));
    DosFiles copy = files;
    Touch("B.NOT");
    EXPECT_TRUE(copy.FileExists("B.NOT"));
    EXPECT_TRUE(files.FileExists("B.NOT"));
    DosFiles moved = std::move(copy);
    std::filesystem::remove(dir / "B.NOT");
    EXPECT_FALSE(moved.FileExists("B.NOT"));
    EXPECT_FALSE(files.FileExists("B.NOT"));
}

TEST_F(DosFilesTest, AListingReadAheadOnAnotherThreadIsWatchedLikeAnyOther) {
    Touch("A.NOT");
    const timespec aged = AgeDirectory();
    const uint64_t before = files.lookups();
    files.ReadAhead(0);
    EXPECT_TRUE(files.FileExists("a.not"));
    EXPECT_EQ(files.lookups(), before + 1) << "the listing read ahead is the one looked in";
    // Made after the listing was read, with the folder's time stamp kept: only the watch set
    // up with the read-ahead listing can tell.
    Touch("B.NOT");
    SetDirectoryTime(aged);
    EXPECT_TRUE(files.FileExists("b.not"));

    // A folder that is not there yet is read ahead as missing, and listed once it is made.
    DosFiles later(dir / "LATER");
    later.ReadAhead(0);
    EXPECT_FALSE(later.FileExists("C.NOT"));
    EXPECT_EQ(later.fileError(), kDosPathNotFound);
    MakeDirectory("LATER");
    Touch("LATER/C.NOT");
    EXPECT_TRUE(later.FileExists("C.NOT"));
}

TEST_F(DosFilesTest, ReadWholeFileFindsTheFileAsResolveDoes) {
    const std::string bytes("line\r\n\x1A\x00\xFF", 9);
    WriteBytes(dir / "jan593.not", bytes);
    WriteBytes(dir / "Big.Dat", std::string(200'000, 'b') + "end");
    MakeDirectory("DIR.NOT");
    MakeDirectory("Sub");
    WriteBytes(dir / "Sub/inner.txt", "inner");
    std::filesystem::create_symlink("jan593.not", dir / "LINK.NOT");
    std::filesystem::create_symlink("gone.not", dir / "DANGLING.NOT");
    const std::string name65 = std::string(61, 'A') + ".NOT";
    WriteBytes(dir / name65, "too long a name");
    struct Case {
        std::string name;
        bool found;
        std::string bytes;
    };
    const Case kCases[] = {
        {.name = "JAN593.NOT", .found = true, .bytes = bytes},
        {.name = "Jan593.Not", .found = true, .bytes = bytes},
        {.name = "LINK.NOT", .found = true, .bytes = bytes}, // a link reads as what it names
        {.name = "BIG.DAT", .found = true, .bytes = std::string(200'000, 'b') + "end"},
        {.name = "SUB/INNER.TXT", .found = true, .bytes = "inner"},
        {.name = "MISSING.NOT", .found = false, .bytes = ""},
        {.name = "DIR.NOT", .found = false, .bytes = ""},
        {.name = "DANGLING.NOT", .found = false, .bytes = ""},
        {.name = "*.NOT", .found = false, .bytes = ""},
        {.name = name65, .found = true, .bytes = "too long a name"}, // no DOS routine
        {.name = "", .found = false, .bytes = ""},
        {.name = "NOSUCH/JAN593.NOT", .found = false, .bytes = ""},
    };
    for (const Case& c : kCases) {
        const FileContents file = files.ReadWholeFile(c.name);
        EXPECT_EQ(file.found, c.found) << c.name;
        EXPECT_TRUE(file.status.ok()) << c.name << ": " << file.status.Reason();
        EXPECT_EQ(file.bytes.size(), c.bytes.size()) << c.name;
        EXPECT_TRUE(file.bytes == c.bytes) << c.name;
    }
}

// A file that is listed but fails when read: a link to this process's memory file, whose
// first page is never mapped. Stops root as well as anyone.
TEST_F(DosFilesTest, AFileThatCannotBeReadSaysWhy) {
    std::filesystem::create_symlink("/proc/self/mem", dir / "BAD.NOT");
    ASSERT_TRUE(files.FileExists("BAD.NOT"));
    const FileContents file = files.ReadWholeFile("BAD.NOT");
    EXPECT_TRUE(file.found);
    EXPECT_EQ(file.status.error, EIO) << file.status.Reason();
    EXPECT_EQ(file.status.Reason(), "Input/output error");
    EXPECT_EQ(files.fileError(), kDosOk); // the host's error is the one reported

    // Nor is it replaced: its folder takes no fresh file, and its file system cannot be
    // written in place.
    const HostStatus replaced = files.ReplaceFile("BAD.NOT", "new");
    EXPECT_FALSE(replaced.ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "BAD.NOT"));
}

// Every entry of the scratch directory, hidden ones too, so that a fresh file left behind
// shows.
std::string EntriesOf(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

TEST_F(DosFilesTest, ReplaceFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before; // name, bytes ("/" a folder)
        std::string name;
        std::string bytes;
        int error;           // what the host said, 0 when replaced
        std::string entries; // the directory afterwards
        std::string written; // the path inside it that holds the bytes, when replaced
    };
    const Case kCases[] = {
        {.what = "the file of that name, in any case, keeps its spelling",
         .before = {{"jan593.not", "a much longer old text\r\n"}},
         .name = "JAN593.NOT",
         .bytes = "new\r\n",
         .error = 0,
         .entries = "jan593.not",
         .written = "jan593.not"},
        {.what = "a missing file is created as spelled",
         .before = {{"OTHER.NOT", "x"}},
         .name = "New.Not",
         .bytes = "new",
         .error = 0,
         .entries = "New.Not OTHER.NOT",
         .written = "New.Not"},
        {.what = "empty bytes leave an empty file",
         .before = {{"A.NOT", "old"}},
         .name = "A.NOT",
         .bytes = "",
         .error = 0,
         .entries = "A.NOT",
         .written = "A.NOT"},
        {.what = "a folder part found without regard to case",
         .before = {{"Sub", "/"}, {"Sub/b.txt", "old"}},
         .name = "SUB/B.TXT",
         .bytes = "new",
         .error = 0,
         .entries = "Sub/",
         .written = "Sub/b.txt"},
        {.what = "a missing folder",
         .before = {},
         .name = "NOSUCH/A.TXT",
         .bytes = "new",
         .error = ENOENT,
         .entries = "",
         .written = ""},
        {.what = "a folder of that name stays",
         .before = {{"BUSY.NOT", "/"}},
         .name = "BUSY.NOT",
         .bytes = "new",
         .error = EISDIR,
         .entries = "BUSY.NOT/",
         .written = ""},
        {.what = "no name",
         .before = {},
         .name = "",
         .bytes = "new",
         .error = ENOENT,
         .entries = "",
         .written = ""},
    };
    for (const Case& c : kCases) {
        ScratchDirectory scratch;
        for (const auto& [name, bytes] : c.before) {
            if (bytes == "/") {
                std::filesystem::create_directory(scratch / name);
            } else {
                WriteBytes(scratch / name, bytes);
            }
        }
        DosFiles here(scratch.path());
        const HostStatus status = here.ReplaceFile(c.name, c.bytes);
        EXPECT_EQ(status.error, c.error) << c.what << ": " << status.Reason();
        EXPECT_EQ(EntriesOf(scratch.path()), c.entries) << c.what;
        if (!c.written.empty()) {
            EXPECT_EQ(testing::ReadBytes(scratch / c.written), c.bytes) << c.what;
            // The listing sees the new file at once.
            EXPECT_TRUE(here.FileExists(c.name)) << c.what;
        }
    }
}

// The whole-file services take names of any length: a long name reads and replaces the file
// of that name, and no second file appears beside it.
TEST_F(DosFilesTest, ALongNameReadsAndReplacesLikeAShortOne) {
    const std::string lower = std::string(61, 'a') + ".not";
    WriteBytes(dir / lower, "old");
    const std::string name = DosUpper(lower); // as a command line gives it
    const FileContents before = files.ReadWholeFile(name);
    EXPECT_TRUE(before.found);
    EXPECT_EQ(before.bytes, "old");
    ASSERT_TRUE(files.ReplaceFile(name, "new").ok());
    EXPECT_EQ(testing::ReadBytes(dir / lower), "new");
    EXPECT_EQ(EntriesOf(dir.path()), lower);
    EXPECT_EQ(files.HostPathOf(name), dir / lower);
}

TEST_F(DosFilesTest, HostPathOfFindsWhatANameStandsFor) {
    MakeDirectory("Folder");
    Touch("note.txt");
    ASSERT_EQ(mkfifo((dir / "pipe.not").c_str(), 0644), 0);
    MakeDirectory("Both");
    Touch("both");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case kCases[] = {
        {"NOTE.TXT", dir / "note.txt"},
        {"FOLDER", dir / "Folder"},
        {"PIPE.NOT", dir / "pipe.not"},
        {"NEW.TXT", dir / "NEW.TXT"},
        {"FOLDER/NEW.TXT", dir / "Folder/NEW.TXT"},
        {"BOTH", dir / "both"}, // a file before a folder of the same name
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(files.HostPathOf(c.name), c.path) << c.name;
    }
    // No search takes a pipe or a folder.
    EXPECT_FALSE(files.FileExists("PIPE.NOT"));
    EXPECT_EQ(files.Matches("*.NOT"), std::vector<std::string>{});
}

// A name a user typed: the exact spelling first, else the DOS reading when it finds one file
// (or, with no file, one folder or device), else the path as given; several are listed.
TEST_F(DosFilesTest, LookUpGivenNameTakesTheExactSpellingFirst) {
    for (const char* name : {"ToDo.txt", "todo.txt", "Only.txt", " lead.txt", "lead.txt",
                             "plain.txt", "back\\slash.txt", "both"}) {
        Touch(name);
    }
    for (const char* name : {"back", "Notes", "notes", "Sub", "Both", "Twin", "TWIN"}) {
        MakeDirectory(name);
    }
    for (const char* name :
         {"back/slash.txt", "Notes/a.not", "notes/A.NOT", "notes/one.not", "Twin/x"}) {
        Touch(name);
    }
    ASSERT_EQ(mkfifo((dir / "Pipe").c_str(), 0644), 0);
    MakeDirectory("Deep");
    Touch("Deep/x.txt");
    std::filesystem::create_directory_symlink("Deep", dir / "deep");
    struct Case {
        std::string name;
        std::string path; // empty when the name fits several
        std::vector<std::string> candidates = {};
    };
    const Case kCases[] = {
        {"todo.txt", dir / "todo.txt"},
        {"ToDo.txt", dir / "ToDo.txt"},
        {"TODO.TXT", "", {dir / "ToDo.txt", dir / "todo.txt"}},
        {"only.TXT", dir / "Only.txt"},
        {" lead.txt", dir / " lead.txt"},
        {" plain.txt", dir / "plain.txt"}, // leading blanks dropped
        {"  PLAIN.TXT", dir / "plain.txt"},
        {"plain.txt ", dir / "plain.txt "}, // trailing ones stay: a new file
        {"back\\slash.txt", dir / "back\\slash.txt"},
        {"BACK\\SLASH.TXT", dir / "back/slash.txt"},
        {"back/SLASH.TXT", dir / "back/slash.txt"},
        {"NOTES/A.NOT", "", {dir / "Notes/a.not", dir / "notes/A.NOT"}},
        {"notes/a.not", "", {dir / "Notes/a.not", dir / "notes/A.NOT"}},
        {"notes/A.NOT", dir / "notes/A.NOT"},
        {"NOTES\\ONE.NOT", dir / "notes/one.not"},
        {"NOTES/./ONE.NOT", dir / "notes/./one.not"},
        {"Notes/../notes/ONE.NOT", dir / "Notes/../notes/one.not"},
        {"twin/X", dir / "Twin/x"}, // of the folder twins only one holds it
        {"Notes/new.txt", dir / "Notes/new.txt"},
        {"NOTES/new.txt", dir / "NOTES/new.txt"}, // nothing found: as given
        {"New.Txt", dir / "New.Txt"},
        {"sub", dir / "Sub"},
        {"SUB/", dir / "Sub"},
        {"twin", "", {dir / "TWIN", dir / "Twin"}},
        {"pipe", dir / "Pipe"},
        {"BOTH", dir / "both"},             // a file before a folder
        {"DEEP/X.TXT", dir / "Deep/x.txt"}, // deep is a link to Deep: one file
        {dir / "ToDo.txt", dir / "ToDo.txt"},
        {"/nonexistent-folder/X.TXT", "/nonexistent-folder/X.TXT"},
    };
    for (const Case& c : kCases) {
        const GivenName found = files.LookUpGivenName(c.name);
        EXPECT_EQ(found.hostPath, c.path) << '"' << c.name << '"';
        EXPECT_EQ(found.candidates, c.candidates) << '"' << c.name << '"';
    }
    // The DOS reading of the calendar's names is as it was: the first twin in the host's order.
    EXPECT_EQ(files.HostPathOf("TODO.TXT"), dir / "ToDo.txt");
}

TEST(DosFilesPaths, JoinAndUpper) {
    EXPECT_EQ(JoinHostPath(".", "A.NOT"), "A.NOT");
    EXPECT_EQ(JoinHostPath("/tmp", "A.NOT"), "/tmp/A.NOT");
    EXPECT_EQ(JoinHostPath("/", "tmp"), "/tmp");
    EXPECT_EQ(DosUpper("jan593.not\x87"), "JAN593.NOT\x87");
    EXPECT_TRUE(HasWildcards("A?.NOT"));
    EXPECT_FALSE(HasWildcards("A.NOT"));
}

TEST_F(DosFilesTest, RelativeToTheCurrentDirectoryByDefault) {
    Touch("jan593.not");
    testing::CurrentDirectoryGuard inside(dir.path());
    DosFiles here;
    EXPECT_EQ(here.directory(), ".");
    EXPECT_TRUE(here.FileExists("JAN593.NOT"));
    EXPECT_EQ(here.Resolve("JAN593.NOT"), "jan593.not");
}

} // namespace
} // namespace qb
