// LPT1: the status byte tells the truth for every destination (a file, a device, a CUPS
// destination), output reaches it byte for byte, a job ends when its print command says so
// (or once output has paused) and tells whether it all went out. The spooler is a real cupsd
// of the test's own.
#include "printer/printer_port.h"

#include "full_disk.h"
#include "platform/printer/private_cups.h"
#include "scratch_directory.h"
#include "time_limited_child.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qb {
namespace {

using namespace printer_status;
using testing::EnvironmentGuard;
using testing::FullDisk;
using testing::PrivateCups;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// What the printer-ready test sees: a blank, then a backspace, both with a good status.
bool PassesReadyTest(PrinterPort& port) {
    return PrinterStatusGood(port.PrintChar(' ')) && PrinterStatusGood(port.PrintChar('\b'));
}

TEST(PrinterStatus, GoodOnlyWhenSelectedWithoutErrors) {
    struct Case {
        uint8_t status;
        bool good;
    };
    static const Case kCases[] = {
        {0x90, true},   {0x10, true},  // busy does not count
        {0xD0, true},   {0x50, true},  // nor does acknowledge
        {0x80, false},  {0x00, false}, // not selected
        {0xB0, false},                 // out of paper
        {0x98, false},  {0x08, false}, // I/O error
        {0x91, false},  {0x11, false}, // time-out
        {0x92, false},  {0x94, false}, // the unused bits must be clear too
        {kReady, true}, {kUnavailable, false}, {kTimedOut, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PrinterStatusGood(c.status), c.good) << "status 0x" << std::hex << +c.status;
    }
}

TEST(PrinterDestination, Forms) {
    using Kind = PrinterDestination::Kind;
    struct Case {
        const char* text;
        bool valid;
        Kind kind;
        const char* target;
    };
    static const Case kCases[] = {
        {"file:LPT1.TXT", true, Kind::File, "LPT1.TXT"},
        {"file:/var/tmp/out.prn", true, Kind::File, "/var/tmp/out.prn"},
        {"device:/dev/usb/lp0", true, Kind::Device, "/dev/usb/lp0"},
        {"lp", true, Kind::Spooler, ""},
        {"lp:Office_Laser", true, Kind::Spooler, "Office_Laser"},
        {"auto", true, Kind::Auto, ""},
        {"auto:LPT1.TXT", false, Kind::File, ""},
        {"file:", false, Kind::File, ""},
        {"lp:", false, Kind::File, ""},
        {"LPT1.TXT", false, Kind::File, ""},
        {"printer:x", false, Kind::File, ""},
        {"", false, Kind::File, ""},
    };
    for (const Case& c : kCases) {
        const auto d = ParsePrinterDestination(c.text);
        ASSERT_EQ(d.has_value(), c.valid) << c.text;
        if (d) {
            EXPECT_EQ(d->kind, c.kind) << c.text;
            EXPECT_EQ(d->target, c.target) << c.text;
        }
    }
}

class PrinterPortTest : public ::testing::Test {
protected:
    ScratchDirectory dir;
    DosFiles files{dir.path()};
};

TEST_F(PrinterPortTest, FileDestinationAppendsEveryByte) {
    WriteBytes(dir / "lpt1.txt", "earlier\r\n");
    {
        PrinterPort port("file:LPT1.TXT", files);
        EXPECT_EQ(port.Status(), kReady);
        EXPECT_TRUE(PassesReadyTest(port));
        port.PrintLine("Note Posted For: JAN 5, 93");
        EXPECT_EQ(port.PrintChar(0xC4), kReady);
        port.Service(0);
        port.Service(kSpoolerIdleMicros); // closes the file; the next byte opens it again
        port.PrintLine("");
    }
    // The existing file of that name, found without regard to case, was appended to.
    EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.TXT"));
    EXPECT_EQ(ReadBytes(dir / "lpt1.txt"), "earlier\r\n \bNote Posted For: JAN 5, 93\r\n\xC4\r\n");
}

TEST_F(PrinterPortTest, FileThatCannotBeWrittenIsNotReady) {
    WriteBytes(dir / "plain", "");
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& target :
         {dir / "missing/LPT1.TXT", dir / "plain/LPT1.TXT", dir / "folder"}) {
        PrinterPort port("file:" + target, files);
        EXPECT_FALSE(PrinterStatusGood(port.Status())) << target;
        EXPECT_FALSE(PassesReadyTest(port)) << target;
    }
}

