// The one-pass lookup of a few names: every answer written out and checked against the
// cached DosFiles lookup of the same names in the same directory (case, exact spellings
// first, folders, links, dangling links, names that are no plain name), and a missing or
// unreadable directory. Many files read at once: each result in its place. A folder listed
// once: what DosFiles lists and finds. A folder's files read by several readers: each handed
// over once, as ReadHostPath reads it, and no descriptor left open or closed that was not
// the readers' own.
#include "dos/bulk_files.h"
#include "dos/dos_files.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(BulkFiles, FindsWhatDosFilesFinds) {
    testing::ScratchDirectory dir;
    for (const char* name : {"JAN593.NOT", "jan593.not", "Feb1YY.not", "notes.txt", "A"}) {
        testing::WriteBytes(dir / name, name);
    }
    fs::create_directory(dir / "MAR1YY.NOT");
    fs::create_symlink("notes.txt", dir / "LINK.NOT");
    fs::create_symlink("missing", dir / "DEAD.NOT");
    struct Case {
        std::string name;
        std::string found; // the file's name on disk, or "" for none
    };
    const std::vector<Case> kCases = {
        {"JAN593.NOT", "JAN593.NOT"}, // the exact spelling
        {"jan593.not", "jan593.not"},
        {"Jan593.Not", "JAN593.NOT"}, // else the first in byte order
        {"FEB1YY.NOT", "Feb1YY.not"},
        {"MAR1YY.NOT", ""}, // a folder
        {"LINK.NOT", "LINK.NOT"},
        {"link.not", "LINK.NOT"},
        {"DEAD.NOT", ""},
        {"APR1YY.NOT", ""},
        {"a", "A"},
        {"*.NOT", ""},
        {"JAN59?.NOT", ""},
        {"", ""},
        {std::string("JAN593.NOT\0junk", 15), "JAN593.NOT"}, // a zero byte ends the name
        {"./JAN593.NOT", ""},                                // only plain names
        {"NOTES.TXT ", ""},
    };
    std::vector<std::string> names;
    for (const Case& c : kCases) {
        names.push_back(c.name);
    }
    const ProbedNames probed = ProbeNames(dir.path(), names);
    ASSERT_TRUE(probed.status.ok()) << probed.status.Reason();
    ASSERT_EQ(probed.paths.size(), names.size());
    DosFiles files(dir.path());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string expected = kCases[i].found.empty() ? "" : dir / kCases[i].found;
        EXPECT_EQ(probed.paths[i], expected) << kCases[i].name;
        if (names[i].find('/') == std::string::npos) {
            EXPECT_EQ(probed.paths[i], files.Resolve(names[i]).value_or(""))
                << kCases[i].name << " as DosFiles finds it";
        }
    }
    std::string bytes;
    ASSERT_TRUE(ReadHostPath(probed.paths[0], bytes).ok());
    EXPECT_EQ(bytes, "JAN593.NOT");
}

TEST(BulkFiles, MissingAndUnreadableDirectories) {
    testing::ScratchDirectory dir;
    ProbedNames probed = ProbeNames(dir / "missing", {"JAN593.NOT"});
    EXPECT_TRUE(probed.status.ok()) << "a missing folder holds no files";
    EXPECT_EQ(probed.paths, std::vector<std::string>{""});
    testing::WriteBytes(dir / "file", "");
    probed = ProbeNames(dir / "file", {"JAN593.NOT"});
    EXPECT_TRUE(probed.status.ok());
    EXPECT_EQ(probed.paths, std::vector<std::string>{""});
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::none);
    probed = ProbeNames(dir / "locked", {"JAN593.NOT"});
    EXPECT_FALSE(probed.status.ok());
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(BulkFiles, ManyFilesReadAtOnceKeepTheirOrder) {
    testing::ScratchDirectory dir;
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    for (int i = 0; i < 700; ++i) {
        // Sizes from 0 to well past one read's chunk.
        const std::string bytes(static_cast<size_t>((i * 97) % 9000),
                                static_cast<char>('a' + i % 26));
        paths.push_back(dir / ("F" + std::to_string(i)));
        contents.push_back(bytes);
        testing::WriteBytes(paths.back(), bytes);
    }
    paths.insert(paths.begin() + 350, dir / "missing");
    paths.push_back(dir.path()); // a folder
    const std::vector<HostFileRead> reads = ReadHostFiles(paths);
    ASSERT_EQ(reads.size(), paths.size());
    for (size_t i = 0, file = 0; i < paths.size(); ++i) {
        if (i == 350) {
            EXPECT_EQ(reads[i].status.error, ENOENT);
            continue;
        }
        if (i + 1 == paths.size()) {
            EXPECT_FALSE(reads[i].status.ok()) << "a folder cannot be read as a file";
            continue;
        }
        EXPECT_TRUE(reads[i].status.ok()) << paths[i];
        EXPECT_EQ(reads[i].bytes, contents[file]) << paths[i];
        ++file;
    }
    EXPECT_TRUE(ReadHostFiles({}).empty());
}

