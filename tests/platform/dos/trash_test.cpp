// The trashes: where the home trash is, a volume's trash found or made, the names and records
// of trashed files, and erasing: into the home trash, into the trash of another volume (a tmpfs
// of the test's own), kept where no trash can take the file, deleted only when so set,
// read-only files left alone.
#include "dos/trash.h"

#include "scratch_directory.h"
#include "second_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::CurrentDirectoryGuard;
using testing::EnvironmentGuard;
using testing::OnSecondVolume;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// `text` with every "$uid" replaced by `uid`.
std::string WithUid(std::string text, const std::string& uid) {
    for (size_t at; (at = text.find("$uid")) != std::string::npos;) {
        text.replace(at, 4, uid);
    }
    return text;
}

// The permission bits of a folder, or -1 when it is not there.
int ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(Trash, HomeTrashFolder) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::optional<std::string> trash;
    };
    const Case kCases[] = {
        {"/data", "/home/u", "/data/Trash"},
        {std::nullopt, "/home/u", "/home/u/.local/share/Trash"},
        {"relative/data", "/home/u", "/home/u/.local/share/Trash"}, // not absolute: ignored
        {"", "/home/u", "/home/u/.local/share/Trash"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const Case& c : kCases) {
        EnvironmentGuard data("XDG_DATA_HOME", c.dataHome);
        EnvironmentGuard home("HOME", c.home);
        EXPECT_EQ(HomeTrashFolder(), c.trash)
            << c.dataHome.value_or("(unset)") << ", " << c.home.value_or("(unset)");
    }
}

TEST(Trash, CandidateNames) {
    struct Case {
        const char* name;
        int attempt;
        const char* candidate;
    };
    static const Case kCases[] = {
        {"JAN593.NOT", 1, "JAN593.NOT"},
        {"JAN593.NOT", 2, "JAN593.2.NOT"},
        {"JAN593.NOT", 10, "JAN593.10.NOT"},
        {"A.B.NOT", 2, "A.B.2.NOT"},
        {"NOTES", 2, "NOTES.2"},
        {".hidden", 2, ".hidden.2"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TrashCandidateName(c.name, c.attempt), c.candidate)
            << c.name << " attempt " << c.attempt;
    }
}

TEST(Trash, EscapedPaths) {
    struct Case {
        std::string path;
        const char* escaped;
    };
    const Case kCases[] = {
        {"/home/u/quillbook-notes/JAN593.NOT", "/home/u/quillbook-notes/JAN593.NOT"},
        {"/a b/c", "/a%20b/c"},
        {"/100%/x", "/100%25/x"},
        {"/~u/a_b.c-d", "/~u/a_b.c-d"},
        {"/caf\x82/\xE9t\xC3\xA9", "/caf%82/%E9t%C3%A9"},
        {"/q?#&=+", "/q%3F%23%26%3D%2B"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EscapeTrashPath(c.path), c.escaped) << c.path;
    }
}

TEST(Trash, RecordText) {
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    EXPECT_EQ(
        TrashInfoText("/notes/my notes/JAN593.NOT", when),
        "[Trash Info]\nPath=/notes/my%20notes/JAN593.NOT\nDeletionDate=2024-01-05T09:07:03\n");
}

