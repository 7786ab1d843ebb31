// The datebook program run as a process for its printing commands: what each writes on
// stdout and stderr and its exit status, --desktop's notes folder, and that none of them needs
// a display. Today's note names are made here with strftime, apart from the program's own
// naming.
#include "datebook_fixture.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::ScratchDirectory;

using ProcessRun = testing::ProgramRun;

using testing::ProgramSetup;

// Runs the datebook program in `folder` (see RunProgram), with `env` ("NAME=value") added.
ProcessRun RunDatebookProgram(const ScratchDirectory& folder, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {}, ProgramSetup setup = {}) {
    setup.env.insert(setup.env.end(), env.begin(), env.end());
    return testing::RunProgram(QUILLBOOK_DATEBOOK_PROGRAM, folder, args, setup);
}

TEST(DatebookProgram, PrintingCommands) {
    // Near midnight "today" could change between making the names and running the program.
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    if (local.tm_hour == 23 && local.tm_min >= 58) {
        GTEST_SKIP() << "too close to midnight";
    }
    const std::string today = testing::HostDayNoteName("%b%-d%y", 0);
    ScratchDirectory folder;
    folder.Write(today, "Dentist at 10\r\n");
    folder.Write(testing::HostDayNoteName("MMM%-dYY", 1), "Pay the rent\r\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string outHas; // part of stdout ("" for an empty stdout)
        std::string errHas; // part of stderr ("" for an empty stderr)
    };
    const std::vector<Case> kCases = {
        {"--help", {"--help"}, 0, "Usage: datebook [--desktop] [--] [NOTE]", ""},
        {"--version",
         {"--version"},
         0,
         std::string("datebook (quillbook) ") + QUILLBOOK_VERSION,
         ""},
        {"today's agenda", {"--agenda"}, 0, "daily    Dentist at 10\n", ""},
        {"two days", {"--agenda", "2"}, 0, "monthly  Pay the rent\n", ""},
        {"a search that finds", {"--search", "RENT"}, 0, "    1  Pay the rent\n", ""},
        {"a search that does not", {"--search", "nowhere"}, 1, "", ""},
        {"the calendar", {"--ics"}, 0, "BEGIN:VCALENDAR\r\n", ""},
        {"a bad number of days",
         {"--agenda", "0"},
         2,
         "",
         "datebook: --agenda 0: DAYS must be a number from 1 to 9999\n"},
        {"days that are no number",
         {"--agenda", "abc"},
         2,
         "",
         "datebook: --agenda abc: DAYS must be a number from 1 to 9999\n"},
        {"days below one",
         {"--agenda", "-1"},
         2,
         "",
         "datebook: --agenda -1: DAYS must be a number from 1 to 9999\n"},
        {"two reports", {"--ics", "--agenda"}, 2, "", "Try 'datebook --help'."},
        {"a note's name after a report",
         {"--search", "x", "NOTE.TXT"},
         2,
         "",
         "unexpected NOTE.TXT"},
    };
    for (const Case& c : kCases) {
        const ProcessRun run = RunDatebookProgram(folder, c.args);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        if (c.outHas.empty()) {
            EXPECT_EQ(run.out, "") << c.what;
        } else {
            EXPECT_NE(run.out.find(c.outHas), std::string::npos) << c.what << ":\n" << run.out;
        }
        if (c.errHas.empty()) {
            EXPECT_EQ(run.err, "") << c.what;
        } else {
            EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.what << ":\n" << run.err;
        }
    }
    // Only the two notes are there: nothing was written.
    EXPECT_EQ(folder.Listing(), std::min(today, testing::HostDayNoteName("MMM%-dYY", 1)) + " " +
                                    std::max(today, testing::HostDayNoteName("MMM%-dYY", 1)));
}

