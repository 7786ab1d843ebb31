// Tests of how CALLOUT reads its arguments: its options and the unknown ones it refuses, also
// as a process (exit status, output that cannot be written); its command tail and
// command-line text: the "--" that protects a number starting with "-", arguments joined with
// blanks, the leading blanks dropped and letters upper-cased.
#include "callout_program.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

std::string Joined(const std::vector<std::string>& args) {
    std::string shown;
    for (const std::string& a : args) {
        shown += "[" + a + "]";
    }
    return shown;
}

TEST(CalloutCommandLine, OptionsOnlyAsTheFirstWord) {
    struct Case {
        std::vector<std::string> args;
        CalloutAction action;
        const char* error = "";
    };
    const Case kCases[] = {
        {{}, CalloutAction::Dial},
        {{"555-0134"}, CalloutAction::Dial},
        {{"?"}, CalloutAction::Dial},
        {{"-"}, CalloutAction::Dial},
        {{"--"}, CalloutAction::Dial},
        {{"--", "-5"}, CalloutAction::Dial},
        {{"--", "--help"}, CalloutAction::Dial},
        {{"555", "--help"}, CalloutAction::Dial},
        {{"555", "-x"}, CalloutAction::Dial},
        {{"-h"}, CalloutAction::Help},
        {{"--help"}, CalloutAction::Help},
        {{"--help", "555"}, CalloutAction::Help},
        {{"-V"}, CalloutAction::Version},
        {{"--version"}, CalloutAction::Version},
        {{"--bogus"},
         CalloutAction::Error,
         "unknown option --bogus; use -- NUMBER to dial a number written so"},
        {{"-x", "555"},
         CalloutAction::Error,
         "unknown option -x; use -- NUMBER to dial a number written so"},
        {{"-5"},
         CalloutAction::Error,
         "unknown option -5; use -- NUMBER to dial a number written so"},
        {{"--HELP"},
         CalloutAction::Error,
         "unknown option --HELP; use -- NUMBER to dial a number written so"},
        {{"--help=1"},
         CalloutAction::Error,
         "unknown option --help=1; use -- NUMBER to dial a number written so"},
    };
    for (const Case& c : kCases) {
        const CalloutOptions options = ParseCalloutOptions(c.args);
        EXPECT_EQ(static_cast<int>(options.action), static_cast<int>(c.action)) << Joined(c.args);
        EXPECT_EQ(options.error, c.error) << Joined(c.args);
    }
}

TEST(CalloutCommandLine, WhatTheOptionsPrint) {
    struct Case {
        CalloutAction action;
        const char* outStarts;
        const char* err;
        int status;
    };
    const Case kCases[] = {
        {CalloutAction::Help, "Usage: callout [--desktop] [NUMBER | ?]\n", "", 0},
        {CalloutAction::Version, "callout (quillbook) " QUILLBOOK_VERSION "\n", "", 0},
        {CalloutAction::Error, "", "callout: wrong\nTry 'callout --help'.\n", 2},
    };
    for (const Case& c : kCases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCalloutCommand({.action = c.action, .error = "wrong"}, out, err), c.status);
        EXPECT_TRUE(out.str().starts_with(c.outStarts)) << out.str();
        EXPECT_EQ(err.str(), c.err);
        // An output that takes nothing: the usage and the version are lost, an error.
        std::ostream lost(nullptr);
        err.str("");
        EXPECT_EQ(RunCalloutCommand({.action = c.action, .error = "wrong"}, lost, err), 2);
        if (c.action != CalloutAction::Error) {
            EXPECT_EQ(err.str(), "callout: cannot write the output\n");
        }
    }
    std::ostringstream usage;
    std::ostringstream err;
    RunCalloutCommand({.action = CalloutAction::Help, .error = ""}, usage, err);
    for (const char* word : {"-h | --help", "-V | --version", "callout [--desktop] -- NUMBER",
                             "--desktop  work in the notes folder", "callout(1)"}) {
        EXPECT_NE(usage.str().find(word), std::string::npos) << word;
    }
}

// The program itself: the options print and end, before any window; an unknown option is
// refused with status 2; a number after -- goes on to the dialer, which needs a display.
TEST(CalloutCommandLine, TheProgramsOptions) {
    testing::ScratchDirectory folder;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* outStarts;
        const char* err; // all of stderr, or its start when the dialer ran
        const char* stdoutPath = "";
    };
    const Case kCases[] = {
        {{"-h"}, 0, "Usage: callout [--desktop] [NUMBER | ?]\n", ""},
        {{"--help"}, 0, "Usage: callout [--desktop] [NUMBER | ?]\n", ""},
        {{"-V"}, 0, "callout (quillbook) " QUILLBOOK_VERSION "\n", ""},
        {{"--bogus"},
         2,
         "",
         "callout: unknown option --bogus; use -- NUMBER to dial a number written so\n"
         "Try 'callout --help'.\n"},
        {{"-x", "555"},
         2,
         "",
         "callout: unknown option -x; use -- NUMBER to dial a number written so\n"
         "Try 'callout --help'.\n"},
        {{"--help"}, 2, "", "callout: cannot write the output\n", "/dev/full"},
        {{"--version"}, 2, "", "callout: cannot write the output\n", "/dev/full"},
        {{"--", "-5"}, 1, "", "callout: Cannot open the display"},
    };
    for (const Case& c : kCases) {
        const testing::ProgramRun run =
            testing::RunProgram(QUILLBOOK_CALLOUT_PROGRAM, folder, c.args,
                                {.env = {"SDL_VIDEODRIVER=none"}, .stdoutPath = c.stdoutPath});
        SCOPED_TRACE("callout " + Joined(c.args));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.outStarts)) << run.out;
        if (c.status == 1) {
            EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        } else {
            EXPECT_EQ(run.err, c.err);
        }
    }
    EXPECT_EQ(folder.Listing(), "") << "no option wrote a file";
}

TEST(CalloutCommandLine, ArgumentsToTailToText) {
    struct Case {
        std::vector<std::string> args;
        std::string tail;
        std::string text;
    };
    const Case kCases[] = {
        {{}, "", ""},
        {{"--"}, "", ""},
        {{"?"}, " ?", "?"},
        {{"--", "?"}, " ?", "?"},
        {{"555-0134"}, " 555-0134", "555-0134"},
        {{"--", "-5"}, " -5", "-5"},
        {{"--", "123; rm -rf ~"}, " 123; rm -rf ~", "123; RM -RF ~"},
        {{"--", "[a]1", "  x "}, " [a]1   x ", "[A]1   X "},
        {{"1", "--"}, " 1 --", "1 --"},
        {{"--", "--"}, " --", "--"},
        {{"   "}, "    ", ""},
        {{"--", "  \xE9t\xE9"}, "   \xE9t\xE9", "\xE9T\xE9"},
    };
    for (const Case& c : kCases) {
        const std::string tail = CalloutCommandTail(c.args);
        EXPECT_EQ(tail, c.tail) << Joined(c.args);
        EXPECT_EQ(CalloutCommandLine(tail), c.text) << Joined(c.args);
    }
}

} // namespace
} // namespace qb