// What has taken a listed file's place is read as ReadHostPath reads it: a pipe (nobody at its
// other end, or a writer that never writes) or a device is refused without waiting on it, and
// a file that grew is read to its end.
TEST(BulkFiles, WhatTookAFilesPlaceIsRefusedAsReadHostPathRefusesIt) {
    testing::ScratchDirectory dir;
    ASSERT_EQ(mkfifo((dir / "PIPE.NOT").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "HELD.NOT").c_str(), 0644), 0);
    // Held open for writing, so that a read of it would wait for bytes.
    const int reader = open((dir / "HELD.NOT").c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open((dir / "HELD.NOT").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    const std::string grown(100'000, 'g');
    testing::WriteBytes(dir / "GROWN.NOT", grown);
    const std::vector<std::string> paths = {dir / "PIPE.NOT", dir / "HELD.NOT", "/dev/null",
                                            dir / "GROWN.NOT"};
    const std::vector<HostFileRead> reads = ReadHostFiles(paths);
    ASSERT_EQ(reads.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string bytes;
        const HostStatus alone = ReadHostPath(paths[i], bytes);
        EXPECT_EQ(reads[i].status.error, alone.error) << paths[i];
        EXPECT_EQ(reads[i].status.Reason(), alone.Reason()) << paths[i];
        EXPECT_EQ(reads[i].bytes, bytes) << paths[i];
    }
    EXPECT_FALSE(reads[0].status.ok());
    EXPECT_FALSE(reads[1].status.ok());
    EXPECT_FALSE(reads[2].status.ok());
    EXPECT_EQ(reads[3].bytes, grown);
    close(writer);
    close(reader);
}

TEST(BulkFiles, AFolderListedOnceAsDosFilesListsAndFindsIt) {
    testing::ScratchDirectory dir;
    for (const char* name :
         {"JAN593.NOT", "jan593.not", "Jan593.Not", "feb1yy.not", "Feb1YY.not", "mar2yy.Not",
          "APR3YY.NOT", "notes.txt", "Long name.NOT", "readme.notes", "B.NOT"}) {
        testing::WriteBytes(dir / name, name);
    }
    fs::create_directory(dir / "MAY4YY.NOT");
    fs::create_symlink("APR3YY.NOT", dir / "link.not");
    fs::create_symlink("missing", dir / "DEAD.NOT");
    ASSERT_EQ(mkfifo((dir / "PIPE.NOT").c_str(), 0644), 0);
    // What DosFiles says of the same folder, for every pattern of the cases.
    struct Case {
        const char* pattern;
        bool (*keep)(std::string_view dosName);
    };
    const Case kCases[] = {
        {"*.NOT", [](std::string_view n) { return n.ends_with(".NOT"); }},
        {"*.*", [](std::string_view) { return true; }},
        {"J*.NOT", [](std::string_view n) { return n.starts_with("J") && n.ends_with(".NOT"); }},
    };
    for (const Case& c : kCases) {
        std::map<std::string, std::string> listed; // DOS name to the file it stands for
        for (const FolderFile& file : ListFolderFiles(dir.path(), c.keep)) {
            EXPECT_TRUE(listed.emplace(file.dosName, file.hostName).second)
                << file.dosName << " listed twice";
        }
        DosFiles files(dir.path());
        std::map<std::string, std::string> expected;
        for (const std::string& name : files.Matches(c.pattern)) {
            expected[name] = fs::path(files.Resolve(name).value_or("")).filename().string();
        }
        EXPECT_EQ(listed, expected) << c.pattern;
    }
    EXPECT_TRUE(ListFolderFiles(dir / "missing", [](std::string_view) { return true; }).empty());
    EXPECT_TRUE(ListFolderFiles(dir / "B.NOT", [](std::string_view) { return true; }).empty());
}

// The file descriptors open in this process.
std::vector<int> OpenDescriptors() {
    std::vector<int> fds;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        fds.push_back(std::stoi(entry.path().filename().string()));
    }
    std::sort(fds.begin(), fds.end());
    return fds;
}

TEST(BulkFiles, AFoldersFilesReadByItsReaders) {
    testing::ScratchDirectory dir;
    std::vector<std::string> names;
    std::vector<std::string> contents;
    for (int i = 0; i < 500; ++i) {
        // Sizes from nothing to past a reader's first read, a few far past it.
        const size_t size =
            i % 100 == 7 ? size_t{200'000} + i : static_cast<size_t>(i * 131) % 9000;
        names.push_back("F" + std::to_string(i));
        contents.push_back(std::string(size, static_cast<char>('a' + i % 26)));
        testing::WriteBytes(dir / names.back(), contents.back());
    }
    // What cannot be read as a note among them: gone, a folder, pipes, a device.
    ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "HELD").c_str(), 0644), 0);
    const int heldReader = open((dir / "HELD").c_str(), O_RDONLY | O_NONBLOCK);
    const int heldWriter = open((dir / "HELD").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(heldWriter, 0);
    ASSERT_EQ(write(heldWriter, "waiting", 7), 7);
    fs::create_directory(dir / "FOLDER");
    fs::create_symlink("/dev/null", dir / "NULL");
    fs::create_symlink("/dev/zero", dir / "ZERO");
    for (const char* odd : {"PIPE", "HELD", "FOLDER", "NULL", "ZERO", "GONE"}) {
        names.insert(names.begin() + static_cast<long>(names.size() / 2), odd);
        contents.insert(contents.begin() + static_cast<long>(contents.size() / 2), "");
    }
    // A descriptor of the caller's that no reader may close.
    const int mine = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(mine, 0);
    const std::vector<int> before = OpenDescriptors();
    for (const unsigned readers : {1u, 2u, 4u}) {
        std::vector<int> taken(names.size(), 0);
        std::vector<HostStatus> statuses(names.size());
        std::vector<std::string> read(names.size());
        std::mutex lock;
        bool readersInRange = true;
        ReadFolderFiles(
            dir.path(), names.size(), [&names](size_t i) -> const std::string& { return names[i]; },
            readers,
            [&](unsigned reader, size_t i, const HostStatus& status, std::string_view bytes) {
                const std::lock_guard<std::mutex> guard(lock);
                readersInRange = readersInRange && reader < readers;
                ++taken[i];
                statuses[i] = status;
                read[i] = bytes;
            });
        EXPECT_TRUE(readersInRange) << readers << " readers";
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(taken[i], 1) << names[i] << " with " << readers << " readers";
            std::string alone;
            const HostStatus status = ReadHostPath(dir / names[i], alone);
            EXPECT_EQ(statuses[i].error, status.error) << names[i];
            EXPECT_EQ(statuses[i].Reason(), status.Reason()) << names[i];
            EXPECT_EQ(read[i], alone) << names[i];
            if (status.ok()) {
                EXPECT_EQ(read[i], contents[i]) << names[i];
            }
        }
        EXPECT_EQ(OpenDescriptors(), before) << readers << " readers";
        EXPECT_NE(fcntl(mine, F_GETFD), -1);
    }
    char waiting[8] = {};
    EXPECT_EQ(read(heldReader, waiting, sizeof waiting), 7) << "the pipe's bytes left in it";
    close(mine);
    close(heldWriter);
    close(heldReader);
}

} // namespace
} // namespace qb
