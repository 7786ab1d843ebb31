// One host file by its path: what a path names, reading within a limit, replacing (beside and
// renamed, or in place for hard links and closed folders), the read-only mark, stale fresh
// files of killed saves, deleting exactly one file, and rescue copies. The read-only mark is
// the owner's write bit, so those cases hold for root too.
#include "host/host_file.h"

#include "scratch_directory.h"
#include "time_limited_child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::EnvironmentGuard;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

// Every entry of a folder, hidden ones too; folders end in "/".
std::set<std::string> EntrySetOf(const std::string& path) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    return names;
}

// The same, sorted and joined by blanks.
std::string EntriesOf(const std::string& path) {
    const std::set<std::string> names = EntrySetOf(path);
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The id of a process that has ended: a child that exits at once, waited for.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// "note" made a link to `to`, in the place of whatever it was.
void LinkNoteTo(const ScratchDirectory& dir, const char* to) {
    std::filesystem::remove(dir / "note");
    std::filesystem::create_symlink(to, dir / "note");
}

const char* KindName(HostFileKind kind) {
    switch (kind) {
    case HostFileKind::Missing:
        return "missing";
    case HostFileKind::Regular:
        return "regular";
    case HostFileKind::Directory:
        return "directory";
    case HostFileKind::Other:
        return "other";
    case HostFileKind::Unreachable:
        return "unreachable";
    }
    return "?";
}

TEST(HostFile, InspectTellsWhatAPathNames) {
    ScratchDirectory dir;
    WriteBytes(dir / "file", "12345");
    WriteBytes(dir / "locked", "x");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("file", dir / "link");
    std::filesystem::create_symlink("gone", dir / "dangling");
    ASSERT_EQ(link((dir / "file").c_str(), (dir / "second").c_str()), 0);
    struct Case {
        std::string path;
        HostFileKind kind;
        bool readOnly;
        uint64_t links;
    };
    const Case kCases[] = {
        {dir / "file", HostFileKind::Regular, false, 2},
        {dir / "second", HostFileKind::Regular, false, 2},
        {dir / "link", HostFileKind::Regular, false, 2},
        {dir / "locked", HostFileKind::Regular, true, 1},
        {dir / "folder", HostFileKind::Directory, false, 2},
        {dir / "pipe", HostFileKind::Other, false, 1},
        {"/dev/null", HostFileKind::Other, false, 1},
        {dir / "missing", HostFileKind::Missing, false, 0},
        {dir / "dangling", HostFileKind::Missing, false, 0},
        {dir / "nofolder/x", HostFileKind::Missing, false, 0},
        {dir / "file/x", HostFileKind::Unreachable, false, 0},
    };
    for (const Case& c : kCases) {
        const HostFileInfo info = InspectHostFile(c.path);
        EXPECT_STREQ(KindName(info.kind), KindName(c.kind)) << c.path;
        EXPECT_EQ(info.stamp.exists, c.kind == HostFileKind::Regular) << c.path;
        if (c.kind != HostFileKind::Missing && c.kind != HostFileKind::Unreachable) {
            EXPECT_EQ(info.readOnly, c.readOnly) << c.path;
            EXPECT_EQ(info.links, c.links) << c.path;
        }
    }
    EXPECT_EQ(InspectHostFile(dir / "file").stamp.size, 5);
    EXPECT_EQ(InspectHostFile(dir / "file/x").status.error, ENOTDIR);
}

TEST(HostFile, AStampChangesWithTheFile) {
    ScratchDirectory dir;
    const std::string path = dir / "note";
    WriteBytes(path, "one");
    const FileStamp loaded = InspectHostFile(path).stamp;
    EXPECT_EQ(InspectHostFile(path).stamp, loaded) << "nothing changed";

    struct Case {
        const char* what;
        void (*change)(const std::string& path);
    };
    static const Case kCases[] = {
        {"rewritten with the same length",
         [](const std::string& p) {
             WriteBytes(p, "two");
             // The same second and size: the nanoseconds of the time tell.
         }},
        {"grown", [](const std::string& p) { WriteBytes(p, "longer text"); }},
        {"replaced by another file",
         [](const std::string& p) {
             WriteBytes(p + ".new", "one");
             std::filesystem::rename(p + ".new", p);
         }},
        {"removed", [](const std::string& p) { std::filesystem::remove(p); }},
    };
    for (const Case& c : kCases) {
        WriteBytes(path, "one");
        const FileStamp before = InspectHostFile(path).stamp;
        // A time stamp older than any write from now on.
        const timespec past[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
        const FileStamp aged = InspectHostFile(path).stamp;
        EXPECT_NE(aged, before) << c.what << ": the time is part of the stamp";
        c.change(path);
        EXPECT_NE(InspectHostFile(path).stamp, aged) << c.what;
    }
}

// Only a regular file opens, for reading, writing or creating; anything else in its place is
// refused at once and left as it was, a pipe whichever end it has, a device without being
// opened. A file that opens reads and writes as a blocking one. Each open is a child process
// with a time limit, since the fault is an open that waits for a pipe's other end for ever.
TEST(HostFile, OpensARegularFileOnlyAndNeverWaits) {
    ScratchDirectory dir;
    WriteBytes(dir / "file", "12345");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "read pipe").c_str(), 0644), 0);
    const int reader = open((dir / "read pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::filesystem::create_symlink("pipe", dir / "link to pipe");
    std::filesystem::create_symlink("/dev/null", dir / "null");
    std::filesystem::create_directory(dir / "folder");
    const std::string socketPath = dir / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* leaf;
        int flags;
        int error;
        const char* reason; // when refused
    };
    const char* const kNotAFile = "it is not a regular file";
    const Case kCases[] = {
        {"file", O_RDONLY, 0, ""},
        {"file", O_WRONLY | O_APPEND, 0, ""},
        {"new", O_WRONLY | O_CREAT | O_TRUNC, 0, ""},
        {"missing", O_RDONLY, ENOENT, "No such file or directory"},
        {"pipe", O_RDONLY, EINVAL, kNotAFile},
        {"pipe", O_WRONLY | O_CREAT | O_TRUNC, EINVAL, kNotAFile},
        {"pipe", O_RDWR | O_CREAT | O_APPEND, EINVAL, kNotAFile},
        {"read pipe", O_WRONLY | O_APPEND, EINVAL, kNotAFile},
        {"link to pipe", O_WRONLY | O_CREAT, EINVAL, kNotAFile},
        {"null", O_WRONLY, EINVAL, kNotAFile},
        {"socket", O_WRONLY | O_CREAT, EINVAL, kNotAFile},
        {"folder", O_RDONLY, EISDIR, "it is a folder"},
        {"folder", O_WRONLY | O_CREAT, EISDIR, "it is a folder"},
    };
    for (const Case& c : kCases) {
        const std::string path = dir / c.leaf;
        const testing::ChildEnd end = testing::RunInChildWithin(5, [&] {
            int fd = 0;
            const HostStatus status = OpenHostFile(path, c.flags, 0644, fd);
            std::fputs(status.Reason().c_str(), stderr);
            if (status.ok() != (fd >= 0)) {
                return 100;
            }
            if (fd >= 0 && (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0) {
                return 101;
            }
            return status.error;
        });
        EXPECT_FALSE(end.timedOut) << c.leaf << ": the open waited";
        EXPECT_EQ(end.status, c.error) << c.leaf << " (100: fd and status disagree, 101: the "
                                       << "descriptor does not block): " << end.err;
        EXPECT_EQ(end.err, c.reason) << c.leaf;
    }
    char got[16] = {};
    EXPECT_LE(read(reader, got, sizeof got), 0) << "the pipe got " << got;
    close(reader);
    close(listener);
    EXPECT_EQ(ReadBytes(dir / "file"), "12345");
    EXPECT_EQ(std::filesystem::status(dir / "new").type(), std::filesystem::file_type::regular);
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::status(dir / "socket").type(), std::filesystem::file_type::socket);
}