TEST_F(PrinterPortTest, FileWriteFailureShowsInTheStatus) {
    // A destination that opens but refuses every byte: the disk is full.
    const FullDisk full;
    PrinterPort port("file:" + dir / "FULL.TXT", files);
    // Bytes go to the file in pieces of 4 KiB: the byte that completes a piece tells, and
    // the job's end tells about the rest.
    for (int i = 1; i < 4096; ++i) {
        ASSERT_TRUE(PrinterStatusGood(port.PrintChar('x'))) << i;
    }
    EXPECT_FALSE(PrinterStatusGood(port.PrintChar('x')));
    EXPECT_TRUE(PrinterStatusGood(port.PrintChar('y')));
    EXPECT_FALSE(port.EndJob());
}

TEST_F(PrinterPortTest, DeviceDestination) {
    PrinterPort missing("device:" + dir / "lp0", files);
    EXPECT_FALSE(PrinterStatusGood(missing.Status()));
    EXPECT_FALSE(PassesReadyTest(missing));

    // A character device that is not a printer port takes output while it can be opened.
    PrinterPort null("device:/dev/null", files);
    EXPECT_EQ(null.Status(), kReady);
    EXPECT_TRUE(PassesReadyTest(null));
    null.PrintLine("x");
    EXPECT_EQ(null.Status(), kReady);

    // A pipe whose reader takes the lines, as a device that buffers would.
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        PrinterPort port("device:" + fifo, files);
        EXPECT_TRUE(PassesReadyTest(port));
        port.PrintLine("line");
        port.Finish();
    }
    char got[32] = {};
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), " \bline\r\n");
}

// A destination of the wrong kind: `file:` takes a regular file only, `device:` a character
// device or a pipe with a reader. Anything else is not ready at once, whatever is printed, and
// is left as it was: a pipe is never waited for, a file named as a device is not overwritten.
// Each case is a child process with a time limit, since the fault is an open that waits for
// ever.
TEST_F(PrinterPortTest, ADestinationOfTheWrongKindIsNotReadyAndLeftAsItWas) {
    ASSERT_EQ(mkfifo((dir / "unread").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "read").c_str(), 0600), 0);
    const int reader = open((dir / "read").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteBytes(dir / "LPT1.TXT", "earlier\r\n");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink("/dev/null", dir / "null");
    struct Case {
        const char* kind;
        const char* leaf;
        const char* what;
    };
    static const Case kCases[] = {
        {"file:", "unread", "a pipe nobody reads"},
        {"file:", "read", "a pipe with a reader"},
        {"file:", "null", "a device"},
        {"device:", "unread", "a pipe nobody reads"},
        {"device:", "LPT1.TXT", "a regular file"},
        {"device:", "folder", "a folder"},
    };
    for (const Case& c : kCases) {
        const std::string named = c.kind + (dir / c.leaf);
        const std::string what = std::string(c.kind) + " " + c.what;
        const testing::ChildEnd end = testing::RunInChildWithin(5, [&] {
            PrinterPort port(named, files);
            int readyAtSomePoint = 0;
            readyAtSomePoint |= PrinterStatusGood(port.Status()) ? 1 : 0;
            readyAtSomePoint |= PassesReadyTest(port) ? 2 : 0;
            readyAtSomePoint |= port.PrintLine("printed") ? 4 : 0;
            port.EndJob();
            return readyAtSomePoint;
        });
        EXPECT_FALSE(end.timedOut) << what << ": the open waited";
        EXPECT_EQ(end.status, 0) << what << ": ready (1: status, 2: ready test, 4: line)";
    }
    char got[64] = {};
    EXPECT_LE(read(reader, got, sizeof got), 0) << "the pipe got " << got;
    close(reader);
    EXPECT_EQ(ReadBytes(dir / "LPT1.TXT"), "earlier\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(std::filesystem::symlink_status(dir / "unread").type(),
              std::filesystem::file_type::fifo);
}

TEST_F(PrinterPortTest, UnknownDestinationIsNotReady) {
    PrinterPort port("printer:somewhere", files);
    EXPECT_FALSE(PrinterStatusGood(port.Status()));
    EXPECT_FALSE(PassesReadyTest(port));
}

