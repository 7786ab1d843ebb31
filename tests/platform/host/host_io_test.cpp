// The host read and write loops: whole reads across many pieces, writes that signals
// interrupt, a non-blocking descriptor that stays full, a socket whose reader has gone, the
// status that carries the host's error, a reader that has gone, and the wait for descriptors
// to read.
#include "host/host_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {
namespace {

// A pipe whose ends close with it.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(ends[0]); }
    void CloseWrite() { Close(ends[1]); }
    static void Close(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    int readEnd() const { return ends[0]; }
    int writeEnd() const { return ends[1]; }
    int ends[2] = {-1, -1};
};

// Text that shows where a piece went missing or was doubled: every byte depends on its place.
std::string Numbered(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return text;
}

// Installs a SIGUSR1 handler without SA_RESTART, so that a blocked read or write returns
// EINTR when the signal comes, and counts the signals.
class InterruptingSignal {
public:
    InterruptingSignal() {
        count_ = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { count_.fetch_add(1); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }
    static int count() { return count_.load(); }

private:
    static inline std::atomic<int> count_{0};
    struct sigaction previous_ {};
};

// From another thread: interrupts `target` a few times, a little apart so that it is blocked
// by then, and then runs `release`, which lets the blocked call finish.
template <typename Release> std::thread InterruptThenRelease(pthread_t target, Release release) {
    return std::thread([target, release] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(target, SIGUSR1);
        }
        release();
    });
}

TEST(HostIo, ReadAllTakesEveryPieceUpToTheEnd) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{300000}}) {
        Pipe p;
        const std::string text = Numbered(size);
        std::thread writer([&] {
            // Small pieces, so that the reader sees many short reads.
            for (size_t at = 0; at < text.size(); at += 1000) {
                const std::string_view piece = std::string_view(text).substr(at, 1000);
                EXPECT_TRUE(WriteAll(p.writeEnd(), piece).ok());
            }
            p.CloseWrite();
        });
        std::string bytes = "kept:";
        const HostStatus status = ReadAll(p.readEnd(), bytes);
        writer.join();
        EXPECT_TRUE(status.ok()) << size << ": " << status.Reason();
        EXPECT_EQ(bytes.size(), 5 + size) << size;
        EXPECT_TRUE(bytes == "kept:" + text) << size; // appended, in order
    }
}

TEST(HostIo, AReadThatASignalInterruptsIsTakenAgain) {
    InterruptingSignal signal;
    Pipe p;
    std::thread other = InterruptThenRelease(
        pthread_self(), [&] { EXPECT_TRUE(WriteAll(p.writeEnd(), "late").ok()); });
    char buffer[16];
    size_t got = 0;
    const HostStatus status = ReadSome(p.readEnd(), buffer, sizeof buffer, got);
    other.join();
    EXPECT_GT(InterruptingSignal::count(), 0);
    ASSERT_TRUE(status.ok()) << status.Reason();
    EXPECT_EQ(std::string(buffer, got), "late");
}

TEST(HostIo, AWriteThatASignalInterruptsGoesOnWhereItStopped) {
    InterruptingSignal signal;
    Pipe p;
    // More than the pipe holds, so that the write blocks until the reader starts.
    const std::string text = Numbered(1 << 20);
    std::string bytes;
    std::thread reader;
    std::thread other = InterruptThenRelease(pthread_self(), [&] {
        reader = std::thread([&] { EXPECT_TRUE(ReadAll(p.readEnd(), bytes).ok()); });
    });
    const HostStatus status = WriteAll(p.writeEnd(), text);
    other.join();
    p.CloseWrite();
    reader.join();
    EXPECT_GT(InterruptingSignal::count(), 0);
    EXPECT_TRUE(status.ok()) << status.Reason();
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_TRUE(bytes == text);
}

TEST(HostIo, ANonBlockingDescriptorThatStaysFullTimesOut) {
    Pipe p;
    ASSERT_EQ(fcntl(p.writeEnd(), F_SETFL, O_NONBLOCK), 0);
    const HostStatus status =
        WriteAll(p.writeEnd(), Numbered(1 << 20), WriteOptions{.stallTimeoutMs = 50});
    EXPECT_EQ(status.error, ETIMEDOUT) << status.Reason();
}