TEST(HostFile, ReadsWithinALimit) {
    ScratchDirectory dir;
    WriteBytes(dir / "ten", "0123456789");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::string path;
        size_t limit;
        int error;
        std::string bytes;
    };
    const Case kCases[] = {
        {dir / "ten", 10, 0, "0123456789"},
        {dir / "ten", 100, 0, "0123456789"},
        {dir / "ten", 9, EFBIG, ""},
        {dir / "pipe", 100, EINVAL, ""}, // not waited for: no writer will come
        {dir / "folder", 100, EISDIR, ""},
        {dir / "missing", 100, ENOENT, ""},
    };
    for (const Case& c : kCases) {
        std::string bytes = "stale";
        const HostStatus status = ReadHostFile(c.path, bytes, c.limit);
        EXPECT_EQ(status.error, c.error)
            << c.path << " within " << c.limit << ": " << status.Reason();
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
    std::string bytes;
    EXPECT_EQ(ReadHostFile(dir / "ten", bytes, 9).Reason(), "it is larger than 9 bytes");
    WriteBytes(dir / "big", std::string(3 * 1024 * 1024 + 1, 'b'));
    EXPECT_EQ(ReadHostFile(dir / "big", bytes, 3 * 1024 * 1024).Reason(), "it is larger than 3 MB");
}