// The options as people expect them of a command: short forms, values after "=", the agenda
// of any date, rows for scripts, mistakes refused with status 2 before any window, and never a
// note opened or made.
TEST(DatebookProgram, OptionsAsPeopleExpectThem) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", "Dentist at 10\r\nC:\\FORMS\r\n");
    folder.Write("MMM6YY.NOT", "Pay the rent\r\n");
    const std::string unknown = " use -- NAME to open a note named so\nTry 'datebook --help'.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // all of stdout, or its start for the usage and the version
        std::string err; // all of stderr
    };
    const std::vector<Case> kCases = {
        {{"-h"}, 0, "Usage: datebook [--desktop] [--] [NOTE]\n", ""},
        {{"-V"}, 0, std::string("datebook (quillbook) ") + QUILLBOOK_VERSION + "\n", ""},
        {{"--agenda=2", "--from", "1993-01-05"},
         0,
         "Tue 1993-01-05  daily    Dentist at 10\n"
         "                         C:\\FORMS\n"
         "Wed 1993-01-06  monthly  Pay the rent\n",
         ""},
        {{"--agenda", "2", "--from=1993-01-05", "--format=tsv"},
         0,
         "1993-01-05\tdaily\tJAN593.NOT\t1\tDentist at 10\n"
         "1993-01-05\tdaily\tJAN593.NOT\t2\tC:\\\\FORMS\n"
         "1993-01-06\tmonthly\tMMM6YY.NOT\t1\tPay the rent\n",
         ""},
        {{"--search", "RENT", "--format", "tsv"},
         0,
         "XXXX-XX-06\tmonthly\tMMM6YY.NOT\t1\tPay the rent\n",
         ""},
        // An empty agenda is status 1, as grep's nothing found, in either format.
        {{"--agenda", "3", "--from", "1993-02-01"}, 1, "", ""},
        {{"--agenda", "--from", "1993-02-01", "--format", "tsv"}, 1, "", ""},
        {{"--bogus"}, 2, "", "datebook: unknown option --bogus;" + unknown},
        {{"-x"}, 2, "", "datebook: unknown option -x;" + unknown},
        {{"--desktop", "--agendas", "JAN593.NOT"},
         2,
         "",
         "datebook: unknown option --agendas;" + unknown},
        {{"--agenda", "--from", "1993-02-30"},
         2,
         "",
         "datebook: --from 1993-02-30: February 1993 has no day 30\nTry 'datebook --help'.\n"},
        {{"--agenda", "--format=csv"},
         2,
         "",
         "datebook: --format takes text or tsv, not csv\nTry 'datebook --help'.\n"},
        {{"--agenda=abc"},
         2,
         "",
         "datebook: --agenda=abc: DAYS must be a number from 1 to 9999\n"
         "Try 'datebook --help'.\n"},
    };
    for (const Case& c : kCases) {
        const ProcessRun run = RunDatebookProgram(folder, c.args, {"SDL_VIDEODRIVER=none"});
        std::string words;
        for (const std::string& word : c.args) {
            words += " " + word;
        }
        SCOPED_TRACE("datebook" + words);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.args.front() == "-h") {
            EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(folder.Listing(), "JAN593.NOT MMM6YY.NOT") << "no note was made";
}

// Output that cannot be written is an error: the usage, the version and every report.
TEST(DatebookProgram, OutputThatCannotBeWrittenIsAnError) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", "Dentist at 10\r\n");
    const std::vector<std::vector<std::string>> kCases = {
        {"--help"},
        {"-h"},
        {"--version"},
        {"--agenda", "--from", "1993-01-05"},
        {"--search", "dentist", "--format=tsv"},
        {"--ics"},
    };
    for (const std::vector<std::string>& args : kCases) {
        const ProcessRun run = RunDatebookProgram(folder, args, {}, {.stdoutPath = "/dev/full"});
        EXPECT_EQ(run.status, 2) << args.front();
        EXPECT_EQ(run.err, "datebook: cannot write the output\n") << args.front();
    }
}