TEST(HostIo, ANonBlockingDescriptorIsWaitedForWhileItTakesMore) {
    Pipe p;
    ASSERT_EQ(fcntl(p.writeEnd(), F_SETFL, O_NONBLOCK), 0);
    const std::string text = Numbered(1 << 20);
    std::string bytes;
    std::thread reader([&] { EXPECT_TRUE(ReadAll(p.readEnd(), bytes).ok()); });
    const HostStatus status = WriteAll(p.writeEnd(), text, WriteOptions{.stallTimeoutMs = 5000});
    p.CloseWrite();
    reader.join();
    EXPECT_TRUE(status.ok()) << status.Reason();
    EXPECT_TRUE(bytes == text);
}

TEST(HostIo, ASocketWhoseReaderHasGoneFailsWithoutASignal) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    close(ends[1]);
    // Were SIGPIPE raised, its default action would end this test's process.
    const HostStatus status = WriteAll(ends[0], "job", WriteOptions{.socket = true});
    close(ends[0]);
    EXPECT_EQ(status.error, EPIPE) << status.Reason();
}

// Whether a write can still reach a reader: only a pipe or socket whose other end has gone
// answers no.
TEST(HostIo, AReaderThatHasGoneIsSeenWithoutWriting) {
    struct Case {
        const char* what;
        std::function<bool()> gone; // asks about a descriptor made for the case
        bool expected;
    };
    const Case kCases[] = {
        {"a pipe that is read",
         [] {
             Pipe p;
             return ReaderGone(p.writeEnd());
         },
         false},
        {"a pipe whose reader has gone",
         [] {
             Pipe p;
             p.CloseRead();
             return ReaderGone(p.writeEnd());
         },
         true},
        {"a full pipe that is read",
         [] {
             Pipe p;
             fcntl(p.writeEnd(), F_SETFL, O_NONBLOCK);
             WriteAll(p.writeEnd(), Numbered(1 << 20), WriteOptions{.stallTimeoutMs = 0});
             return ReaderGone(p.writeEnd());
         },
         false},
        {"a socket whose peer has closed",
         [] {
             int ends[2];
             if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
                 return false;
             }
             close(ends[1]);
             const bool gone = ReaderGone(ends[0]);
             close(ends[0]);
             return gone;
         },
         true},
        {"a file",
         [] {
             const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
             const bool gone = ReaderGone(fd);
             close(fd);
             return gone;
         },
         false},
        {"a descriptor that is not open", [] { return ReaderGone(-1); }, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.gone(), c.expected) << c.what;
    }
}

TEST(HostIo, FailuresCarryTheHostsError) {
    const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    std::string bytes;
    const HostStatus read = ReadAll(directory, bytes);
    close(directory);
    EXPECT_EQ(read.error, EISDIR);
    EXPECT_EQ(read.Reason(), "Is a directory");

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const HostStatus written = WriteAll(full, "x");
    close(full);
    EXPECT_EQ(written.error, ENOSPC);
    EXPECT_EQ(written.Reason(), "No space left on device");

    EXPECT_TRUE(HostStatus{}.ok());
    EXPECT_EQ(HostStatus{}.Reason(), "");
}

TEST(HostIo, AWaitForReadingEndsWhenADescriptorHasSomethingOrItsWriterHasGone) {
    struct Case {
        const char* what;
        std::function<void(Pipe& first, Pipe& second)> prepare;
        bool ready;
    };
    const Case kCases[] = {
        {"nothing written", [](Pipe&, Pipe&) {}, false},
        {"a byte in the second", [](Pipe&, Pipe& second) { WriteAll(second.writeEnd(), "k"); },
         true},
        {"the first's writer gone", [](Pipe& first, Pipe&) { first.CloseWrite(); }, true},
    };
    for (const Case& c : kCases) {
        Pipe first;
        Pipe second;
        c.prepare(first, second);
        const std::vector<int> fds = {first.readEnd(), second.readEnd()};
        EXPECT_EQ(WaitReadable(fds, 0), c.ready) << c.what << ", only looking";
        EXPECT_EQ(WaitReadable(fds, 20000), c.ready) << c.what << ", waiting a little";
    }
    EXPECT_FALSE(WaitReadable({}, 1000)) << "nothing to wait for";
}

TEST(HostIo, ASignalEndsAWaitForReading) {
    InterruptingSignal signal;
    Pipe pipe;
    // Without the signal the wait would end only when the byte comes, after the signals.
    std::thread interrupter = InterruptThenRelease(pthread_self(), [&pipe] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        WriteAll(pipe.writeEnd(), "k");
    });
    EXPECT_FALSE(WaitReadable({pipe.readEnd()}, std::nullopt));
    interrupter.join();
    EXPECT_GE(InterruptingSignal::count(), 1);
    EXPECT_TRUE(WaitReadable({pipe.readEnd()}, std::nullopt)) << "the byte that came after";
}

} // namespace
} // namespace qb
