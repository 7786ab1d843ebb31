// Tests of where the suite's data folder is found: beside a program in a build tree, beside an
// installed program's bin folder or the suite's helper folder, and for this very test
// program; and where the suite's other programs are found.
#include "host/data_folder.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, FollowsTheProgramsPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;    // made below the scratch directory first
        std::vector<std::string> files = {}; // plain files made there too
        std::string executable;              // below the scratch directory
        std::string expected;                // below the scratch directory
    };
    const std::vector<Case> cases = {
        {.name = "a program of the build tree",
         .folders = {"build/data", "build/datebook"},
         .executable = "build/datebook/datebook",
         .expected = "build/data"},
        {.name = "the build tree's test program",
         .folders = {"build/data", "build/tests"},
         .executable = "build/tests/unit_tests",
         .expected = "build/data"},
        {.name = "an installed program",
         .folders = {"usr/bin", "usr/share/quillbook"},
         .executable = "usr/bin/datebook",
         .expected = "usr/share/quillbook"},
        {.name = "an installed program whose data folder is missing",
         .folders = {"opt/qb/bin"},
         .executable = "opt/qb/bin/datebook",
         .expected = "opt/qb/share/quillbook"},
        {.name = "an installed helper program",
         .folders = {"usr/bin", "usr/libexec/quillbook", "usr/share/quillbook"},
         .executable = "usr/libexec/quillbook/datebook-window",
         .expected = "usr/share/quillbook"},
        {.name = "a helper program whose data folder is missing",
         .folders = {"opt/qb/libexec/quillbook"},
         .executable = "opt/qb/libexec/quillbook/datebook-window",
         .expected = "opt/qb/libexec/share/quillbook"},
        {.name = "a file named data, not a folder, beside the program's folder",
         .folders = {"usr/local/bin"},
         .files = {"usr/local/data"},
         .executable = "usr/local/bin/datebook",
         .expected = "usr/local/share/quillbook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchDirectory scratch;
        const fs::path root = scratch.path();
        for (const std::string& folder : c.folders)
            fs::create_directories(root / folder);
        for (const std::string& file : c.files)
            testing::WriteBytes((root / file).string(), "not a folder");
        EXPECT_EQ(DataFolderFor(root / c.executable), (root / c.expected).string());
    }
}

TEST(DataFolder, TheSuitesOtherPrograms) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // made below the scratch directory first
        std::string executable;
        std::string wanted = "datebook-window";
        std::string expected;
    };
    const std::vector<Case> cases = {
        {.name = "beside the program in a build tree",
         .files = {"build/datebook/datebook", "build/datebook/datebook-window"},
         .executable = "build/datebook/datebook",
         .expected = "build/datebook/datebook-window"},
        {.name = "installed: in the suite's helper folder",
         .files = {"usr/bin/datebook", "usr/libexec/quillbook/datebook-window"},
         .executable = "usr/bin/datebook",
         .expected = "usr/libexec/quillbook/datebook-window"},
        {.name = "missing everywhere: where it would be installed",
         .files = {"opt/bin/datebook"},
         .executable = "opt/bin/datebook",
         .expected = "opt/libexec/quillbook/datebook-window"},
        {.name = "a folder of that name beside it is not the program",
         .files = {"usr/bin/datebook", "usr/bin/datebook-window/x"},
         .executable = "usr/bin/datebook",
         .expected = "usr/libexec/quillbook/datebook-window"},
        {.name = "another program's folder of the build tree",
         .files = {"build/datebook/datebook-window", "build/callout/callout"},
         .executable = "build/datebook/datebook-window",
         .wanted = "callout",
         .expected = "build/callout/callout"},
        {.name = "installed: a helper program finds one in bin",
         .files = {"usr/libexec/quillbook/datebook-window", "usr/bin/callout"},
         .executable = "usr/libexec/quillbook/datebook-window",
         .wanted = "callout",
         .expected = "usr/bin/callout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchDirectory scratch;
        const fs::path root = scratch.path();
        for (const std::string& file : c.files) {
            fs::create_directories((root / file).parent_path());
            testing::WriteBytes((root / file).string(), "");
        }
        EXPECT_EQ(SuiteProgramFor(root / c.executable, c.wanted), (root / c.expected).string());
    }
}

TEST(DataFolder, NoProgramPathGivesNoFolder) {
    EXPECT_EQ(DataFolderFor(fs::path()), "");
}

TEST(DataFolder, ThisProgramUsesTheBuildTreesFonts) {
    const fs::path exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.filename(), "unit_tests");
    EXPECT_EQ(fs::weakly_canonical(DataFolderFor(exe)),
              fs::weakly_canonical(QUILLBOOK_TEST_DATA_DIR));
}

} // namespace
} // namespace qb