TEST_F(PrinterPortTest, EndJobHandsOverTheJobAndTellsWhetherItWentOut) {
    PrinterPort port("file:LPT1.TXT", files);
    EXPECT_TRUE(port.EndJob()); // nothing sent yet
    EXPECT_TRUE(PassesReadyTest(port));
    EXPECT_TRUE(port.PrintLine("one"));
    EXPECT_TRUE(port.EndJob());
    // The job is in the file at its end, not only when the port goes.
    EXPECT_EQ(ReadBytes(dir / "LPT1.TXT"), " \bone\r\n");
    EXPECT_TRUE(port.EndJob()); // again: the same answer, nothing more written
    EXPECT_TRUE(port.PrintLine("two"));
    EXPECT_TRUE(port.EndJob());
    EXPECT_EQ(ReadBytes(dir / "LPT1.TXT"), " \bone\r\ntwo\r\n");
}

TEST_F(PrinterPortTest, JobThatFailsHalfwayIsReportedAtItsEnd) {
    // The file opens but refuses every line: the disk is full.
    auto full = std::make_unique<FullDisk>();
    PrinterPort port("file:OUT.TXT", files);
    EXPECT_TRUE(PassesReadyTest(port));
    EXPECT_TRUE(port.PrintLine("lost")); // waits in the piece being collected
    EXPECT_FALSE(port.EndJob());
    EXPECT_FALSE(port.EndJob()); // the job ended last, asked again

    // The disk has room again: the next job starts afresh.
    full.reset();
    EXPECT_TRUE(port.PrintLine("kept"));
    EXPECT_TRUE(port.EndJob());
    EXPECT_EQ(ReadBytes(dir / "OUT.TXT"), "kept\r\n");
}

// A job ended by the pause that did not reach the file: the end asked for afterwards (the
// print command's, before it sends more) answers for it, and the next job starts afresh once
// the file can be written, whether or not anybody asked.
TEST_F(PrinterPortTest, FailureOfAJobEndedByThePauseIsThatJobsAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> breakIt;
        std::function<void(const std::string& folder)> mendIt;
        bool endAsked;
    };
    const auto noFolder = [](const std::string&) {};
    const auto makeFolder = [](const std::string& folder) {
        std::filesystem::create_directory(folder);
    };
    // The file opens but refuses every byte: the disk is full.
    std::unique_ptr<FullDisk> full;
    const auto fullDisk = [&full](const std::string& folder) {
        std::filesystem::create_directory(folder);
        full = std::make_unique<FullDisk>();
    };
    const auto roomAgain = [&full](const std::string&) { full.reset(); };
    const std::vector<Case> cases = {
        {"the folder is missing, then made; the command ends its job", noFolder, makeFolder, true},
        {"the folder is missing, then made; nobody ends the job", noFolder, makeFolder, false},
        {"the disk is full, then has room; the command ends its job", fullDisk, roomAgain, true},
        {"the disk is full, then has room; nobody ends the job", fullDisk, roomAgain, false},
    };
    for (const Case& c : cases) {
        const std::string folder = dir / "out";
        c.breakIt(folder);
        PrinterPort port("file:out/OUT.TXT", files);
        PassesReadyTest(port);
        port.Service(0);
        port.Service(kSpoolerIdleMicros); // ended by the pause
        c.mendIt(folder);
        if (c.endAsked) {
            EXPECT_FALSE(port.EndJob()) << c.what;
        }
        EXPECT_EQ(port.Status(), kReady) << c.what;
        EXPECT_TRUE(PassesReadyTest(port)) << c.what;
        EXPECT_TRUE(port.PrintLine("kept")) << c.what;
        EXPECT_TRUE(port.EndJob()) << c.what;
        EXPECT_EQ(ReadBytes(folder + "/OUT.TXT"), " \bkept\r\n") << c.what;
        std::filesystem::remove_all(folder);
    }
}

// A destination that takes everything and notes the title of each job it is handed.
class TitleRecorder final : public PrinterSink {
public:
    explicit TitleRecorder(std::vector<std::string>& titles) : titles_(titles) {}
    uint8_t Status() override { return kReady; }
    uint8_t Put(uint8_t) override { return kReady; }
    bool EndJob(const std::string& title) override {
        titles_.push_back(title);
        return true;
    }

private:
    std::vector<std::string>& titles_;
};