// Each case starts from a folder holding "note" ("old text") and acts on one path in it.
TEST(HostFile, ReplaceRespectsTheFile) {
    ScratchDirectory state; // where saves in place keep the old text meanwhile
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    struct Case {
        const char* what;
        void (*setUp)(const ScratchDirectory& dir);
        std::string name; // the path given, inside the folder
        int error;        // 0: replaced
        std::string entries;
        // After the save: the bytes under each of these names ("" for none).
        std::vector<std::pair<std::string, std::string>> files;
        bool sameInode; // "note" is the file it was (written in place)
    };
    const std::string kNew = "new text, longer than the old one\r\n";
    const Case kCases[] = {
        {.what = "a plain file is replaced beside and renamed",
         .setUp = [](const ScratchDirectory&) {},
         .name = "note",
         .error = 0,
         .entries = "note",
         .files = {{"note", kNew}},
         .sameInode = false},
        {.what = "a missing file is created",
         .setUp = [](const ScratchDirectory&) {},
         .name = "other",
         .error = 0,
         .entries = "note other",
         .files = {{"note", "old text"}, {"other", kNew}},
         .sameInode = true},
        {.what = "a read-only file stays as it was",
         .setUp = [](const ScratchDirectory& d) { chmod((d / "note").c_str(), 0444); },
         .name = "note",
         .error = EACCES,
         .entries = "note",
         .files = {{"note", "old text"}},
         .sameInode = true},
        {.what = "readable by its owner only, still read-only",
         .setUp = [](const ScratchDirectory& d) { chmod((d / "note").c_str(), 0500); },
         .name = "note",
         .error = EACCES,
         .entries = "note",
         .files = {{"note", "old text"}},
         .sameInode = true},
        {.what = "through a link the file it names is replaced and the link stays",
         .setUp =
             [](const ScratchDirectory& d) { EXPECT_EQ(symlink("note", (d / "link").c_str()), 0); },
         .name = "link",
         .error = 0,
         .entries = "link note",
         .files = {{"note", kNew}, {"link", kNew}},
         .sameInode = false},
        {.what = "a link to a read-only file is refused",
         .setUp =
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(symlink("note", (d / "link").c_str()), 0);
                 chmod((d / "note").c_str(), 0444);
             },
         .name = "link",
         .error = EACCES,
         .entries = "link note",
         .files = {{"note", "old text"}},
         .sameInode = true},
        {.what = "a dangling link creates the file it names",
         .setUp =
             [](const ScratchDirectory& d) { EXPECT_EQ(symlink("made", (d / "link").c_str()), 0); },
         .name = "link",
         .error = 0,
         .entries = "link made note",
         .files = {{"made", kNew}, {"note", "old text"}},
         .sameInode = true},
        {.what = "hard links are written in place and stay one file",
         .setUp =
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(link((d / "note").c_str(), (d / "twin").c_str()), 0);
             },
         .name = "twin",
         .error = 0,
         .entries = "note twin",
         .files = {{"note", kNew}, {"twin", kNew}},
         .sameInode = true},
        {.what = "a pipe is not replaced by a file",
         .setUp = [](const ScratchDirectory& d) { mkfifo((d / "pipe").c_str(), 0644); },
         .name = "pipe",
         .error = EINVAL,
         .entries = "note pipe",
         .files = {{"note", "old text"}},
         .sameInode = true},
        {.what = "a folder stays a folder",
         .setUp = [](const ScratchDirectory& d) { std::filesystem::create_directory(d / "sub"); },
         .name = "sub",
         .error = EISDIR,
         .entries = "note sub/",
         .files = {{"note", "old text"}},
         .sameInode = true},
        {.what = "a missing folder",
         .setUp = [](const ScratchDirectory&) {},
         .name = "nosuch/note",
         .error = ENOENT,
         .entries = "note",
         .files = {{"note", "old text"}},
         .sameInode = true},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        WriteBytes(dir / "note", "old text");
        c.setUp(dir);
        const ino_t before = InodeOf(dir / "note");
        const HostStatus status = ReplaceHostFile(dir / c.name, kNew);
        EXPECT_EQ(status.error, c.error) << c.what << ": " << status.Reason();
        EXPECT_EQ(EntriesOf(dir.path()), c.entries) << c.what;
        for (const auto& [name, bytes] : c.files) {
            EXPECT_EQ(ReadBytes(dir / name), bytes) << c.what << ": " << name;
        }
        EXPECT_EQ(InodeOf(dir / "note") == before, c.sameInode) << c.what;
        chmod((dir / "note").c_str(), 0644);
    }
}

