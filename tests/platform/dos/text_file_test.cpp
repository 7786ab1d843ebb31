// Text files: the three line ends, the DOS end-of-file mark, lines of at most a limit,
// comma-separated items and numbers, how writing and appending pick and create files, and that
// unexpected failures end the program with a message naming the file.
#include "dos/text_file.h"

#include "full_disk.h"
#include "host/program_end.h"
#include "scratch_directory.h"
#include "time_limited_child.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using testing::FullDisk;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteBytes;

using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
protected:
    TextFile OpenWith(const std::string& bytes, const std::string& name = "IN.TXT") {
        WriteBytes(dir / name, bytes);
        files.Invalidate();
        TextFile file;
        file.Open(files, name, TextFile::Mode::Read);
        return file;
    }
    // What the file shows in printable form, for failure messages.
    static std::string Shown(const std::string& bytes) {
        std::string out;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", b);
                out += hex;
            } else {
                out += c;
            }
        }
        return out;
    }

    ScratchDirectory dir;
    DosFiles files{dir.path()};
};

TEST_F(TextFileTest, LinesEndAtCrLfLfOrCrAndAtTheEndMark) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case kCases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}}, // no final line end
        {"one\ntwo\n", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"one\n\rtwo", {"one", "", "two"}}, // LF then a lone CR: an empty line between
        {"one\r\r\ntwo", {"one", "", "two"}},
        {"\r\n\r\n", {"", ""}},
        {"one\r\n\x1A", {"one"}}, // the end mark is not text
        {"one\x1A", {"one"}},
        {"\x1A", {}},
        {"a\x1A"
         "b\r\n",
         {"a\x1A"
          "b"}}, // an end mark that is not the last byte is text
        {"a\r\n\x1A\x1A", {"a", "\x1A"}},
        {"  blanks kept  \r\n", {"  blanks kept  "}},
        {std::string("\x80\xB0\xFF\x00z\r\n", 7), {std::string("\x80\xB0\xFF\x00z", 5)}},
    };
    for (const Case& c : kCases) {
        TextFile file = OpenWith(c.bytes);
        Lines lines;
        while (!file.AtEnd() && lines.size() < 10) {
            lines.push_back(file.ReadLine());
        }
        file.Close();
        EXPECT_EQ(lines, c.lines) << "file " << Shown(c.bytes);
    }
}

