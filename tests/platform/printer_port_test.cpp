// LPT1: the status byte tells the truth for every destination (a file, a device, the print
// spooler), output reaches it byte for byte, and spooled output goes out as one job once it
// has paused and at the end.
#include "printer_port.h"

#include "temp_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using namespace printer_status;
using testing::EnvironmentGuard;
using testing::ReadBytes;
using testing::TempDirectory;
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
    TempDirectory dir;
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
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // A destination that opens but refuses every byte, as a full disk does.
    std::filesystem::create_symlink("/dev/full", dir / "FULL.TXT");
    PrinterPort port("file:" + dir / "FULL.TXT", files);
    EXPECT_FALSE(PrinterStatusGood(port.PrintChar('x')));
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

TEST_F(PrinterPortTest, UnknownDestinationIsNotReady) {
    PrinterPort port("printer:somewhere", files);
    EXPECT_FALSE(PrinterStatusGood(port.Status()));
    EXPECT_FALSE(PassesReadyTest(port));
}

// A stand-in for the spooler placed first on PATH: each job's standard input goes to
// jobN.txt and its arguments to argsN.txt in the output directory; it exits with `status`.
class SpoolerTest : public PrinterPortTest {
protected:
    void InstallFakeLp(int status = 0) {
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "out");
        const std::string script = "#!/bin/sh\n"
                                   "PATH=/usr/bin:/bin\n"
                                   "out='" +
                                   dir / "out" +
                                   "'\n"
                                   "n=$(ls \"$out\" | grep -c '^job')\n"
                                   "echo \"$@\" > \"$out/args$n.txt\"\n"
                                   "cat > \"$out/job$n.txt\"\n"
                                   "echo request id is fake-$n\n"
                                   "exit " +
                                   std::to_string(status) + "\n";
        WriteBytes(dir / "bin/lp", script);
        std::filesystem::permissions(dir / "bin/lp", std::filesystem::perms::owner_all);
    }
    std::vector<std::string> Jobs() {
        std::vector<std::string> jobs;
        for (int n = 0; std::filesystem::exists(dir / ("out/job" + std::to_string(n) + ".txt"));
             ++n) {
            jobs.push_back(ReadBytes(dir / ("out/job" + std::to_string(n) + ".txt")));
        }
        return jobs;
    }
    std::string Args(int n) { return ReadBytes(dir / ("out/args" + std::to_string(n) + ".txt")); }
};

TEST_F(SpoolerTest, NotReadyWithoutLpOnPath) {
    std::filesystem::create_directories(dir / "empty");
    EnvironmentGuard path("PATH", dir / "empty");
    PrinterPort port("lp", files);
    EXPECT_FALSE(PrinterStatusGood(port.Status()));
    EXPECT_FALSE(PassesReadyTest(port));
    // A file named lp that cannot be run does not count either.
    WriteBytes(dir / "empty/lp", "#!/bin/sh\n");
    std::filesystem::permissions(dir / "empty/lp", std::filesystem::perms::owner_read);
    EXPECT_FALSE(PrinterStatusGood(port.Status()));
}

TEST_F(SpoolerTest, OutputGoesOutAsOneJobAfterTwoQuietSeconds) {
    InstallFakeLp();
    EnvironmentGuard path("PATH", dir / "bin" + ":/usr/bin:/bin");
    PrinterPort port("lp", files);
    EXPECT_EQ(port.Status(), kReady);
    EXPECT_TRUE(PassesReadyTest(port));
    port.PrintLine("first");
    port.Service(1'000'000); // sees the output: the quiet time starts here
    port.PrintLine("second");
    port.Service(1'500'000);
    port.Service(3'499'999);
    EXPECT_TRUE(Jobs().empty());
    port.Service(3'500'000);
    EXPECT_EQ(Jobs(), std::vector<std::string>{" \bfirst\r\nsecond\r\n"});
    EXPECT_EQ(Args(0), "\n"); // no destination named

    // The next output is a new job, sent at the end even without a pause.
    port.PrintLine("third");
    port.Service(3'600'000);
    port.Finish();
    EXPECT_EQ(Jobs(), (std::vector<std::string>{" \bfirst\r\nsecond\r\n", "third\r\n"}));
    port.Finish();
    EXPECT_EQ(Jobs().size(), 2u);
}

TEST_F(SpoolerTest, NamedDestinationAndJobAtDestruction) {
    InstallFakeLp();
    EnvironmentGuard path("PATH", dir / "bin");
    {
        PrinterPort port("lp:Office_Laser", files);
        port.PrintLine("page");
    }
    EXPECT_EQ(Jobs(), std::vector<std::string>{"page\r\n"});
    EXPECT_EQ(Args(0), "-d Office_Laser\n");
}

TEST_F(SpoolerTest, ReadyTestAloneSendsNoJob) {
    InstallFakeLp();
    EnvironmentGuard path("PATH", dir / "bin");
    PrinterPort port("lp", files);
    EXPECT_TRUE(PassesReadyTest(port));
    port.Service(0);
    port.Service(kSpoolerIdleMicros);
    port.Finish();
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(SpoolerTest, RefusedJobMakesTheNextJobStartNotReady) {
    InstallFakeLp(1);
    EnvironmentGuard path("PATH", dir / "bin");
    PrinterPort port("lp", files);
    port.PrintLine("lost");
    port.Finish();
    EXPECT_EQ(Jobs().size(), 1u); // the spooler was asked, and said no
    EXPECT_FALSE(PrinterStatusGood(port.Status()));
    EXPECT_FALSE(PassesReadyTest(port));
    // Reported once: the user's next try goes to the spooler again.
    EXPECT_TRUE(PassesReadyTest(port));
}

TEST(FindOnPath, SearchesEachDirectoryInTurn) {
    TempDirectory dir;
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