TEST(HostFile, ReplaceSaysWhyInItsOwnWords) {
    ScratchDirectory dir;
    WriteBytes(dir / "note", "x");
    ASSERT_EQ(chmod((dir / "note").c_str(), 0444), 0);
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(ReplaceHostFile(dir / "note", "y").Reason(), "the file is read-only");
    EXPECT_EQ(ReplaceHostFile(dir / "sub", "y").Reason(), "it is a folder");
    EXPECT_EQ(ReplaceHostFile("", "y").error, ENOENT);
}

TEST(HostFile, InPlaceKeepsThePermissionsAndCutsToTheNewLength) {
    ScratchDirectory state; // where saves in place keep the old text meanwhile
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    ScratchDirectory dir;
    WriteBytes(dir / "note", std::string(10'000, 'o'));
    ASSERT_EQ(chmod((dir / "note").c_str(), 0640), 0);
    ASSERT_EQ(link((dir / "note").c_str(), (dir / "twin").c_str()), 0);
    ASSERT_TRUE(ReplaceHostFile(dir / "note", "short").ok());
    EXPECT_EQ(ReadBytes(dir / "twin"), "short");
    EXPECT_EQ(ModeOf(dir / "twin"), 0640u);
    ASSERT_TRUE(ReplaceHostFile(dir / "twin", "").ok());
    EXPECT_EQ(ReadBytes(dir / "note"), "");
    EXPECT_EQ(EntriesOf(dir.path()), "note twin");
}

// A write that would stop part of the way (here at the file-size limit, which stops root
// too) is refused before the first byte of a file written in place changes.
TEST(HostFile, AnInPlaceSaveThatCannotFinishChangesNothing) {
    ScratchDirectory dir;
    WriteBytes(dir / "note", "old text");
    ASSERT_EQ(link((dir / "note").c_str(), (dir / "twin").c_str()), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const HostStatus status = ReplaceHostFile(dir / "note", std::string(5000, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(status.error, EFBIG) << status.Reason();
    EXPECT_EQ(ReadBytes(dir / "note"), "old text");
    EXPECT_EQ(EntriesOf(dir.path()), "note twin");
}

TEST(HostFile, AFolderThatRefusesNewFilesStillTakesTheFileInPlace) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "a closed folder does not stop root";
    }
    ScratchDirectory state; // where saves in place keep the old text meanwhile
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    ScratchDirectory dir;
    WriteBytes(dir / "note", "old text");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const ino_t before = InodeOf(dir / "note");
    const HostStatus saved = ReplaceHostFile(dir / "note", "new");
    const HostStatus created = ReplaceHostFile(dir / "other", "new");
    chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(saved.ok()) << saved.Reason();
    EXPECT_EQ(ReadBytes(dir / "note"), "new");
    EXPECT_EQ(InodeOf(dir / "note"), before);
    EXPECT_EQ(created.error, EACCES);
    EXPECT_EQ(created.Reason(), "the folder does not allow new files");
    EXPECT_EQ(EntriesOf(dir.path()), "note");
}

// A save in place killed between writing the new text and cutting the file to its length
// leaves the new text followed by the old text's end; the old text is then whole in the state
// folder, where it stays.
TEST(HostFile, AnInPlaceSaveKilledMidwayLeavesTheOldTextInTheStateFolder) {
    ScratchDirectory dir;
    ScratchDirectory state;
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    const std::string old = std::string(100'000, 'o') + "the old end";
    WriteBytes(dir / "note", old);
    ASSERT_EQ(link((dir / "note").c_str(), (dir / "twin").c_str()), 0);
    EXPECT_EXIT(
        {
            SetInPlaceWriteHook([] { std::raise(SIGKILL); });
            ReplaceHostFile(dir / "note", "new text");
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadBytes(dir / "note"), "new text" + old.substr(8)) << "as the kill left it";
    const std::string kept = state / "quillbook";
    ASSERT_TRUE(std::filesystem::is_directory(kept)) << "nothing kept";
    const std::set<std::string> copies = EntrySetOf(kept);
    ASSERT_EQ(copies.size(), 1u) << EntriesOf(kept);
    const std::string copy = kept + "/" + *copies.begin();
    // Named after the file and its identity, which later starts look for.
    struct stat st {};
    ASSERT_EQ(stat((dir / "twin").c_str(), &st), 0);
    EXPECT_EQ(*copies.begin(),
              "note.old." + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino));
    EXPECT_EQ(ReadBytes(copy), old);
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(EntriesOf(dir.path()), "note twin");
    // Found by either name of the file, and left where it is.
    EXPECT_EQ(InterruptedSaveCopies(dir / "note"), std::vector<std::string>{copy});
    EXPECT_EQ(InterruptedSaveCopies(dir / "twin"), std::vector<std::string>{copy});
    EXPECT_EQ(ReadBytes(copy), old);
    WriteBytes(dir / "other", old);
    EXPECT_EQ(InterruptedSaveCopies(dir / "other"), std::vector<std::string>{});
}

// A save in place keeps its copy of the old text while it writes, held so that no look for
// interrupted saves takes it for one, and removes it once the new text is on disk. A copy
// that an earlier, interrupted save left stays, under its own name.
TEST(HostFile, TheOldTextCopyGoesOnceTheNewTextIsOnDisk) {
    ScratchDirectory dir;
    ScratchDirectory state;
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    WriteBytes(dir / "note", "the first text");
    ASSERT_EQ(link((dir / "note").c_str(), (dir / "twin").c_str()), 0);
    EXPECT_EXIT(
        {
            SetInPlaceWriteHook([] { std::raise(SIGKILL); });
            ReplaceHostFile(dir / "note", "cut");
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::vector<std::string> interrupted = InterruptedSaveCopies(dir / "note");
    ASSERT_EQ(interrupted.size(), 1u);
    WriteBytes(dir / "twin", "the second text");

    static std::string watched;
    static std::vector<std::string> seen;
    static std::set<std::string> stateDuring;
    watched = dir / "note";
    SetInPlaceWriteHook([] {
        seen = InterruptedSaveCopies(watched);
        stateDuring = EntrySetOf(RescueFolder());
    });
    const HostStatus saved = ReplaceHostFile(dir / "twin", "the third text");
    SetInPlaceWriteHook(nullptr);
    ASSERT_TRUE(saved.ok()) << saved.Reason();
    EXPECT_EQ(seen, interrupted) << "the running save's own copy is not listed";
    ASSERT_EQ(stateDuring.size(), 2u);
    std::string running;
    for (const std::string& name : stateDuring) {
        if (state / "quillbook/" + name != interrupted[0]) {
            running = state / "quillbook/" + name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(running)) << running;
    EXPECT_EQ(ReadBytes(dir / "note"), "the third text");
    EXPECT_EQ(InterruptedSaveCopies(dir / "twin"), interrupted);
    EXPECT_EQ(ReadBytes(interrupted[0]), "the first text");
}

// Where the old text cannot be copied first, the file is not written in place.
TEST(HostFile, AnInPlaceSaveThatCannotKeepTheOldTextChangesNothing) {
    ScratchDirectory dir;
    WriteBytes(dir / "state", "a file where the state folder would be");
    EnvironmentGuard stateHome("XDG_STATE_HOME", dir / "state");
    WriteBytes(dir / "note", "old text");
    ASSERT_EQ(link((dir / "note").c_str(), (dir / "twin").c_str()), 0);
    const HostStatus status = ReplaceHostFile(dir / "note", "new");
    EXPECT_EQ(status.error, ENOTDIR);
    EXPECT_EQ(status.Reason(), "its old text cannot be kept in the state folder first: " +
                                   HostStatus{ENOTDIR}.Reason());
    EXPECT_EQ(ReadBytes(dir / "twin"), "old text");
    EXPECT_EQ(EntriesOf(dir.path()), "note state twin");
}

TEST(HostFile, ALinkInASharedFolderIsFollowedForItsOwnerAndTheFoldersOwnerOnly) {
    constexpr uint32_t kRoot = 0;
    constexpr uint32_t kMe = 1000;
    constexpr uint32_t kOther = 1001;
    struct Case {
        const char* what;
        LinkOwners owners;
        bool follows;
    };
    const Case kCases[] = {
        {"a folder of one user, another's link",
         {.folderMode = 0755, .folderOwner = kRoot, .linkOwner = kOther, .user = kMe},
         true},
        {"written by everyone, not sticky",
         {.folderMode = 0777, .folderOwner = kRoot, .linkOwner = kOther, .user = kMe},
         true},
        {"sticky, written by its group only",
         {.folderMode = 01775, .folderOwner = kRoot, .linkOwner = kOther, .user = kMe},
         true},
        {"/tmp, another user's link",
         {.folderMode = 01777, .folderOwner = kRoot, .linkOwner = kOther, .user = kMe},
         false},
        {"/tmp, another user's link, followed by root",
         {.folderMode = 01777, .folderOwner = kRoot, .linkOwner = kOther, .user = kRoot},
         false},
        {"/tmp, my own link",
         {.folderMode = 01777, .folderOwner = kRoot, .linkOwner = kMe, .user = kMe},
         true},
        {"/tmp, the folder owner's link",
         {.folderMode = 01777, .folderOwner = kRoot, .linkOwner = kRoot, .user = kMe},
         true},
        {"a shared folder of mine, another's link",
         {.folderMode = 01777, .folderOwner = kMe, .linkOwner = kOther, .user = kMe},
         false},
        {"a shared folder of another, that user's link",
         {.folderMode = 01777, .folderOwner = kOther, .linkOwner = kOther, .user = kMe},
         true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MayFollowLink(c.owners), c.follows) << c.what;
    }
}

// A save for a file read before follows the links the path had then, and no other. Each case
// starts from a folder holding "real" and "other" and acts on "note".
TEST(HostFile, ASaveForAFileReadBeforeFollowsOnlyTheLinksItHadThen) {
    struct Case {
        const char* what;
        void (*whenRead)(const ScratchDirectory& dir);
        void (*since)(const ScratchDirectory& dir);
        int error;
        std::vector<std::pair<std::string, std::string>> files; // after the save
    };
    const Case kCases[] = {
        {.what = "a file then, a link to another file now",
         .whenRead = [](const ScratchDirectory& d) { WriteBytes(d / "note", "note"); },
         .since = [](const ScratchDirectory& d) { LinkNoteTo(d, "other"); },
         .error = ELOOP,
         .files = {{"other", "other"}, {"real", "real"}}},
        {.what = "nothing then, a dangling link now",
         .whenRead = [](const ScratchDirectory&) {},
         .since = [](const ScratchDirectory& d) { LinkNoteTo(d, "made"); },
         .error = ELOOP,
         .files = {{"other", "other"}, {"made", ""}}},
        {.what = "a link then, the same link now",
         .whenRead = [](const ScratchDirectory& d) { LinkNoteTo(d, "real"); },
         .since = [](const ScratchDirectory&) {},
         .error = 0,
         .files = {{"real", "saved"}, {"other", "other"}}},
        {.what = "a link then, one to another file now",
         .whenRead = [](const ScratchDirectory& d) { LinkNoteTo(d, "real"); },
         .since = [](const ScratchDirectory& d) { LinkNoteTo(d, "other"); },
         .error = ELOOP,
         .files = {{"real", "real"}, {"other", "other"}}},
        {.what = "a link then, and a link in the place of the file it named",
         .whenRead = [](const ScratchDirectory& d) { LinkNoteTo(d, "real"); },
         .since =
             [](const ScratchDirectory& d) {
                 std::filesystem::remove(d / "real");
                 std::filesystem::create_symlink("other", d / "real");
             },
         .error = ELOOP,
         .files = {{"other", "other"}}},
        {.what = "a link then, a file in its place now",
         .whenRead = [](const ScratchDirectory& d) { LinkNoteTo(d, "real"); },
         .since =
             [](const ScratchDirectory& d) {
                 std::filesystem::remove(d / "note");
                 WriteBytes(d / "note", "note");
             },
         .error = 0,
         .files = {{"note", "saved"}, {"real", "real"}}},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        WriteBytes(dir / "real", "real");
        WriteBytes(dir / "other", "other");
        c.whenRead(dir);
        const std::string linked = LinkedFileOf(dir / "note");
        c.since(dir);
        const HostStatus status = ReplaceHostFile(dir / "note", "saved", linked);
        EXPECT_EQ(status.error, c.error) << c.what << ": " << status.Reason();
        if (c.error == ELOOP) {
            EXPECT_EQ(status.Reason(), "a link appeared") << c.what;
        }
        for (const auto& [name, bytes] : c.files) {
            EXPECT_EQ(ReadBytes(dir / name), bytes) << c.what << ": " << name;
        }
    }
}

// In a folder that everyone may write to and whose sticky bit keeps each user's files their
// own (/tmp), another user's link to a file of ours is not followed, as the host's own rule
// for such links has it; the folder owner's link is.
TEST(HostFile, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a link owned by another user takes root to set up";
    }
    ScratchDirectory shared;
    ScratchDirectory mine;
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
    WriteBytes(mine / "ours", "our file");
    ASSERT_EQ(symlink((mine / "ours").c_str(), (shared / "note").c_str()), 0);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(lchown((shared / "note").c_str(), kNobody, kNobody), 0);
    const HostStatus planted = ReplaceHostFile(shared / "note", "planted");
    EXPECT_EQ(planted.error, EACCES) << planted.Reason();
    EXPECT_EQ(planted.Reason(), "another user's link in a shared folder");
    EXPECT_EQ(ReadBytes(mine / "ours"), "our file");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "note"));
    EXPECT_EQ(EntriesOf(shared.path()), "note");

    ASSERT_EQ(lchown((shared / "note").c_str(), 0, 0), 0);
    const HostStatus own = ReplaceHostFile(shared / "note", "ours again");
    EXPECT_TRUE(own.ok()) << own.Reason();
    EXPECT_EQ(ReadBytes(mine / "ours"), "ours again");
}

// The longest name the host takes still leaves room for the fresh file's name.
TEST(HostFile, ANameOfTheHostsFullLengthIsReplaced) {
    ScratchDirectory dir;
    const std::string name = std::string(251, 'n') + ".txt";
    WriteBytes(dir / name, "old");
    ASSERT_TRUE(ReplaceHostFile(dir / name, "new").ok());
    EXPECT_EQ(ReadBytes(dir / name), "new");
    EXPECT_EQ(EntriesOf(dir.path()), name);
}

// A save killed between writing its fresh file and the rename leaves the fresh file; the next
// save of that file removes it, unless the process that made it still runs.
TEST(HostFile, TheNextSaveRemovesFreshFilesOfDeadSaves) {
    ScratchDirectory dir;
    WriteBytes(dir / "NOTE.TXT", "old");
    WriteBytes(dir / "OTHER.TXT", "old");
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(getppid());
    for (const std::string& name : std::vector<std::string>{
             ".NOTE.TXT.~save" + dead + "-0", ".NOTE.TXT.~save" + dead + "-3",
             ".NOTE.TXT.~save" + alive + "-0", ".OTHER.TXT.~save" + dead + "-0",
             ".NOTE.TXT.~save" + dead + "-0x", ".NOTE.TXT.~savenotanumber"}) {
        WriteBytes(dir / name, "half a save");
    }
    ASSERT_TRUE(ReplaceHostFile(dir / "NOTE.TXT", "new").ok());
    // A set: the two ids' texts sort in either order (9998 after 10000).
    const std::set<std::string> left = {".NOTE.TXT.~save" + alive + "-0",
                                        ".NOTE.TXT.~save" + dead + "-0x",
                                        ".NOTE.TXT.~savenotanumber",
                                        ".OTHER.TXT.~save" + dead + "-0",
                                        "NOTE.TXT",
                                        "OTHER.TXT"};
    EXPECT_EQ(EntrySetOf(dir.path()), left);
}

TEST(HostFile, DeleteRemovesExactlyOneFile) {
    struct Case {
        const char* what;
        void (*setUp)(const ScratchDirectory& dir);
        std::string name;
        int error;
        std::string entries;
    };
    const Case kCases[] = {
        {"a file", [](const ScratchDirectory&) {}, "note", 0, "keep"},
        {"a read-only file stays",
         [](const ScratchDirectory& d) { chmod((d / "note").c_str(), 0444); }, "note", EACCES,
         "keep note"},
        {"a link goes, not what it names",
         [](const ScratchDirectory& d) { EXPECT_EQ(symlink("note", (d / "link").c_str()), 0); },
         "link", 0, "keep note"},
        {"a link to a read-only file stays",
         [](const ScratchDirectory& d) {
             EXPECT_EQ(symlink("note", (d / "link").c_str()), 0);
             chmod((d / "note").c_str(), 0444);
         },
         "link", EACCES, "keep link note"},
        {"a folder stays",
         [](const ScratchDirectory& d) { std::filesystem::create_directory(d / "sub"); }, "sub",
         EISDIR, "keep note sub/"},
        {"a pipe stays", [](const ScratchDirectory& d) { mkfifo((d / "pipe").c_str(), 0644); },
         "pipe", EINVAL, "keep note pipe"},
        {"nothing of that name", [](const ScratchDirectory&) {}, "gone", ENOENT, "keep note"},
        {"a pattern is a name like any other", [](const ScratchDirectory&) {}, "*", ENOENT,
         "keep note"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        WriteBytes(dir / "note", "n");
        WriteBytes(dir / "keep", "k");
        c.setUp(dir);
        const HostStatus status = DeleteHostFile(dir / c.name);
        EXPECT_EQ(status.error, c.error) << c.what << ": " << status.Reason();
        EXPECT_EQ(EntriesOf(dir.path()), c.entries) << c.what;
        chmod((dir / "note").c_str(), 0644);
    }
}

TEST(HostFile, RescueFolderFollowsTheStateHome) {
    struct Case {
        std::optional<std::string> stateHome;
        std::optional<std::string> home;
        std::string folder;
    };
    const Case kCases[] = {
        {"/state", "/home/u", "/state/quillbook"},
        {std::nullopt, "/home/u", "/home/u/.local/state/quillbook"},
        {"", "/home/u", "/home/u/.local/state/quillbook"},
        {"relative/state", "/home/u", "/home/u/.local/state/quillbook"}, // only absolute counts
    };
    for (const Case& c : kCases) {
        EnvironmentGuard state("XDG_STATE_HOME", c.stateHome);
        EnvironmentGuard home("HOME", c.home);
        EXPECT_EQ(RescueFolder(), c.folder) << c.stateHome.value_or("(unset)");
    }
}

TEST(HostFile, RescueCopiesTakeNoExistingName) {
    ScratchDirectory dir;
    ScratchDirectory state;
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    WriteBytes(dir / "NOTE.TXT", "the file");
    struct Case {
        std::string path; // the file the text belongs to
        std::string written;
    };
    const Case kCases[] = {
        {dir / "NOTE.TXT", dir / "NOTE.TXT.save"},
        {dir / "NOTE.TXT", dir / "NOTE.TXT.save.1"},
        {dir / "NOTE.TXT", dir / "NOTE.TXT.save.2"},
        {dir / "NEW.TXT", dir / "NEW.TXT.save"}, // no file yet
        // Its folder is gone: the state folder takes it, made for the owner only.
        {dir / "gone/X.TXT", state / "quillbook/X.TXT.save"},
        {dir / "gone/X.TXT", state / "quillbook/X.TXT.save.1"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        const std::string text = "unsaved " + std::to_string(++n);
        const RescueCopy copy = WriteRescueCopy(c.path, text);
        EXPECT_TRUE(copy.status.ok()) << c.path << ": " << copy.status.Reason();
        EXPECT_EQ(copy.path, c.written) << c.path;
        EXPECT_EQ(ReadBytes(c.written), text) << c.path;
        EXPECT_EQ(ModeOf(c.written), 0600u) << c.path;
    }
    EXPECT_EQ(ReadBytes(dir / "NOTE.TXT"), "the file");
    EXPECT_EQ(ModeOf(state / "quillbook"), 0700u);
}

TEST(HostFile, ARescueCopyOfARelativeNameSaysWhereItIsInFull) {
    ScratchDirectory dir;
    testing::CurrentDirectoryGuard inside(dir.path());
    const RescueCopy copy = WriteRescueCopy("JAN593.NOT", "text");
    ASSERT_TRUE(copy.status.ok()) << copy.status.Reason();
    EXPECT_EQ(copy.path, std::filesystem::current_path().string() + "/JAN593.NOT.save");
    EXPECT_EQ(ReadBytes(dir / "JAN593.NOT.save"), "text");
}

TEST(HostFile, AFolderThatRefusesTheRescueCopySendsItToTheStateFolder) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "a closed folder does not stop root";
    }
    ScratchDirectory dir;
    ScratchDirectory state;
    EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    WriteBytes(dir / "NOTE.TXT", "the file");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const RescueCopy copy = WriteRescueCopy(dir / "NOTE.TXT", "text");
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(copy.path, state / "quillbook/NOTE.TXT.save");
    EXPECT_EQ(ReadBytes(state / "quillbook/NOTE.TXT.save"), "text");
    EXPECT_EQ(EntriesOf(dir.path()), "NOTE.TXT");
}

} // namespace
} // namespace qb