TEST_F(TextFileTest, LineEndSplitAcrossReadChunks) {
    // The reader takes 64 KiB at a time: put the CR at the end of the first chunk and the LF
    // at the start of the next, and a long line across the boundary after it.
    const std::string first(65535, 'a');
    const std::string second(70000, 'b');
    TextFile file = OpenWith(first + "\r\n" + second + "\r\nend");
    EXPECT_EQ(file.ReadLine(), first);
    EXPECT_EQ(file.ReadLine(), second);
    EXPECT_EQ(file.ReadLine(), "end");
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(TextFileTest, EndMarkSplitAcrossReadChunks) {
    const std::string first(65535, 'a');
    TextFile file = OpenWith(first + "\x1A"
                                     "b");
    EXPECT_EQ(file.ReadLine(), first + "\x1A"
                                       "b");
    TextFile marked = OpenWith(first + "\x1A", "MARKED.TXT");
    EXPECT_EQ(marked.ReadLine(), first);
    EXPECT_TRUE(marked.AtEnd());
}

// Lines of at most so many bytes: a longer one is refused where it stands, and the reads go
// on no further into it than the limit and a line end need.
TEST_F(TextFileTest, LinesOfAtMostALimit) {
    using Read = std::optional<std::string>;
    struct Case {
        std::string bytes;
        std::vector<Read> reads; // with a limit of 4 bytes, until the end or a refusal
    };
    const Case kCases[] = {
        {"abcd\r\nef", {"abcd", "ef"}},
        {"abcd", {"abcd"}},
        {"abcd\x1A", {"abcd"}}, // the end mark is not text
        {"abcd\r", {"abcd"}},
        {"abcd\rx", {"abcd", "x"}},
        {"ab\x1A"
         "d\r\n",
         {"ab\x1A"
          "d"}}, // an end mark that is not the last byte is text
        {"\r\n\n\r", {"", "", ""}},
        {"abcde", {std::nullopt}},
        {"abcde\r\nf", {std::nullopt}},
        {"ab\nabcdef\nab", {"ab", std::nullopt}},
    };
    for (const Case& c : kCases) {
        TextFile file = OpenWith(c.bytes);
        std::vector<Read> reads;
        while (!file.AtEnd() && reads.size() < 10) {
            reads.push_back(file.ReadLineOfAtMost(4));
            if (!reads.back()) {
                break;
            }
        }
        EXPECT_EQ(reads, c.reads) << "file " << Shown(c.bytes);
    }
    // Across the reader's 64 KiB chunks, a line end split over two of them.
    const std::string first(65535, 'a');
    TextFile file = OpenWith(first + "\r\n" + std::string(70000, 'b') + "\r\nend");
    EXPECT_EQ(file.ReadLineOfAtMost(65535), first);
    EXPECT_EQ(file.ReadLineOfAtMost(69999), std::nullopt);
    TextFile whole = OpenWith(first);
    EXPECT_EQ(whole.ReadLineOfAtMost(SIZE_MAX), first);
    EXPECT_THROW(whole.ReadLineOfAtMost(4), FatalError) << "past the end";
}

TEST_F(TextFileTest, ReadingPastTheEndEndsTheProgram) {
    TextFile file = OpenWith("only\r\n\x1A");
    EXPECT_EQ(file.ReadLine(), "only");
    EXPECT_THROW(file.ReadLine(), FatalError);
    EXPECT_THROW(file.ReadField(), FatalError);
}

TEST_F(TextFileTest, CommaSeparatedItems) {
    struct Case {
        std::string bytes;
        Lines items;
    };
    const Case kCases[] = {
        {"1\r\n", {"1"}},
        {"   0\r\n", {"0"}}, // leading blanks skipped
        {"\t 2,3", {"2", "3"}},
        {"a , b \r\nc", {"a", "b", "c"}}, // trailing blanks of an item dropped
        {"\"Hello, world\",next\r\n", {"Hello, world", "next"}},
        {"  \"  quoted blanks  \"  ,x", {"  quoted blanks  ", "x"}},
        {"\"ATDT\"junk,\";H1M1\"\r\n", {"ATDT", ";H1M1"}},
        {"\"no end", {"no end"}},
        {",x", {"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"\r\n\r\n  x\r\n", {"x"}}, // line ends before an item skipped
        {"one\ntwo\rthree", {"one", "two", "three"}},
        {"1\x1A", {"1"}},
        {"1\x1A"
         "2",
         {"1\x1A"
          "2"}},
        {"1, 2400 ,ATDT,;H1M1,ATH\r\n", {"1", "2400", "ATDT", ";H1M1", "ATH"}},
    };
    for (const Case& c : kCases) {
        TextFile file = OpenWith(c.bytes);
        Lines items;
        for (size_t i = 0; i < c.items.size(); ++i) {
            items.push_back(file.ReadField());
        }
        EXPECT_EQ(items, c.items) << "file " << Shown(c.bytes);
        EXPECT_TRUE(file.AtEnd()) << "file " << Shown(c.bytes);
    }
}

TEST_F(TextFileTest, NoItemLeftEndsTheProgram) {
    for (const std::string bytes : {"", "   \r\n\r\n", "\x1A", "a,b"}) {
        TextFile file = OpenWith(bytes);
        if (bytes == "a,b") {
            file.ReadField();
            file.ReadField();
        }
        EXPECT_THROW(file.ReadField(), FatalError) << "file " << Shown(bytes);
    }
}

TEST_F(TextFileTest, NumericItems) {
    struct Case {
        std::string bytes;
        std::vector<int16_t> numbers;
    };
    const Case kCases[] = {
        {"3\r\n", {3}},          {"  2\r\n", {2}},
        {" -12 ,7", {-12, 7}},   {"+7", {7}},
        {"12 34\r\n", {12, 34}}, // a blank ends a number
        {"12abc", {12}},         {"abc\r\n5", {0, 5}},
        {"\"4\"", {4}},          {"32767,-32768", {32767, -32768}},
        {"0012", {12}},
    };
    for (const Case& c : kCases) {
        TextFile file = OpenWith(c.bytes);
        std::vector<int16_t> numbers;
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            numbers.push_back(file.ReadNumber());
        }
        EXPECT_EQ(numbers, c.numbers) << "file " << Shown(c.bytes);
        EXPECT_TRUE(file.AtEnd()) << "file " << Shown(c.bytes);
    }
    for (const std::string bytes : {"32768", "-32769", "99999999999", ""}) {
        TextFile file = OpenWith(bytes);
        EXPECT_THROW(file.ReadNumber(), FatalError) << "file " << Shown(bytes);
    }
}

// A huge item (a settings file of gigabytes, say) is read only as far as an item can reach:
// it ends after kMaxItemBytes, and what follows is left for the next read.
TEST_F(TextFileTest, AnItemEndsAfterItsLimit) {
    const std::string huge(3 * kMaxItemBytes + 10, '1');
    struct Case {
        const char* what;
        std::string bytes;
        Lines items;
    };
    const Case kCases[] = {
        {"just within",
         std::string(kMaxItemBytes, 'a') + ",b",
         {std::string(kMaxItemBytes, 'a'), "b"}},
        {"one past",
         std::string(kMaxItemBytes + 1, 'a') + ",b",
         {std::string(kMaxItemBytes, 'a'), "a", "b"}},
        {"quoted",
         "\"" + std::string(kMaxItemBytes + 2, 'q') + "\",b",
         {std::string(kMaxItemBytes, 'q'), "qq\"", "b"}},
    };
    for (const Case& c : kCases) {
        TextFile file = OpenWith(c.bytes);
        Lines items;
        for (size_t i = 0; i < c.items.size(); ++i) {
            items.push_back(file.ReadField());
        }
        EXPECT_EQ(items, c.items) << c.what;
        EXPECT_TRUE(file.AtEnd()) << c.what;
    }
    TextFile file = OpenWith(huge);
    EXPECT_EQ(file.ReadField().size(), kMaxItemBytes);
    TextFile number = OpenWith(huge);
    EXPECT_THROW(number.ReadNumber(), FatalError);
}

TEST_F(TextFileTest, ReadFindsTheFileWithoutRegardToCase) {
    WriteBytes(dir / "jan593.not", "note\r\n");
    TextFile file;
    file.Open(files, "JAN593.NOT", TextFile::Mode::Read);
    EXPECT_EQ(file.path(), dir / "jan593.not");
    EXPECT_EQ(file.ReadLine(), "note");
}

TEST_F(TextFileTest, OpeningAMissingFileForReadingNamesItAndTheReason) {
    TextFile file;
    try {
        file.Open(files, "JAN593.NOT", TextFile::Mode::Read);
        FAIL() << "no error";
    } catch (const FatalError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("JAN593.NOT"), std::string::npos) << message;
        EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
    EXPECT_FALSE(file.isOpen());
}

TEST_F(TextFileTest, WriteReplacesTheFileOfThatNameOrCreatesOneAsGiven) {
    WriteBytes(dir / "jan593.not", "a much longer old text\r\n");
    EXPECT_TRUE(files.FileExists("JAN593.NOT"));
    TextFile file;
    file.Open(files, "JAN593.NOT", TextFile::Mode::Write);
    file.WriteLine("new");
    file.WriteLine("");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "jan593.not"), "new\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "JAN593.NOT"));

    file.Open(files, "FEB1093.NOT", TextFile::Mode::Write);
    file.Write("raw\x1A");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "FEB1093.NOT"), "raw\x1A");
    // The new file is seen at once, whatever the directory's time stamp says.
    EXPECT_TRUE(files.FileExists("feb1093.not"));

    file.Open(files, "EMPTY.NOT", TextFile::Mode::Write);
    file.Close();
    EXPECT_TRUE(files.FileExists("EMPTY.NOT"));
    EXPECT_EQ(ReadBytes(dir / "EMPTY.NOT"), "");
}

