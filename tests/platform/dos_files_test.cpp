// DOS-style names over a host directory: wildcard matching, finding without regard to case,
// the name length rule, directories left out, find first / next, deletion, and a cached
// listing that still sees what other programs change.
#include "dos_files.h"

#include "temp_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace qb {
namespace {

using testing::TempDirectory;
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

    TempDirectory dir;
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
    EXPECT_EQ(files.Resolve(name65), std::nullopt);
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
    EXPECT_EQ(found, (std::vector<std::string>{"FEB1093.NOT", "jan593.not", "MAR393.NOT"}));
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
    EXPECT_EQ(files.Matches("NOTES/*.NOT"), std::vector<std::string>{"jan593.not"});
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

TEST_F(DosFilesTest, DeleteByNameOrPattern) {
    for (const char* name : {"jan593.not", "JAN693.NOT", "FEB193.NOT", "KEEP.DAT"}) {
        Touch(name);
    }
    EXPECT_EQ(files.Delete("JAN593.NOT"), kDosOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "jan593.not"));
    EXPECT_FALSE(files.FileExists("JAN593.NOT"));
    EXPECT_EQ(files.Delete("JAN593.NOT"), kDosFileNotFound);
    EXPECT_EQ(files.fileError(), kDosFileNotFound);

    EXPECT_EQ(files.Delete("*.NOT"), kDosOk);
    EXPECT_EQ(files.fileError(), kDosOk);
    EXPECT_EQ(files.Matches("*"), std::vector<std::string>{"KEEP.DAT"});
    EXPECT_EQ(files.Delete("*.NOT"), kDosFileNotFound);
}

TEST_F(DosFilesTest, CachedListingSeesFilesChangedByOthers) {
    Touch("A.NOT");
    AgeDirectory();
    EXPECT_TRUE(files.FileExists("A.NOT"));
    EXPECT_FALSE(files.FileExists("B.NOT"));

    Touch("b.not"); // the directory's time stamp moves on
    EXPECT_TRUE(files.FileExists("B.NOT"));
    EXPECT_EQ(files.Matches("*.NOT"), (std::vector<std::string>{"A.NOT", "b.not"}));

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