TEST_F(PrinterPortTest, JobTitles) {
    std::vector<std::string> titles;
    PrinterPort port("file:LPT1.TXT", files);
    port.UseSink(std::make_unique<TitleRecorder>(titles));
    port.TitleJob("Note Posted For: JAN 5, 93");
    port.PrintLine("a");
    port.EndJob();
    port.PrintLine("untitled");
    port.EndJob();
    // A pause inside a print command: the rest of its output keeps the command's title.
    port.TitleJob("Print From: JAN 28, 93  To: JAN 34, 93");
    PassesReadyTest(port);
    port.Service(0);
    port.Service(kSpoolerIdleMicros);
    port.PrintLine("b");
    port.EndJob();
    port.PrintLine("c");
    port.EndJob();
    EXPECT_EQ(titles, (std::vector<std::string>{"Note Posted For: JAN 5, 93", kDefaultJobTitle,
                                                "Print From: JAN 28, 93  To: JAN 34, 93",
                                                "Print From: JAN 28, 93  To: JAN 34, 93",
                                                kDefaultJobTitle}));
}

// A print command that ends without sending anything more (Esc in a range confirmation,
// whether or not it waited past the pause; a spooler's ready test sends nothing): its title
// goes with it, and the untitled output after it (the editor's printing of its block) is not
// named after it.
TEST_F(PrinterPortTest, EndedPrintCommandTakesItsTitleAlong) {
    struct Case {
        const char* what;
        bool readyTestSent;
        bool pause;
        std::vector<std::string> titles;
    };
    const std::string kRange = "Print From: JAN 5, 93  To: End Of Month";
    const Case kCases[] = {
        {"cancelled after the pause", true, true, {kRange, kDefaultJobTitle}},
        {"cancelled before the pause", true, false, {kRange, kDefaultJobTitle}},
        {"nothing sent at all", false, false, {kDefaultJobTitle}},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> titles;
        PrinterPort port("file:LPT1.TXT", files);
        port.UseSink(std::make_unique<TitleRecorder>(titles));
        port.TitleJob(kRange);
        if (c.readyTestSent) {
            PassesReadyTest(port);
        }
        if (c.pause) {
            port.Service(0);
            port.Service(kSpoolerIdleMicros);
        }
        port.EndJob();
        port.PrintLine("abc");
        port.Service(0);
        port.Service(kSpoolerIdleMicros);
        EXPECT_EQ(titles, c.titles) << c.what;
    }
}

TEST(SpoolerText, CodePage437ToUtf8Lines) {
    struct Case {
        const char* what;
        std::string cp437;
        std::string utf8;
    };
    static const Case kCases[] = {
        {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
        {"a lone CR stays", "a\rb", "a\rb"},
        {"CR at the very end stays", "a\r", "a\r"},
        {"the ready test's blank and backspace", " \bx", " \bx"},
        {"tab and form feed", "a\tb\fc", "a\tb\fc"},
        {"accented letters",
         "Caf\x82 \x81"
         "ber",
         "Caf\xC3\xA9 \xC3\xBC"
         "ber"},
        {"box drawing", "\xC4\xB3\xDA", "\xE2\x94\x80\xE2\x94\x82\xE2\x94\x8C"},
        {"the hard line end is dropped", "end.\xFF\r\n", "end.\n"},
        {"a zero byte is a blank", std::string("a\0b", 3), "a b"},
        {"other control codes show as their symbols", "\x01\x7F", "\xE2\x98\xBA\xE2\x8C\x82"},
        {"empty", "", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SpoolerText(c.cp437), c.utf8) << c.what;
    }
}

TEST_F(PrivateCups, JobGoesOutWholeAsUtf8TextWithItsTitle) {
    PrinterPort port(std::string("lp:") + kQueue, files);
    EXPECT_EQ(port.Status(), kReady);
    port.TitleJob("Note Posted For: JAN 5, 93");
    EXPECT_EQ(port.ReadyState(), kReady);
    EXPECT_TRUE(port.PrintLine("Note Posted For: JAN 5, 93"));
    EXPECT_TRUE(port.PrintLine("Caf\x82 \xC4\xC4 ok\xFF"));
    EXPECT_TRUE(port.EndJob());

    const std::vector<JobSeen> jobs = FinishedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Note Posted For: JAN 5, 93");
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(ReadBytes(Output()),
              "Note Posted For: JAN 5, 93\nCaf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 ok\n");
}

TEST_F(PrivateCups, DefaultDestinationAndUntitledJobAtThePause) {
    ASSERT_EQ(Admin(std::string("lpadmin -d ") + kQueue), 0);
    PrinterPort port("lp", files);
    EXPECT_EQ(port.ReadyState(), kReady);
    port.PrintLine("first");
    port.Service(1'000'000);
    port.PrintLine("second");
    port.Service(1'500'000); // sees the last output: the quiet time starts here
    port.Service(3'499'999);
    EXPECT_TRUE(FinishedJobs().empty());
    port.Service(3'500'000); // two quiet seconds: the job goes out
    const std::vector<JobSeen> jobs = FinishedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, kDefaultJobTitle);
    EXPECT_EQ(ReadBytes(Output()), "first\nsecond\n");
}