TEST_F(TextFileTest, AppendAddsAfterTheDataAndInFrontOfAFinalEndMark) {
    TextFile file;
    file.Open(files, "LOG.TXT", TextFile::Mode::Append); // created when missing
    file.WriteLine("one");
    file.Close();
    WriteBytes(dir / "LOG.TXT", ReadBytes(dir / "LOG.TXT") + "\x1A");
    file.Open(files, "log.txt", TextFile::Mode::Append);
    file.WriteLine("two");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "LOG.TXT"), "one\r\ntwo\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
}

TEST_F(TextFileTest, WriteFailuresEndTheProgram) {
    TextFile file;
    EXPECT_THROW(file.Open(files, "NOSUCH/NEW.NOT", TextFile::Mode::Write), FatalError);
    EXPECT_THROW(file.Open(files, "", TextFile::Mode::Write), FatalError);

    // A full disk takes the bytes into the buffer and refuses them when they are flushed.
    file.Open(files, "FULL.NOT", TextFile::Mode::Write);
    file.Write(std::string(100, 'x'));
    try {
        const FullDisk full;
        file.Close();
        FAIL() << "no error";
    } catch (const FatalError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(dir / "FULL.NOT"), std::string::npos) << message;
        EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    }
}

// A pipe, a device or a folder where a file is expected: each mode refuses it at once, naming
// it, and leaves it as it was; nothing is created beside it under the name as given. Each open
// runs in a child with a time limit, since the fault is an open that waits for a pipe's other
// end for ever.
TEST_F(TextFileTest, WhatIsNotARegularFileIsRefusedByNameAndNeverWaitedFor) {
    ASSERT_EQ(mkfifo((dir / "LASTNUM.DAT").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "vmodem.dat").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "FOLDER.DAT");
    std::filesystem::create_symlink("/dev/null", dir / "NULL.DAT");
    struct Case {
        const char* name;
        TextFile::Mode mode;
        std::string path;  // as the message names it
        const char* words; // the reason it gives
    };
    const std::string kPipe = "it is not a regular file";
    const Case kCases[] = {
        {"LASTNUM.DAT", TextFile::Mode::Write, dir / "LASTNUM.DAT", kPipe.c_str()},
        {"LASTNUM.DAT", TextFile::Mode::Append, dir / "LASTNUM.DAT", kPipe.c_str()},
        {"LASTNUM.DAT", TextFile::Mode::Read, dir / "LASTNUM.DAT", kPipe.c_str()},
        {"VMODEM.DAT", TextFile::Mode::Write, dir / "vmodem.dat", kPipe.c_str()},
        {"VMODEM.DAT", TextFile::Mode::Read, dir / "vmodem.dat", kPipe.c_str()},
        {"NULL.DAT", TextFile::Mode::Write, dir / "NULL.DAT", kPipe.c_str()},
        {"NULL.DAT", TextFile::Mode::Read, dir / "NULL.DAT", kPipe.c_str()},
        {"FOLDER.DAT", TextFile::Mode::Write, dir / "FOLDER.DAT", "it is a folder"},
        {"FOLDER.DAT", TextFile::Mode::Read, dir / "FOLDER.DAT", "it is a folder"},
    };
    for (const Case& c : kCases) {
        const std::string what =
            std::string(c.name) + " mode " + std::to_string(static_cast<int>(c.mode));
        const testing::ChildEnd end = testing::RunInChildWithin(5, [&] {
            TextFile file;
            try {
                file.Open(files, c.name, c.mode);
            } catch (const FatalError& e) {
                std::fputs(e.what(), stderr);
                return 0;
            }
            return 1;
        });
        EXPECT_FALSE(end.timedOut) << what << ": the open waited";
        EXPECT_EQ(end.status, 0) << what << ": opened";
        EXPECT_NE(end.err.find(c.path + ": " + c.words), std::string::npos)
            << what << ": " << end.err;
    }
    EXPECT_EQ(std::filesystem::status(dir / "LASTNUM.DAT").type(),
              std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(dir / "VMODEM.DAT")) << "no second file beside the pipe";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "FOLDER.DAT"));
}