// Which trash a volume has for the user, with the folder standing for the volume's top folder:
// the administrator's (sticky, no link) first, else the user's own, made 0700; none where the
// user's own is no folder of the user's.
TEST(Trash, VolumeTrashFolder) {
    using SetUp = std::function<void(const std::string& top, const std::string& uid)>;
    const auto sharedTrash = [](mode_t mode) {
        return [mode](const std::string& top, const std::string&) {
            ASSERT_EQ(mkdir((top + "/.Trash").c_str(), 0700), 0);
            ASSERT_EQ(chmod((top + "/.Trash").c_str(), mode), 0);
        };
    };
    struct Case {
        const char* what;
        SetUp setUp;
        const char* folder;         // the trash below the top folder; empty for none
        const char* reason = "";    // why none, after "no trash on TOP: "
        uid_t otherUid = 0;         // asked for the user this many ids on from the test's
        const char* below = "";     // the top folder asked for, below the test's
        const char* untouched = ""; // below the scratch folder: nothing is made in it
    };
    const Case kCases[] = {
        {.what = "nothing there: the user's own is made",
         .setUp = [](const std::string&, const std::string&) {},
         .folder = ".Trash-$uid"},
        {.what = "the administrator's, sticky: the user's folder in it",
         .setUp = sharedTrash(01777),
         .folder = ".Trash/$uid"},
        {.what = "the administrator's with the user's folder there",
         .setUp =
             [&](const std::string& top, const std::string& uid) {
                 sharedTrash(01777)(top, uid);
                 ASSERT_EQ(mkdir((top + "/.Trash/" + uid).c_str(), 0700), 0);
             },
         .folder = ".Trash/$uid"},
        {.what = "the administrator's without the sticky bit is passed over",
         .setUp = sharedTrash(0777),
         .folder = ".Trash-$uid",
         .untouched = "top/.Trash/$uid"},
        {.what = "the administrator's as a link is passed over",
         .setUp =
             [](const std::string& top, const std::string&) {
                 ASSERT_EQ(mkdir((top + "/../elsewhere").c_str(), 0700), 0);
                 ASSERT_EQ(chmod((top + "/../elsewhere").c_str(), 01777), 0);
                 ASSERT_EQ(symlink("../elsewhere", (top + "/.Trash").c_str()), 0);
             },
         .folder = ".Trash-$uid",
         .untouched = "elsewhere/$uid"},
        {.what = "the administrator's with a file for the user's folder",
         .setUp =
             [&](const std::string& top, const std::string& uid) {
                 sharedTrash(01777)(top, uid);
                 WriteBytes(top + "/.Trash/" + uid, "not a folder");
             },
         .folder = ".Trash-$uid"},
        {.what = "the administrator's with a link for the user's folder",
         .setUp =
             [&](const std::string& top, const std::string& uid) {
                 sharedTrash(01777)(top, uid);
                 ASSERT_EQ(mkdir((top + "/../elsewhere").c_str(), 0700), 0);
                 ASSERT_EQ(symlink("../../elsewhere", (top + "/.Trash/" + uid).c_str()), 0);
             },
         .folder = ".Trash-$uid"},
        {.what = "the user's own there already",
         .setUp =
             [](const std::string& top, const std::string& uid) {
                 ASSERT_EQ(mkdir((top + "/.Trash-" + uid).c_str(), 0700), 0);
             },
         .folder = ".Trash-$uid"},
        {.what = "the user's own as a link",
         .setUp =
             [](const std::string& top, const std::string& uid) {
                 ASSERT_EQ(mkdir((top + "/../elsewhere").c_str(), 0700), 0);
                 ASSERT_EQ(symlink("../elsewhere", (top + "/.Trash-" + uid).c_str()), 0);
             },
         .folder = "",
         .reason = ".Trash-$uid is a link"},
        {.what = "a file in the user's own's place",
         .setUp =
             [](const std::string& top, const std::string& uid) {
                 WriteBytes(top + "/.Trash-" + uid, "not a folder");
             },
         .folder = "",
         .reason = ".Trash-$uid is not a folder"},
        {.what = "another user's folder under the user's name",
         .setUp =
             [](const std::string& top, const std::string& uid) {
                 ASSERT_EQ(mkdir((top + "/.Trash-" + uid).c_str(), 0700), 0);
             },
         .folder = "",
         .reason = ".Trash-$uid is another user's",
         .otherUid = 1},
        {.what = "a top folder that cannot take a folder",
         .setUp = [](const std::string&, const std::string&) {},
         .folder = "",
         .reason = ".Trash-$uid cannot be made (No such file or directory)",
         .below = "/gone"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory scratch;
        const std::string top = scratch / "top";
        ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
        const uid_t asked = getuid() + c.otherUid;
        const std::string uid = std::to_string(asked);
        c.setUp(top, uid);
        const std::string topdir = top + c.below;
        const VolumeTrash trash = VolumeTrashFolder(topdir, asked);
        const std::string folder = WithUid(c.folder, uid);
        if (folder.empty()) {
            EXPECT_FALSE(trash.status.ok()) << c.what;
            EXPECT_EQ(trash.status.Reason(),
                      "no trash on " + topdir + ": " + WithUid(c.reason, uid))
                << c.what;
            EXPECT_EQ(trash.folder, "") << c.what;
        } else {
            EXPECT_TRUE(trash.status.ok()) << c.what << ": " << trash.status.Reason();
            EXPECT_EQ(trash.folder, top + "/" + folder) << c.what;
            EXPECT_EQ(ModeOf(top + "/" + folder), 0700) << c.what;
        }
        if (*c.untouched != 0) {
            EXPECT_FALSE(std::filesystem::exists(scratch / WithUid(c.untouched, uid))) << c.what;
        }
    }
}

// Notes in one folder, the trash in another of the same file system ($XDG_DATA_HOME/Trash).
class EraseTest : public ::testing::Test {
protected:
    std::string Trash() const { return data / "Trash"; }
    std::string TrashedFile(const std::string& name) const { return Trash() + "/files/" + name; }
    std::string Record(const std::string& name) const {
        return ReadBytes(Trash() + "/info/" + name + ".trashinfo");
    }
    // The deletion dates a record may carry when it was written between `before` and now.
    static std::vector<std::string> DatesSince(std::time_t before) {
        std::vector<std::string> dates;
        for (std::time_t t = before; t <= std::time(nullptr); ++t) {
            std::tm local{};
            localtime_r(&t, &local);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
            dates.push_back(text);
        }
        return dates;
    }

    ScratchDirectory notes;
    ScratchDirectory data;
    DosFiles files{notes.path()};
    EnvironmentGuard dataHome{"XDG_DATA_HOME", data.path()};
};

TEST_F(EraseTest, TrashedWithItsRecord) {
    WriteBytes(notes / "JAN593.NOT", "Dentist\r\n");
    const std::time_t before = std::time(nullptr);
    const EraseResult erased = EraseFile(files, "jan593.not", EraseMode::Trash);
    ASSERT_EQ(erased.outcome, Erased::Trashed);
    EXPECT_EQ(erased.trashedName, "JAN593.NOT");
    EXPECT_EQ(files.fileError(), kDosOk);
    EXPECT_FALSE(std::filesystem::exists(notes / "JAN593.NOT"));
    EXPECT_FALSE(files.FileExists("JAN593.NOT")); // the listing knows
    EXPECT_EQ(ReadBytes(TrashedFile("JAN593.NOT")), "Dentist\r\n");

    const std::string record = Record("JAN593.NOT");
    const std::string head = "[Trash Info]\nPath=" + notes / "JAN593.NOT" + "\nDeletionDate=";
    ASSERT_EQ(record.substr(0, head.size()), head) << record;
    const std::string date = record.substr(head.size(), 19);
    const std::vector<std::string> dates = DatesSince(before);
    EXPECT_NE(std::find(dates.begin(), dates.end(), date), dates.end()) << record;
    EXPECT_EQ(record.substr(head.size() + 19), "\n");

    // The trash's folders are the user's own.
    for (const std::string& folder : {Trash(), Trash() + "/files", Trash() + "/info"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(EraseTest, NameTakenInTheTrashGetsTheNextOne) {
    // A file left in the trash without a record holds its name too.
    std::filesystem::create_directories(Trash() + "/files");
    WriteBytes(TrashedFile("FEB193.2.NOT"), "orphan");
    const char* kExpected[] = {"FEB193.NOT", "FEB193.3.NOT", "FEB193.4.NOT"};
    for (int round = 0; round < 3; ++round) {
        WriteBytes(notes / "FEB193.NOT", "round " + std::to_string(round));
        const EraseResult erased = EraseFile(files, "FEB193.NOT", EraseMode::Trash);
        ASSERT_EQ(erased.outcome, Erased::Trashed) << round;
        EXPECT_EQ(erased.trashedName, kExpected[round]);
        EXPECT_EQ(ReadBytes(TrashedFile(kExpected[round])), "round " + std::to_string(round));
        EXPECT_NE(Record(kExpected[round]).find("Path=" + notes / "FEB193.NOT\n"),
                  std::string::npos);
    }
    EXPECT_EQ(ReadBytes(TrashedFile("FEB193.2.NOT")), "orphan");
    EXPECT_FALSE(std::filesystem::exists(Trash() + "/info/FEB193.2.NOT.trashinfo"));
}

TEST_F(EraseTest, RelativeFolderIsRecordedAsAnAbsolutePath) {
    WriteBytes(notes / "MMM5YY.NOT", "x");
    CurrentDirectoryGuard inside(notes.path());
    DosFiles here(".");
    ASSERT_EQ(EraseFile(here, "MMM5YY.NOT", EraseMode::Trash).outcome, Erased::Trashed);
    const std::string canonical = std::filesystem::canonical(notes.path()).string();
    EXPECT_NE(Record("MMM5YY.NOT").find("Path=" + canonical + "/MMM5YY.NOT\n"), std::string::npos)
        << Record("MMM5YY.NOT");
}

TEST_F(EraseTest, ReadOnlyFileStays) {
    WriteBytes(notes / "JAN593.NOT", "keep");
    std::filesystem::permissions(notes / "JAN593.NOT", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read);
    for (const EraseMode mode : {EraseMode::Trash, EraseMode::Delete}) {
        const EraseResult erased = EraseFile(files, "JAN593.NOT", mode);
        EXPECT_EQ(erased.outcome, Erased::ReadOnly);
        EXPECT_EQ(erased.dosError, kDosAccessDenied);
        EXPECT_EQ(ReadBytes(notes / "JAN593.NOT"), "keep");
    }
    EXPECT_FALSE(std::filesystem::exists(Trash()));
}

TEST_F(EraseTest, DeletedWhenSoSetAndKeptWithoutAHomeTrash) {
    WriteBytes(notes / "A.NOT", "a");
    EXPECT_EQ(EraseFile(files, "A.NOT", EraseMode::Delete).outcome, Erased::Deleted);
    EXPECT_FALSE(std::filesystem::exists(notes / "A.NOT"));
    EXPECT_FALSE(std::filesystem::exists(Trash()));

    // Without a home trash there is no telling which volume is the home's: the note stays.
    WriteBytes(notes / "B.NOT", "b");
    EnvironmentGuard noData("XDG_DATA_HOME", std::nullopt);
    EnvironmentGuard noHome("HOME", std::nullopt);
    const EraseResult kept = EraseFile(files, "B.NOT", EraseMode::Trash);
    EXPECT_EQ(kept.outcome, Erased::Failed);
    EXPECT_EQ(kept.status.Reason(),
              "there is no home trash (neither XDG_DATA_HOME nor HOME is set)");
    EXPECT_EQ(files.fileError(), kDosAccessDenied);
    EXPECT_EQ(ReadBytes(notes / "B.NOT"), "b");
    EXPECT_EQ(EraseFile(files, "B.NOT", EraseMode::Delete).outcome, Erased::Deleted);
    EXPECT_FALSE(std::filesystem::exists(notes / "B.NOT"));
}

// A note on another volume than the home trash goes to that volume's trash, with its path
// below the volume's top folder in the record; the home trash is not made.
TEST_F(EraseTest, OnAnotherVolumeIntoThatVolumesTrash) {
    struct Case {
        const char* what;
        bool sharedTrash;   // the administrator made a sticky .Trash
        const char* folder; // the notes' folder below the top folder
        const char* trash;  // the trash used, below the top folder
        const char* path;   // the record's Path
    };
    static const Case kCases[] = {
        {"the user's own is made", false, "notes", ".Trash-$uid", "notes/JAN593.NOT"},
        {"the administrator's", true, "notes", ".Trash/$uid", "notes/JAN593.NOT"},
        {"a note in the top folder", false, "", ".Trash-$uid", "JAN593.NOT"},
        {"a path with a blank", false, "my notes/1993", ".Trash-$uid",
         "my%20notes/1993/JAN593.NOT"},
    };
    const std::string uid = std::to_string(getuid());
    for (const Case& c : kCases) {
        const auto unavailable = OnSecondVolume([&](const std::string& mounted) {
            const std::string top = std::filesystem::canonical(mounted).string();
            if (c.sharedTrash) {
                ASSERT_EQ(mkdir((top + "/.Trash").c_str(), 0700), 0);
                ASSERT_EQ(chmod((top + "/.Trash").c_str(), 01777), 0);
            }
            const std::string folder = *c.folder == 0 ? top : top + "/" + c.folder;
            std::filesystem::create_directories(folder);
            EXPECT_EQ(VolumeTopFolder(folder), top) << c.what;
            WriteBytes(folder + "/JAN593.NOT", "Dentist\r\n");
            DosFiles onVolume(folder);
            const EraseResult erased = EraseFile(onVolume, "JAN593.NOT", EraseMode::Trash);
            ASSERT_EQ(erased.outcome, Erased::Trashed) << c.what << ": " << erased.status.Reason();
            EXPECT_FALSE(std::filesystem::exists(folder + "/JAN593.NOT")) << c.what;
            const std::string trash = top + "/" + WithUid(c.trash, uid);
            EXPECT_EQ(ReadBytes(trash + "/files/JAN593.NOT"), "Dentist\r\n") << c.what;
            const std::string record = ReadBytes(trash + "/info/JAN593.NOT.trashinfo");
            EXPECT_EQ(
                record.rfind("[Trash Info]\nPath=" + std::string(c.path) + "\nDeletionDate=", 0),
                0u)
                << c.what << ": " << record;
            for (const std::string& made : {trash, trash + "/files", trash + "/info"}) {
                EXPECT_EQ(ModeOf(made), 0700) << c.what << ": " << made;
            }
            EXPECT_FALSE(std::filesystem::exists(Trash())) << c.what;
        });
        if (unavailable) {
            GTEST_SKIP() << "no second file system: " << *unavailable;
        }
    }
}

// Where the volume has no trash for the user, the note stays and the reason says why; only
// erase = delete deletes it.
TEST_F(EraseTest, OnAnotherVolumeWithoutATrashTheNoteStays) {
    struct Case {
        const char* what;
        std::function<void(const std::string& top, const std::string& uid)> setUp;
        const char* reason; // after "no trash on TOP: "
    };
    const Case kCases[] = {
        {"a file in the trash's place",
         [](const std::string& top, const std::string& uid) {
             WriteBytes(top + "/.Trash-" + uid, "not a folder");
         },
         ".Trash-$uid is not a folder"},
        {"a link in the trash's place",
         [](const std::string& top, const std::string& uid) {
             std::filesystem::create_directories(top + "/elsewhere");
             ASSERT_EQ(symlink("elsewhere", (top + "/.Trash-" + uid).c_str()), 0);
         },
         ".Trash-$uid is a link"},
    };
    const std::string uid = std::to_string(getuid());
    for (const Case& c : kCases) {
        const auto unavailable = OnSecondVolume([&](const std::string& mounted) {
            const std::string top = std::filesystem::canonical(mounted).string();
            c.setUp(top, uid);
            std::filesystem::create_directories(top + "/notes");
            WriteBytes(top + "/notes/JAN593.NOT", "keep");
            DosFiles onVolume(top + "/notes");
            const EraseResult kept = EraseFile(onVolume, "JAN593.NOT", EraseMode::Trash);
            EXPECT_EQ(kept.outcome, Erased::Failed) << c.what;
            EXPECT_EQ(kept.status.Reason(), "no trash on " + top + ": " + WithUid(c.reason, uid))
                << c.what;
            EXPECT_EQ(onVolume.fileError(), kDosAccessDenied) << c.what;
            EXPECT_EQ(ReadBytes(top + "/notes/JAN593.NOT"), "keep") << c.what;
            EXPECT_FALSE(std::filesystem::exists(top + "/elsewhere/files")) << c.what;
            EXPECT_FALSE(std::filesystem::exists(Trash())) << c.what;
            EXPECT_EQ(EraseFile(onVolume, "JAN593.NOT", EraseMode::Delete).outcome, Erased::Deleted)
                << c.what;
            EXPECT_FALSE(std::filesystem::exists(top + "/notes/JAN593.NOT")) << c.what;
        });
        if (unavailable) {
            GTEST_SKIP() << "no second file system: " << *unavailable;
        }
    }
}

// A trash that cannot take the file keeps it where it is, and says that the trash refused:
// the note itself could have gone.
TEST_F(EraseTest, ATrashThatRefusesKeepsTheFileAndSaysSo) {
    struct Case {
        const char* what;
        const char* blocked; // a file where the data folder or a trash folder should be
    };
    static const Case kCases[] = {
        {"the data folder is a file", "data"},
        {"the trash is a file", "data/Trash"},
        {"its files folder is a file", "data/Trash/files"},
        {"its info folder is a file", "data/Trash/info"},
    };
    for (const Case& c : kCases) {
        const ScratchDirectory folder;
        const std::filesystem::path blocked = folder / c.blocked;
        std::filesystem::create_directories(blocked.parent_path());
        WriteBytes(blocked, "a file where a folder should be");
        EnvironmentGuard blockedData("XDG_DATA_HOME", folder / "data");
        WriteBytes(notes / "D.NOT", "d");
        const EraseResult erased = EraseFile(files, "D.NOT", EraseMode::Trash);
        EXPECT_EQ(erased.outcome, Erased::Failed) << c.what;
        EXPECT_NE(erased.dosError, kDosOk) << c.what;
        EXPECT_EQ(erased.status.Reason(), "the trash refused it: Not a directory") << c.what;
        EXPECT_EQ(ReadBytes(notes / "D.NOT"), "d") << c.what;
    }
}

// A folder that does not let its file go: the trash did not refuse, the folder did.
TEST_F(EraseTest, AFolderThatKeepsItsFilesIsNotTheTrashsRefusal) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may take files from any folder";
    }
    WriteBytes(notes / "F.NOT", "f");
    std::filesystem::permissions(notes.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const EraseResult erased = EraseFile(files, "F.NOT", EraseMode::Trash);
    std::filesystem::permissions(notes.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(erased.outcome, Erased::Failed);
    EXPECT_EQ(erased.status.Reason(), "Permission denied");
    EXPECT_EQ(ReadBytes(notes / "F.NOT"), "f");
    EXPECT_FALSE(std::filesystem::exists(Trash() + "/info/F.NOT.trashinfo"));
}

TEST_F(EraseTest, OnlyTheNamedFile) {
    WriteBytes(notes / "E1.NOT", "1");
    WriteBytes(notes / "E2.NOT", "2");
    for (const char* name : {"E*.NOT", "E?.NOT", "E3.NOT", ""}) {
        const EraseResult erased = EraseFile(files, name, EraseMode::Trash);
        EXPECT_EQ(erased.outcome, Erased::Missing) << name;
        EXPECT_EQ(files.fileError(), kDosFileNotFound) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(notes / "E1.NOT"));
    EXPECT_TRUE(std::filesystem::exists(notes / "E2.NOT"));
}

} // namespace
} // namespace qb
