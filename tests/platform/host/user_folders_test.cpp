// The notes folder of the desktop session: found from QUILLBOOK_NOTES, XDG_DATA_HOME or HOME,
// and entered, created first with the folders above it when it is missing, or only when it
// exists; a folder's one resolved path.
#include "host/user_folders.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace qb {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;

TEST(UserFolders, TheNotesFolderFromTheEnvironment) {
    struct Case {
        const char* what;
        std::optional<std::string> notes, dataHome, home;
        std::optional<std::string> expected;
    };
    const Case kCases[] = {
        {"QUILLBOOK_NOTES first", "/n", "/d", "/h", "/n"},
        {"a relative QUILLBOOK_NOTES is taken as it is", "notes", "/d", "/h", "notes"},
        {"an empty QUILLBOOK_NOTES counts as unset", "", "/d", "/h", "/d/quillbook/notes"},
        {"XDG_DATA_HOME", std::nullopt, "/d", "/h", "/d/quillbook/notes"},
        {"a relative XDG_DATA_HOME is ignored", std::nullopt, "d", "/h",
         "/h/.local/share/quillbook/notes"},
        {"an empty XDG_DATA_HOME is ignored", std::nullopt, "", "/h",
         "/h/.local/share/quillbook/notes"},
        {"HOME alone", std::nullopt, std::nullopt, "/home/ann",
         "/home/ann/.local/share/quillbook/notes"},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"an empty HOME", std::nullopt, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : kCases) {
        EnvironmentGuard notes("QUILLBOOK_NOTES", c.notes);
        EnvironmentGuard data("XDG_DATA_HOME", c.dataHome);
        EnvironmentGuard home("HOME", c.home);
        EXPECT_EQ(NotesFolder(), c.expected) << c.what;
    }
}

TEST(UserFolders, EnteringCreatesWhatIsMissing) {
    testing::ScratchDirectory scratch;
    const fs::path saved = fs::current_path();
    struct Case {
        const char* what;
        std::string folder;
        bool entered;
    };
    fs::create_directories(scratch / "there");
    testing::WriteBytes(scratch / "file", "a file, not a folder");
    const Case kCases[] = {
        {"an existing folder", scratch / "there", true},
        {"a missing folder", scratch / "new", true},
        {"missing folders above it", scratch / "a/b/c/notes", true},
        {"a trailing slash", scratch / "d/e/", true},
        {"a file in the way", scratch / "file", false},
        {"below a file", scratch / "file/notes", false},
        {"nothing", "", false},
    };
    for (const Case& c : kCases) {
        const HostStatus status = EnterFolder(c.folder);
        EXPECT_EQ(status.ok(), c.entered) << c.what << ": " << status.Reason();
        if (c.entered) {
            EXPECT_TRUE(fs::equivalent(fs::current_path(), c.folder)) << c.what;
        } else {
            EXPECT_TRUE(fs::equivalent(fs::current_path(), saved)) << c.what;
        }
        fs::current_path(saved);
    }
    struct stat made {};
    ASSERT_EQ(stat((scratch / "a/b").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0077, 0u) << "new folders are the user's own";
}

// Entering a folder only when it exists: nothing is made, and a missing folder says ENOENT.
TEST(UserFolders, EnteringAnExistingFolderMakesNothing) {
    const testing::ScratchDirectory scratch;
    const fs::path saved = fs::current_path();
    fs::create_directories(scratch / "there");
    testing::WriteBytes(scratch / "file", "a file, not a folder");
    struct Case {
        const char* what;
        std::string folder;
        int error;
    };
    const Case kCases[] = {
        {"an existing folder", scratch / "there", 0},
        {"a missing folder", scratch / "new", ENOENT},
        {"missing folders above it", scratch / "a/b/notes", ENOENT},
        {"below a file", scratch / "file/notes", ENOTDIR},
        {"nothing", "", ENOENT},
    };
    for (const Case& c : kCases) {
        const HostStatus status = EnterExistingFolder(c.folder);
        EXPECT_EQ(status.error, c.error) << c.what << ": " << status.Reason();
        EXPECT_TRUE(fs::equivalent(fs::current_path(), c.error == 0 ? c.folder : saved.string()))
            << c.what;
        fs::current_path(saved);
    }
    EXPECT_EQ(scratch.Listing(), "file there");
}

TEST(UserFolders, AFolderHasOneResolvedPath) {
    testing::ScratchDirectory scratch;
    fs::create_directories(scratch / "notes/old");
    fs::create_directory_symlink(scratch / "notes", scratch / "link");
    const std::string notes = fs::canonical(scratch / "notes").string();
    struct Case {
        const char* what;
        std::string folder;
        std::optional<std::string> expected;
    };
    const Case kCases[] = {
        {"the folder itself", scratch / "notes", notes},
        {"through a link", scratch / "link", notes},
        {"with a trailing slash", scratch / "link/", notes},
        {"with . and ..", scratch / "notes/./old/..", notes},
        {"a missing folder", scratch / "gone", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ResolvedFolder(c.folder), c.expected) << c.what;
    }
}

} // namespace
} // namespace qb
