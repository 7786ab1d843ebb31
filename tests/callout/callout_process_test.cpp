// The callout program run as a process without a display: --desktop enters the notes folder
// (its quillbook.ini is the one read), and names on stderr the dialer's files that
// ~/quillbook-notes holds and the notes folder lacks.
#include "program_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::ScratchDirectory;

using ProcessRun = testing::ProgramRun;

// Runs the callout program in `folder` with `args`, without a display (so it ends at its
// window), with HOME, QUILLBOOK_NOTES, XDG_DATA_HOME and XDG_CONFIG_HOME replaced by `env`.
ProcessRun RunCalloutProgram(const ScratchDirectory& folder, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
    return testing::RunProgram(
        QUILLBOOK_CALLOUT_PROGRAM, folder, args,
        {.env = env, .unset = {"HOME", "QUILLBOOK_NOTES", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}});
}

TEST(CalloutProgram, DesktopWorksInTheNotesFolder) {
    ScratchDirectory folder;
    const std::string notes = folder / "home/notes";
    // A key the settings do not know is reported with its file: which quillbook.ini was read.
    testing::WriteBytes(folder / "quillbook.ini", "current = 1\n");
    const std::vector<std::string> env = {"HOME=" + folder / "home", "QUILLBOOK_NOTES=" + notes};

    ProcessRun run = RunCalloutProgram(folder, {"555"}, env);
    EXPECT_EQ(run.status, 1) << "no display";
    EXPECT_NE(run.err.find("current"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(notes));

    run = RunCalloutProgram(folder, {"--desktop", "555"}, env);
    EXPECT_EQ(run.status, 1) << "no display";
    EXPECT_TRUE(std::filesystem::is_directory(notes)) << "created when missing";
    EXPECT_EQ(run.err.find("current"), std::string::npos) << run.err;

    testing::WriteBytes(notes + "/quillbook.ini", "notes_folder = 1\n");
    run = RunCalloutProgram(folder, {"--desktop"}, env);
    EXPECT_NE(run.err.find("notes_folder"), std::string::npos) << run.err;

    // --desktop is an option only as the first word; later it is part of the number.
    std::filesystem::remove_all(notes);
    run = RunCalloutProgram(folder, {"555", "--desktop"}, env);
    EXPECT_FALSE(std::filesystem::exists(notes));

    // A notes folder that cannot be entered ends the program before anything else.
    testing::WriteBytes(folder / "plain", "a file");
    run = RunCalloutProgram(folder, {"--desktop"},
                            {"HOME=" + folder / "home", "QUILLBOOK_NOTES=" + folder / "plain"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("callout: cannot enter the notes folder " + folder / "plain"),
              std::string::npos)
        << run.err;
}

TEST(CalloutProgram, DesktopNamesTheDialerFilesLeftInTheEarlierFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> earlierFiles, notesFiles, args;
        bool notesIsEarlier;
        std::string warned; // "" for no warning
    };
    const Case kCases[] = {
        {"the modem settings alone",
         {"VMODEM.DAT"},
         {},
         {"--desktop"},
         false,
         " holds VMODEM.DAT, which the notes folder "},
        {"all three",
         {"LASTNUM.DAT", "DMACRO.DAT", "VMODEM.DAT"},
         {},
         {"--desktop"},
         false,
         " holds VMODEM.DAT, DMACRO.DAT, LASTNUM.DAT, which the notes folder "},
        {"only what the notes folder lacks",
         {"VMODEM.DAT", "DMACRO.DAT"},
         {"VMODEM.DAT"},
         {"--desktop"},
         false,
         " holds DMACRO.DAT, which the notes folder "},
        {"the notes folder has them all", {"VMODEM.DAT"}, {"VMODEM.DAT"}, {"--desktop"}, false, ""},
        {"other files are not named", {"NOTES.TXT", "JAN593.NOT"}, {}, {"--desktop"}, false, ""},
        {"without --desktop", {"VMODEM.DAT"}, {}, {"555"}, false, ""},
        {"the notes folder is the earlier one", {"VMODEM.DAT"}, {}, {"--desktop"}, true, ""},
    };
    for (const Case& c : kCases) {
        ScratchDirectory folder;
        const std::string home = folder / "home";
        const std::string earlier = home + "/quillbook-notes";
        const std::string notes = c.notesIsEarlier ? earlier : home + "/.local/share/notes";
        std::filesystem::create_directories(earlier);
        std::filesystem::create_directories(notes);
        for (const std::string& name : c.earlierFiles) {
            testing::WriteBytes(earlier + "/" + name, "1,2400,ATDT,;H1M1,ATH\r\n");
        }
        for (const std::string& name : c.notesFiles) {
            testing::WriteBytes(notes + "/" + name, "1,2400,ATDT,;H1M1,ATH\r\n");
        }
        const ProcessRun run =
            RunCalloutProgram(folder, c.args, {"HOME=" + home, "QUILLBOOK_NOTES=" + notes});
        EXPECT_EQ(run.status, 1) << c.what << ": no display";
        if (c.warned.empty()) {
            EXPECT_EQ(run.err.find("quillbook-notes"), std::string::npos) << c.what << run.err;
        } else {
            EXPECT_NE(run.err.find("callout: " + earlier + c.warned + notes + " does not"),
                      std::string::npos)
                << c.what << ": " << run.err;
        }
    }
}

} // namespace
} // namespace qb