// The ready test asks and sends nothing; a job of blanks, backspaces and line ends alone
// (what a ready test printed on the spooler would be) is not handed over either.
TEST_F(PrivateCups, ReadyTestSendsNothingNorDoesABlankJob) {
    PrinterPort port(std::string("lp:") + kQueue, files);
    EXPECT_EQ(port.ReadyState(), kReady);
    EXPECT_EQ(port.bytesSent(), 0u);
    EXPECT_TRUE(port.EndJob());
    EXPECT_TRUE(PassesReadyTest(port));
    EXPECT_TRUE(port.PrintLine(""));
    EXPECT_TRUE(port.EndJob());
    EXPECT_TRUE(FinishedJobs().empty());
}

// The ready test's answer is the destination's state, the same that the status byte tells,
// for every kind of destination; nothing goes out.
TEST_F(PrivateCups, ReadyTestAsksTheDestination) {
    const std::string queue = kQueue;
    struct Case {
        const char* what;
        std::string destination;
        std::vector<std::string> before; // administration commands, in order
        std::vector<std::string> after;
        uint8_t status;
    };
    const Case kCases[] = {
        {"ready", "lp:" + queue, {}, {}, kReady},
        {"stopped", "lp:" + queue, {"cupsdisable " + queue}, {"cupsenable " + queue}, kNotSelected},
        {"not accepting jobs",
         "lp:" + queue,
         {"cupsreject " + queue},
         {"cupsaccept " + queue},
         kRefusing},
        {"no such destination", "lp:no-such-queue", {}, {}, kNotSelected},
        {"a class",
         "lp:quillbook-class",
         {"lpadmin -p " + queue + " -c quillbook-class", "cupsenable quillbook-class",
          "cupsaccept quillbook-class"},
         {},
         kReady},
        {"no default destination", "lp", {}, {}, kNotSelected},
        {"the default destination", "lp", {"lpadmin -d " + queue}, {}, kReady},
        {"the default destination stopped",
         "lp",
         {"cupsdisable " + queue},
         {"cupsenable " + queue},
         kNotSelected},
    };
    for (const Case& c : kCases) {
        for (const std::string& command : c.before) {
            ASSERT_EQ(Admin(command), 0) << c.what << ": " << command;
        }
        PrinterPort port(c.destination, files);
        EXPECT_EQ(port.ReadyState(), c.status) << c.what;
        EXPECT_EQ(port.Status(), c.status) << c.what;
        EXPECT_EQ(port.bytesSent(), 0u) << c.what;
        EXPECT_TRUE(port.EndJob()) << c.what;
        for (const std::string& command : c.after) {
            ASSERT_EQ(Admin(command), 0) << c.what << ": " << command;
        }
    }
    EXPECT_TRUE(FinishedJobs().empty());
}

TEST_F(PrivateCups, StatusFollowsTheDestination) {
    PrinterPort queue(std::string("lp:") + kQueue, files);
    PrinterPort unknown("lp:no-such-queue", files);
    EXPECT_EQ(unknown.Status(), kNotSelected);
    EXPECT_FALSE(PassesReadyTest(unknown));
    EXPECT_EQ(queue.Status(), kReady);

    // Stopped: not selected.
    ASSERT_EQ(Admin(std::string("cupsdisable ") + kQueue), 0);
    EXPECT_EQ(queue.Status(), kNotSelected);
    EXPECT_FALSE(PassesReadyTest(queue));
    EXPECT_FALSE(queue.EndJob());
    ASSERT_EQ(Admin(std::string("cupsenable ") + kQueue), 0);
    EXPECT_TRUE(PassesReadyTest(queue));
    EXPECT_TRUE(queue.EndJob());

    // Not accepting jobs: an I/O error.
    ASSERT_EQ(Admin(std::string("cupsreject ") + kQueue), 0);
    EXPECT_EQ(queue.Status(), kRefusing);
    EXPECT_FALSE(PassesReadyTest(queue));
    EXPECT_FALSE(queue.EndJob());
    EXPECT_TRUE(FinishedJobs().empty());
}