TEST_F(TextFileTest, LongOutputGoesOutWholeAndInOrder) {
    // Several times what the writer collects before handing it to the host, in pieces of
    // every size, with a line far longer than the reader's buffer among them.
    std::string expected;
    TextFile file;
    file.Open(files, "LONG.TXT", TextFile::Mode::Write);
    for (int i = 0; i < 3000; ++i) {
        const std::string line = std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.');
        file.WriteLine(line);
        expected += line + "\r\n";
    }
    const std::string huge(300'000, 'h');
    file.Write(huge);
    expected += huge;
    file.Close();
    const std::string written = ReadBytes(dir / "LONG.TXT");
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);

    file.Open(files, "LONG.TXT", TextFile::Mode::Read);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(file.ReadLine(),
                  std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.'));
    }
    EXPECT_TRUE(file.ReadLine() == huge);
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(TextFileTest, AFileLeftOpenOrMovedKeepsWhatWasWritten) {
    {
        TextFile file;
        file.Open(files, "LEFT.TXT", TextFile::Mode::Write);
        file.WriteLine("kept");
    }
    EXPECT_EQ(ReadBytes(dir / "LEFT.TXT"), "kept\r\n");

    TextFile first;
    first.Open(files, "MOVED.TXT", TextFile::Mode::Write);
    first.WriteLine("one");
    TextFile second = std::move(first);
    EXPECT_FALSE(first.isOpen());
    second.WriteLine("two");
    second.Close();
    EXPECT_EQ(ReadBytes(dir / "MOVED.TXT"), "one\r\ntwo\r\n");

    // Opening another file first finishes the one open before.
    second.Open(files, "A.TXT", TextFile::Mode::Append);
    second.WriteLine("a");
    second.Open(files, "B.TXT", TextFile::Mode::Write);
    second.Close();
    EXPECT_EQ(ReadBytes(dir / "A.TXT"), "a\r\n");
}

TEST_F(TextFileTest, WrongDirectionEndsTheProgram) {
    TextFile file = OpenWith("x\r\n");
    EXPECT_THROW(file.WriteLine("y"), FatalError);
    file.Open(files, "OUT.TXT", TextFile::Mode::Write);
    EXPECT_THROW(file.ReadLine(), FatalError);
    file.Close();
    EXPECT_THROW(file.ReadLine(), FatalError); // closed
}

TEST_F(TextFileTest, WholeFileLines) {
    WriteBytes(dir / "dmacro.dat", "A         1-800-555-0100\r\nB\r\n\x1A");
    EXPECT_EQ(ReadWholeFileLines(files, "DMACRO.DAT"), (Lines{"A         1-800-555-0100", "B"}));
    EXPECT_THROW(ReadWholeFileLines(files, "MISSING.DAT"), FatalError);
}

} // namespace
} // namespace qb