// Every event has a summary, and the notes of two folders have UIDs of their own, so that one
// calendar takes both.
TEST(DatebookProgram, IcsEventsOfTwoFolders) {
    ScratchDirectory home;
    ScratchDirectory work;
    home.Write("JAN593.NOT", "");
    home.Write("MMM5YY.NOT", "\r\n  rent\r\n");
    work.Write("JAN593.NOT", "Dentist\r\n");
    work.Write("MMM5YY.NOT", "rent\r\n");
    // The UID and SUMMARY lines of each event, in order.
    const auto linesOf = [](const std::string& calendar, const std::string& property) {
        std::vector<std::string> lines;
        for (size_t at = calendar.find("\r\n" + property + ":"); at != std::string::npos;
             at = calendar.find("\r\n" + property + ":", at + 2)) {
            lines.push_back(calendar.substr(at + 2, calendar.find("\r\n", at + 2) - at - 2));
        }
        return lines;
    };
    const ProcessRun homeRun = RunDatebookProgram(home, {"--ics"});
    const ProcessRun workRun = RunDatebookProgram(work, {"--ics"});
    ASSERT_EQ(homeRun.status, 0) << homeRun.err;
    ASSERT_EQ(workRun.status, 0) << workRun.err;
    EXPECT_EQ(linesOf(homeRun.out, "SUMMARY"),
              (std::vector<std::string>{"SUMMARY:Note JAN 5\\, 93", "SUMMARY:rent"}));
    const std::vector<std::string> homeUids = linesOf(homeRun.out, "UID");
    const std::vector<std::string> workUids = linesOf(workRun.out, "UID");
    ASSERT_EQ(homeUids.size(), 2u);
    ASSERT_EQ(workUids.size(), 2u);
    for (const std::string& uid : homeUids) {
        EXPECT_EQ(std::count(workUids.begin(), workUids.end(), uid), 0) << uid;
    }
    EXPECT_NE(homeUids[0], homeUids[1]);
    EXPECT_EQ(linesOf(RunDatebookProgram(home, {"--ics"}).out, "UID"), homeUids)
        << "exported again, the same";
}

