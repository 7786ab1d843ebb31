// The programs' one entry: every way a run ends, its exit status and its one line, the host
// put back before that line is written, and writes that the host would answer with a signal
// failing instead.
#include "program_entry.h"

#include "dos/dos_files.h"
#include "host/host_restore.h"
#include "host/program_end.h"
#include "printer/printer_port.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

TEST(ProgramEntry, EveryWayARunEndsHasItsStatusAndWords) {
    struct Case {
        const char* what;
        int (*run)();
        int status;
        const char* message;
    };
    static const Case kCases[] = {
        {.what = "a return", .run = [] { return 3; }, .status = 3, .message = ""},
        {.what = "ProgramExit",
         .run = []() -> int { throw ProgramExit{2}; },
         .status = 2,
         .message = ""},
        {.what = "FatalError",
         .run = []() -> int { throw FatalError("Cannot open FONT1.FNT: font file not found"); },
         .status = 1,
         .message = "datebook: Cannot open FONT1.FNT: font file not found\n"},
        {.what = "another std::exception",
         .run = []() -> int { throw std::runtime_error("stoi"); },
         .status = 1,
         .message = "datebook: stoi\n"},
        {.what = "std::bad_alloc",
         .run = []() -> int { throw std::bad_alloc(); },
         .status = 1,
         .message = "datebook: There is not enough memory to go on\n"},
        {.what = "a throw of no exception class",
         .run = []() -> int { throw 42; },
         .status = 1,
         .message = "datebook: ended by an unexpected error\n"},
    };
    for (const Case& c : kCases) {
        std::ostringstream messages;
        EXPECT_EQ(RunProgramEntry("datebook", c.run, messages), c.status) << c.what;
        EXPECT_EQ(messages.str(), c.message) << c.what;
    }
}

// The owners the run unwinds through put the host back on the way; a restorer whose owner
// outlives the run (none of the programs has one, but the rule holds all the same) runs
// before the words too.
TEST(ProgramEntry, TheHostIsPutBackBeforeTheWords) {
    std::ostringstream said;
    const int outer = HostRestore::Add([&] { said << "outer "; });
    const int status = RunProgramEntry(
        "callout",
        [&]() -> int {
            RestoreGuard inner([&] { said << "inner "; });
            throw std::runtime_error("the line failed");
        },
        said);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.str(), "inner outer callout: the line failed\n");
    HostRestore::RunAndRemove(outer); // gone already: runs nothing
    EXPECT_EQ(said.str(), "inner outer callout: the line failed\n");
}

// A write into a pipe whose reader has gone, and one past the host's file-size limit, fail as
// writes: the program goes on and ends with its own status. Each run is a process of its own,
// started as from a shell, with both signals at their default.
TEST(ProgramEntry, WritesTheHostWouldAnswerWithASignalFailInstead) {
    const ScratchDirectory dir;
    const std::string fifo = dir / "printer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir / "big";
    struct Case {
        const char* what;
        std::function<int()> run; // the status it returns, when the write failed as it should
        int status;
    };
    const Case kCases[] = {
        {.what = "a message on a stderr whose reader has quit",
         .run =
             [] {
                 int fds[2];
                 if (pipe(fds) != 0) {
                     return 1;
                 }
                 close(fds[0]);
                 dup2(fds[1], STDERR_FILENO);
                 std::cerr << "datebook: cannot save NOTE.TXT: the file is read-only" << std::endl;
                 return std::cerr ? 1 : 3;
             },
         .status = 3},
        {.what = "a device printer that is a pipe whose reader has left",
         .run =
             [&fifo] {
                 DosFiles files;
                 PrinterPort port("device:" + fifo, files);
                 const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                 const bool first = port.PrintLine("first");
                 close(reader);
                 // Not ready, as a printer that went away.
                 return first && !port.PrintLine("second") ? 4 : 1;
             },
         .status = 4},
        {.what = "a file written past the size limit",
         .run =
             [&big] {
                 const rlimit small{16, RLIM_INFINITY};
                 setrlimit(RLIMIT_FSIZE, &small);
                 const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                 const std::string bytes(32, 'x');
                 const ssize_t first = write(fd, bytes.data(), bytes.size());
                 const ssize_t second = write(fd, bytes.data(), bytes.size());
                 return first == 16 && second < 0 && errno == EFBIG ? 5 : 1;
             },
         .status = 5},
    };
    for (const Case& c : kCases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            signal(SIGPIPE, SIG_DFL);
            signal(SIGXFSZ, SIG_DFL);
            std::ostringstream messages;
            _exit(RunProgramEntry("datebook", c.run, messages));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << c.what << ": ended by signal " << WTERMSIG(status);
        } else {
            EXPECT_EQ(WEXITSTATUS(status), c.status) << c.what;
        }
    }
}

} // namespace
} // namespace qb