TEST_F(PrivateCups, JobRefusedAtItsEndIsReported) {
    PrinterPort port(std::string("lp:") + kQueue, files);
    EXPECT_TRUE(PassesReadyTest(port));
    EXPECT_TRUE(port.PrintLine("never printed"));
    ASSERT_EQ(Admin(std::string("cupsreject ") + kQueue), 0);
    EXPECT_FALSE(port.EndJob());
    EXPECT_TRUE(FinishedJobs().empty());
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(PrivateCups, ServerThatCannotBeReachedIsUnavailable) {
    EnvironmentGuard gone("CUPS_SERVER", dir / "no-such.sock");
    PrinterPort port(std::string("lp:") + kQueue, files);
    EXPECT_EQ(port.Status(), kUnavailable);
    EXPECT_EQ(port.ReadyState(), kUnavailable);
    EXPECT_FALSE(PassesReadyTest(port));
}

// With no spooler to answer (the suite points CUPS_SERVER at a socket that is not there),
// `auto` prints to LPT1.TXT, whether it was there or not, and says so once: after the first
// output, never before it, never again.
TEST_F(PrinterPortTest, AutoWithoutASpoolerPrintsToTheFileAndSaysSoOnce) {
    struct Case {
        const char* what;
        std::optional<std::string> before; // LPT1.TXT before the print
        std::string after;
    };
    const Case kCases[] = {
        {"no file yet", std::nullopt, "first\r\nsecond\r\n"},
        {"a file there", "earlier\r\n", "earlier\r\nfirst\r\nsecond\r\n"},
    };
    for (const Case& c : kCases) {
        if (c.before) {
            WriteBytes(dir / "LPT1.TXT", *c.before);
        }
        PrinterPort port("auto", files);
        EXPECT_FALSE(port.TakeAutoFileNotice()) << c.what;
        EXPECT_EQ(port.Status(), kReady) << c.what;
        EXPECT_FALSE(port.TakeAutoFileNotice()) << c.what << ": nothing printed yet";
        EXPECT_TRUE(port.PrintLine("first")) << c.what;
        EXPECT_TRUE(port.EndJob()) << c.what;
        EXPECT_TRUE(port.TakeAutoFileNotice()) << c.what;
        EXPECT_TRUE(port.PrintLine("second")) << c.what;
        EXPECT_TRUE(port.EndJob()) << c.what;
        EXPECT_FALSE(port.TakeAutoFileNotice()) << c.what << ": said once";
        EXPECT_EQ(ReadBytes(dir / "LPT1.TXT"), c.after) << c.what;
        std::filesystem::remove(dir / "LPT1.TXT");
    }
}

// `auto` with a spooler that answers: the file where the folder holds it already, else the
// spooler's default destination, else the file; and the file also where the CUPS library
// cannot be opened. The choice is made at the first print, not when the port is made.
TEST_F(PrivateCups, AutoChoosesAtTheFirstPrint) {
    const std::string queue = kQueue;
    const std::string noLibrary = dir / "no-such-folder/libcups.so.2";
    struct Case {
        const char* what;
        std::vector<std::string> before; // administration commands, in order
        bool fileThere;
        const char* library; // QUILLBOOK_CUPS_LIBRARY, null for the real one
        bool toSpooler;
    };
    const Case kCases[] = {
        {"no default destination", {}, false, nullptr, false},
        {"a default destination", {"lpadmin -d " + queue}, false, nullptr, true},
        {"LPT1.TXT already there", {}, true, nullptr, false},
        {"the CUPS library cannot be opened", {}, false, noLibrary.c_str(), false},
    };
    int jobs = 0;
    for (const Case& c : kCases) {
        std::optional<EnvironmentGuard> library;
        if (c.library != nullptr) {
            library.emplace(kCupsLibraryVariable, c.library);
        }
        if (c.fileThere) {
            WriteBytes(dir / "LPT1.TXT", "earlier\r\n");
        }
        PrinterPort port("auto", files);
        // Made before the spooler is set up: what counts is the spooler at the first print.
        for (const std::string& command : c.before) {
            ASSERT_EQ(Admin(command), 0) << c.what << ": " << command;
        }
        port.TitleJob("Note Posted For: JAN 5, 93");
        EXPECT_TRUE(port.PrintLine("Dentist 10:00")) << c.what;
        EXPECT_TRUE(port.EndJob()) << c.what;
        EXPECT_EQ(port.TakeAutoFileNotice(), !c.toSpooler) << c.what;
        jobs += c.toSpooler ? 1 : 0;
        EXPECT_EQ(FinishedJobs().size(), static_cast<size_t>(jobs)) << c.what;
        const std::string file = c.fileThere ? "earlier\r\nDentist 10:00\r\n" : "Dentist 10:00\r\n";
        if (c.toSpooler) {
            EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.TXT")) << c.what;
            EXPECT_EQ(ReadBytes(Output()), "Dentist 10:00\n") << c.what;
        } else {
            EXPECT_EQ(ReadBytes(dir / "LPT1.TXT"), file) << c.what;
        }
        std::filesystem::remove(dir / "LPT1.TXT");
    }
}

// Where the CUPS library cannot be opened, a spooler destination is not ready, however ready
// the spooler is, and the reason is said on stderr; nothing reaches the spooler.
TEST_F(PrivateCups, WithoutTheCupsLibraryTheSpoolerIsNotReadyAndSaysWhy) {
    ASSERT_EQ(Admin(std::string("lpadmin -d ") + kQueue), 0);
    const std::string missing = dir / "no-such-folder/libcups.so.2";
    EnvironmentGuard library(kCupsLibraryVariable, missing);
    ::testing::internal::CaptureStderr();
    for (const std::string& destination : {std::string("lp:") + kQueue, std::string("lp")}) {
        PrinterPort port(destination, files);
        EXPECT_EQ(port.Status(), kUnavailable) << destination;
        EXPECT_EQ(port.ReadyState(), kUnavailable) << destination;
        EXPECT_FALSE(PassesReadyTest(port)) << destination;
        EXPECT_FALSE(port.EndJob()) << destination;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The print spooler cannot be used: "), std::string::npos) << said;
    EXPECT_NE(said.find(missing), std::string::npos) << said;
    // Said once, not at every question.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    std::string reason;
    EXPECT_FALSE(SpoolerLibraryLoads(reason));
    EXPECT_NE(reason.find(missing), std::string::npos) << reason;
    EXPECT_TRUE(FinishedJobs().empty());
}

// A spooler that takes the connection but never answers: the ready test gives up once its
// time is over and reads timed out, for a named destination and for the default one.
TEST_F(PrinterPortTest, SpoolerThatDoesNotAnswerTheReadyTestHasTimedOut) {
    const std::string socketPath = dir / "silent.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    EnvironmentGuard server("CUPS_SERVER", socketPath);
    EnvironmentGuard home("HOME", dir.path());
    for (const char* destination : {"lp:quillbook-test", "lp"}) {
        PrinterPort port(destination, files);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(port.ReadyState(), kTimedOut) << destination;
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(kSpoolerReadyAnswerMs)) << destination;
        // Not the minutes that CUPS waits on its own: the answer's time is the test's.
        EXPECT_LT(waited, std::chrono::seconds(5)) << destination;
    }
    close(listener);
}

TEST(FindOnPath, SearchesEachDirectoryInTurn) {
    ScratchDirectory dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    WriteBytes(dir / "a/tool", "");
    WriteBytes(dir / "b/tool", "");
    std::filesystem::permissions(dir / "b/tool", std::filesystem::perms::owner_all);
    EnvironmentGuard path("PATH", dir / "a" + ":" + dir / "b");
    EXPECT_EQ(FindOnPath("tool"), dir / "b/tool"); // a/tool cannot be run
    EXPECT_EQ(FindOnPath("none"), std::nullopt);
    EXPECT_EQ(FindOnPath(dir / "b/tool"), dir / "b/tool");
}

} // namespace
} // namespace qb