TEST(DatebookProgram, DesktopWorksInTheNotesFolder) {
    ScratchDirectory folder;
    folder.Write("JAN593.NOT", "in the current directory\r\n");
    folder.Write("blocker", "a file");
    const std::string notes = folder / "data/quillbook/notes";

    // Without --desktop: the current directory.
    EXPECT_EQ(RunDatebookProgram(folder, {"--search", "current"}).status, 0);
    // With it: the notes folder, of XDG_DATA_HOME or QUILLBOOK_NOTES. The printing commands
    // only read: a missing folder holds no notes and is not made.
    struct Missing {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Missing kMissing[] = {
        {{"--desktop", "--search", "current"}, 1, ""},
        {{"--desktop", "--agenda", "7"}, 1, ""},
        {{"--desktop", "--ics"}, 0, "BEGIN:VCALENDAR\r\n"},
    };
    for (const Missing& c : kMissing) {
        const ProcessRun run =
            RunDatebookProgram(folder, c.args, {"XDG_DATA_HOME=" + folder / "data"});
        EXPECT_EQ(run.status, c.status) << c.args.back() << "\n" << run.err;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.args.back();
        EXPECT_EQ(run.err, "") << c.args.back();
        EXPECT_FALSE(std::filesystem::exists(folder / "data")) << c.args.back();
    }
    std::filesystem::create_directories(notes);
    { std::ofstream(notes + "/JAN593.NOT") << "in the notes folder\r\n"; }
    ProcessRun run = RunDatebookProgram(folder, {"--desktop", "--search", "notes folder"},
                                        {"XDG_DATA_HOME=" + folder / "data"});
    EXPECT_EQ(run.status, 0) << run.err;
    // QUILLBOOK_NOTES comes first; an option may follow the search text.
    run = RunDatebookProgram(folder, {"--search", "notes folder", "--desktop"},
                             {"QUILLBOOK_NOTES=" + notes, "XDG_DATA_HOME=/nonexistent"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A folder that cannot be made.
    run = RunDatebookProgram(folder, {"--desktop", "--agenda"},
                             {"QUILLBOOK_NOTES=" + folder / "blocker/notes"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("datebook: cannot enter the notes folder"), std::string::npos)
        << run.err;
}

// Output that cannot be written. A reader that has gone (`datebook --agenda 7 | head -1`, once
// head has its line) wants no more: the command ends quietly with the status it would have
// had. A stderr that has gone loses the words but not the status. Output past the file-size
// limit is an error, as a full disk is.
TEST(DatebookProgram, OutputThatCannotBeWritten) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    if (local.tm_hour == 23 && local.tm_min >= 58) {
        GTEST_SKIP() << "too close to midnight";
    }
    ScratchDirectory folder;
    folder.Write(testing::HostDayNoteName("%b%-d%y", 0), "Dentist at 10\r\n");
    folder.Write(testing::HostDayNoteName("MMM%-dYY", 1), "Pay the rent\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        ProgramSetup setup;
        int status;
        std::string err;
    };
    const Case kCases[] = {
        {"an agenda into a pipe that has gone", {"--agenda", "7"}, {.stdoutGone = true}, 0, ""},
        {"a search that finds", {"--search", "rent"}, {.stdoutGone = true}, 0, ""},
        {"a search that does not", {"--search", "nowhere"}, {.stdoutGone = true}, 1, ""},
        {"the calendar", {"--ics"}, {.stdoutGone = true}, 0, ""},
        {"the usage", {"--help"}, {.stdoutGone = true}, 0, ""},
        {"an error with stderr gone", {"--agenda", "abc"}, {.stderrGone = true}, 2, ""},
        {"both gone", {"--agenda", "2"}, {.stdoutGone = true, .stderrGone = true}, 0, ""},
        {"the calendar past the size limit",
         {"--ics"},
         {.fileSizeLimit = 64},
         2,
         "datebook: cannot write the output\n"},
    };
    for (const Case& c : kCases) {
        const ProcessRun run = RunDatebookProgram(folder, c.args, {}, c.setup);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
}

// Everything but the printing options goes to the window program, which says when it finds
// no display: so `datebook -- --help` and `datebook -` reach it as notes' names.
TEST(DatebookProgram, NotesNamesGoToTheWindowProgram) {
    ScratchDirectory folder;
    const std::vector<std::string> noDisplay = {"SDL_VIDEODRIVER=none"};
    struct Case {
        std::vector<std::string> args;
    };
    const Case kCases[] = {
        {{"NOTE.TXT"}}, {{"--", "--help"}}, {{"-"}}, {{"--desktop", "NOTE.TXT"}}, {{}},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> env = noDisplay;
        env.push_back("QUILLBOOK_NOTES=" + folder / "desktop notes");
        const ProcessRun run = RunDatebookProgram(folder, c.args, env);
        std::string words;
        for (const std::string& word : c.args) {
            words += " " + word;
        }
        EXPECT_EQ(run.status, 1) << "datebook" << words << "\n" << run.err;
        EXPECT_NE(run.err.find("datebook: Cannot open the display"), std::string::npos)
            << "datebook" << words << ":\n"
            << run.err;
        EXPECT_EQ(run.out, "") << "datebook" << words;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "desktop notes"))
        << "--desktop entered the notes folder before the window program started";
}

// A note's name that fits several files only without regard to case is refused before the
// window program needs a display, naming the files; the exact spelling of one of them goes on
// to the window.
TEST(DatebookProgram, ANameThatFitsSeveralFilesIsRefused) {
    ScratchDirectory folder;
    folder.Write("ToDo.txt", "mixed\r\n");
    folder.Write("todo.txt", "lower\r\n");
    std::filesystem::create_directories(folder / "Notes");
    std::filesystem::create_directories(folder / "notes");
    folder.Write("Notes/a.not", "upper\r\n");
    folder.Write("notes/A.NOT", "lower\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // all of it when refused, else a part of it
    };
    const Case kCases[] = {
        {{"TODO.TXT"},
         2,
         "datebook: cannot edit TODO.TXT: it could be ToDo.txt or todo.txt; give its name "
         "exactly as it is written\n"},
        {{"--", "todo.TXT"},
         2,
         "datebook: cannot edit todo.TXT: it could be ToDo.txt or todo.txt; give its name "
         "exactly as it is written\n"},
        {{"NOTES/a.NOT"},
         2,
         "datebook: cannot edit NOTES/a.NOT: it could be Notes/a.not or notes/A.NOT; give its "
         "name exactly as it is written\n"},
        {{"todo.txt"}, 1, "datebook: Cannot open the display"},
        {{"notes/A.NOT"}, 1, "datebook: Cannot open the display"},
    };
    for (const Case& c : kCases) {
        const ProcessRun run = RunDatebookProgram(folder, c.args, {"SDL_VIDEODRIVER=none"});
        SCOPED_TRACE("datebook " + c.args.back());
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 2) {
            EXPECT_EQ(run.err, c.err);
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folder.Listing(), "Notes ToDo.txt notes todo.txt");
    EXPECT_EQ(folder.Read("ToDo.txt"), "mixed\r\n");
    EXPECT_EQ(folder.Read("Notes/a.not"), "upper\r\n");
}

} // namespace
} // namespace qb
