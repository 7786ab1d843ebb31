// The note files: the names of a day's notes, reading a file into a note's line list, saving
// beside the old file and renaming over it, keeping a long file's tail, and failures that
// leave the old note intact.
#include "datebook_fixture.h"
#include "dos/text_file.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "note_files.h"
#include "scratch_directory.h"
#include "toolkit.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

// The names in a folder, sorted, joined by blanks.
std::string ScratchDirectoryListing(const std::string& folder) {
    // The set does the sorting: a directory iterator yields entries in no specified order, so the
    // joined text could otherwise differ between runs.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    std::string joined;
    for (const std::string& n : names) {
        // The blank goes in front of the second and later names, so an empty folder gives "" and a
        // single name stands without a separator.
        joined += (joined.empty() ? "" : " ") + n;
    }
    return joined;
}

// Turns bytes into visible text so that a failed comparison can be read. CR and LF become \r and
// \n, other bytes outside 32 to 126 become two hex digits, and the rest pass through. The bytes of
// "abc", CR, LF and 0x1A print as abc\r\n\x1A.
std::string Printable(const std::string& bytes) {
    std::string out;
    // The loop variable has to be unsigned. With a signed char, 0xFF would be -1 and %02X would
    // print it sign-extended, as FFFFFFFF instead of FF.
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32 || c > 126) {
            // Backslash, x, two hex digits and the closing null take five of the eight bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Both ends are included, and the last line gets its line end too. A range with from above to
// gives "". The end argument lets a test build a tail with bare LF lines.
std::string NumberedLines(int from, int to, const char* end = "\r\n") {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += "line " + std::to_string(i) + end;
    }
    return text;
}

// Builds a full-size note list with the given texts from index 1 on, so that line n stands at
// index n. Slot 0 and the slots after the last text stay empty, as in a loaded note, which lets
// whole lists be compared. Nothing checks the index, so pass fewer than kNoteListSize texts.
NoteLines NoteOf(std::initializer_list<const char*> lines) {
    NoteLines note(kNoteListSize);
    size_t i = 1;
    for (const char* line : lines) {
        note[i++] = line;
    }
    return note;
}

// A daily name is the month's letters, the day without a leading zero and two year characters. A
// monthly note puts MMM for the month and YY for the year, so its name is the same in all months;
// a yearly note keeps the month and puts YY for the year.
TEST(NoteFiles, Names) {
    struct Case {
        NoteKind kind;
        int16_t month, day, year;
        const char* name;
    };
    // From year 10 on, the year characters are the last two digits: 12345 gives 45. The names
    // expected below 10 fit the year modulo 100, counted upwards, with the tens digit 0 to 9
    // written as A to J: 9 gives A9, -1 is 99 and gives J9, -20 is 80 and gives I0, -32768 is 32
    // and gives D2.
    static const Case kCases[] = {
        {NoteKind::Daily, 1, 5, 1993, "JAN593.NOT"},
        {NoteKind::Daily, 1, 15, 1993, "JAN1593.NOT"},
        {NoteKind::Monthly, 1, 5, 1993, "MMM5YY.NOT"},
        {NoteKind::Yearly, 1, 5, 1993, "JAN5YY.NOT"},
        {NoteKind::Yearly, 2, 29, 1996, "FEB29YY.NOT"},
        {NoteKind::Daily, 12, 25, 1993, "DEC2593.NOT"},
        {NoteKind::Monthly, 12, 25, 1993, "MMM25YY.NOT"},
        {NoteKind::Yearly, 12, 25, 1993, "DEC25YY.NOT"},
        {NoteKind::Daily, 1, 5, 1905, "JAN505.NOT"}, // 1905 and 2005 share their notes
        {NoteKind::Daily, 1, 5, 2005, "JAN505.NOT"},
        {NoteKind::Daily, 9, 30, 2000, "SEP3000.NOT"},
        {NoteKind::Daily, 6, 1, 2100, "JUN100.NOT"},
        {NoteKind::Daily, 5, 31, 10, "MAY3110.NOT"},
        {NoteKind::Daily, 3, 7, 12345, "MAR745.NOT"},
        // Years without two digits of their own.
        {NoteKind::Daily, 1, 5, 9, "JAN5A9.NOT"},
        {NoteKind::Daily, 1, 5, 0, "JAN5A0.NOT"},
        {NoteKind::Daily, 1, 5, -1, "JAN5J9.NOT"},
        {NoteKind::Daily, 1, 5, -20, "JAN5I0.NOT"},
        {NoteKind::Daily, 11, 11, -32768, "NOV11D2.NOT"},
        {NoteKind::Yearly, 1, 5, -1, "JAN5YY.NOT"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NoteFileName(c.kind, c.month, c.day, c.year), c.name)
            << static_cast<int>(c.kind) << " " << c.month << "/" << c.day << "/" << c.year;
    }
    // The last argument goes in front of the name as it is; the slash comes from the caller.
    EXPECT_EQ(NoteFileName(NoteKind::Daily, 1, 5, 1993, "NOTES/"), "NOTES/JAN593.NOT");
}

// Collects the year characters of 1900 to 2099, then runs through the 16-bit years below 10 and
// checks that none of them yields a pair already in that set. A clash would make two different
// years open the same daily file.
TEST(NoteFiles, YearsBelowTenNeverShareANameWithTheYears1900To2099) {
    std::set<std::string> modern;
    for (int16_t year = 1900; year <= 2099; ++year) {
        modern.insert(NoteYearDigits(year));
    }
    // Two hundred years fold into one hundred pairs, as 1905 and 2005 both give 05. The exact
    // count also shows that the set holds all pairs from 00 to 99, so the search in it below means
    // something.
    ASSERT_EQ(modern.size(), 100u);
    std::set<std::string> century;
    for (int year = -32768; year < 10; ++year) {
        const std::string yy = NoteYearDigits(static_cast<int16_t>(year));
        ASSERT_EQ(yy.size(), 2u) << year; // the daily name's length still tells the day's digits
        ASSERT_EQ(modern.count(yy), 0u) << year << " gives " << yy;
        ASSERT_NE(yy, "YY") << year; // never a yearly note's name
        // This keeps -90 to 9, exactly one hundred years, for the distinctness check after the
        // loop.
        if (year > -91) {
            century.insert(yy);
        }
    }
    EXPECT_EQ(century.size(), 100u); // any hundred years in a row have names of their own
}

TEST(NoteFiles, LoadsLinesAsTheyAre) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR LF, a lone LF and a lone CR each end a line, so in CR CR LF the first CR ends "a" and the
    // pair after it ends an empty line. The mark 0x1A is dropped at the very end of the file and
    // kept elsewhere. The literals are split after \x1A because the b that follows is a hex digit
    // and would be read as part of the escape.
    const Case kCases[] = {
        {"empty file", "", {}},
        {"CR LF lines", "abc\r\ndef\r\n", {"abc", "def"}},
        {"last line without line end", "abc\r\ndef", {"abc", "def"}},
        {"trailing blanks kept", "a  \r\n   \r\n", {"a  ", "   "}},
        {"LF and CR alone", "x\ny\rz\r\n", {"x", "y", "z"}},
        {"empty lines", "\r\n\r\nq\r\n", {"", "", "q"}},
        {"end-of-file mark", "abc\r\n\x1A", {"abc"}},
        {"end-of-file mark after a bare line", "abc\x1A", {"abc"}},
        {"mark inside the text is text",
         "a\x1A"
         "b\r\n",
         {"a\x1A"
          "b"}},
        {"code page 437 and hard line ends", "\xFF\x82t\xE9\r\n", {"\xFF\x82t\xE9"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    };
    ScratchDirectory dir;
    DosFiles files(dir.path());
    for (const Case& c : kCases) {
        dir.Write("JAN593.NOT", c.bytes);
        // The file is rewritten through dir, behind the back of files, so files is invalidated
        // before the next load.
        files.Invalidate();
        // Starts with a list of the wrong size and with old text in slot 0; the load must both
        // resize it and clear what it does not fill.
        NoteLines note{"stale"};
        LoadNote(files, "JAN593.NOT", note);
        ASSERT_EQ(note.size(), kNoteListSize) << c.what;
        for (size_t i = 0; i < kNoteListSize; ++i) {
            // Note lines count from 1 and the table's vector from 0. For {"abc", "def"}, index 1
            // expects abc, index 2 expects def, and index 0 and those from 3 on expect an empty
            // string.
            const std::string expected = i >= 1 && i <= c.lines.size() ? c.lines[i - 1] : "";
            EXPECT_EQ(Printable(note[i]), Printable(expected)) << c.what << ", line " << i;
        }
        // The platform's own line reading agrees.
        EXPECT_EQ(ReadWholeFileLines(files, "JAN593.NOT"), c.lines) << c.what;
    }
}

TEST(NoteFiles, LoadOfAMissingFileIsAnEmptyNote) {
    ScratchDirectory dir;
    DosFiles files(dir.path());
    // Too short and filled with old text, so the test fails if a missing file merely leaves the
    // list alone. A missing file is an ordinary empty note, not an error.
    NoteLines note(3, "old");
    LoadNote(files, "JAN593.NOT", note);
    EXPECT_EQ(note, NoteLines(kNoteListSize));
}

TEST(NoteFiles, LoadFindsTheFileWithoutRegardToCase) {
    ScratchDirectory dir;
    // The name on disk is in lower case and the one asked for in upper case; on a case-sensitive
    // file system an exact lookup would find nothing and give an empty note.
    dir.Write("jan593.not", "hello\r\n");
    DosFiles files(dir.path());
    NoteLines note;
    LoadNote(files, "JAN593.NOT", note);
    EXPECT_EQ(note[1], "hello");
}

// The calendar's names keep the DOS rules among twins in case; the name the user gave finds
// its own spelling, and twins of which neither is spelled so end the program, naming both,
// should they appear between the check at start-up and the loading.
TEST(NoteFiles, AGivenNameLoadsItsOwnSpelling) {
    ScratchDirectory dir;
    dir.Write("Jan593.not", "mixed\r\n");
    dir.Write("jan593.not", "lower\r\n");
    DosFiles files(dir.path());
    NoteLines note;
    LoadNote(files, "jan593.not", note, NoteNaming::AsGiven);
    EXPECT_EQ(note[1], "lower");
    LoadNote(files, "JAN593.NOT", note);
    EXPECT_EQ(note[1], "mixed");
    try {
        LoadNote(files, "JAN593.NOT", note, NoteNaming::AsGiven);
        ADD_FAILURE() << "loaded one of the twins";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot edit JAN593.NOT: it could be " +
                                                 dir / "Jan593.not" + " or " + dir / "jan593.not" +
                                                 "; give its name exactly as it is written");
    }
}

TEST(NoteFiles, ALongFileLoadsAsItsFirst159Lines) {
    ScratchDirectory dir;
    dir.Write("LONG.TXT", NumberedLines(1, 200));
    DosFiles files(dir.path());
    NoteLines note;
    LoadNote(files, "LONG.TXT", note);
    ASSERT_EQ(note.size(), kNoteListSize);
    EXPECT_EQ(note[0], "");
    EXPECT_EQ(note[1], "line 1");
    EXPECT_EQ(note[159], "line 159");
}

TEST(NoteFiles, SaveWritesLinesWithCrLf) {
    struct Case {
        const char* what;
        NoteLines note;
        int16_t count;
        std::string bytes;
    };
    // The count, not the contents of the list, decides how many lines are written: empty lines
    // below it are kept, and text above it is dropped. Each written line gets CR LF, so a count of
    // 0 gives zero bytes.
    const Case kCases[] = {
        {"three lines", NoteOf({"a", "b", "c"}), 3, "a\r\nb\r\nc\r\n"},
        {"lines after the count are not written", NoteOf({"a", "b", "c"}), 2, "a\r\nb\r\n"},
        {"count 0 writes an empty file", NoteOf({"a"}), 0, ""},
        {"trailing blanks kept", NoteOf({"x  ", "  "}), 2, "x  \r\n  \r\n"},
        {"empty lines inside", NoteOf({"", "b"}), 2, "\r\nb\r\n"},
        {"hard line ends kept",
         NoteOf({"a\xFF"
                 "b"}),
         1,
         "a\xFF"
         "b\r\n"},
        {"a count past the list's end stops at line 159", NoteOf({"a"}), 500,
         "a\r\n" +
             [] {
                 std::string rest;
                 for (int i = 2; i <= 159; ++i) {
                     rest += "\r\n";
                 }
                 return rest;
             }()},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        // An old note stands there first, so bytes of it surviving the save would show up, most
        // plainly in the case that expects an empty file.
        dir.Write("JAN593.NOT", "old text\r\n");
        DosFiles files(dir.path());
        const NoteSaveResult result =
            WriteNoteFile(LocateNote(files, "JAN593.NOT"), c.note, c.count);
        EXPECT_TRUE(result.saved) << c.what << ": " << result.reason;
        EXPECT_EQ(Printable(dir.Read("JAN593.NOT")), Printable(c.bytes)) << c.what;
        EXPECT_EQ(dir.Listing(), "JAN593.NOT") << c.what; // nothing left beside it
    }
}

TEST(NoteFiles, SavedLinesReadBackTheSame) {
    ScratchDirectory dir;
    DosFiles files(dir.path());
    const NoteLines note = NoteOf({"first  ", "", "  third", "\xB0\xB1\xB2"});
    ASSERT_TRUE(WriteNoteFile(LocateNote(files, "MMM5YY.NOT"), note, 4).saved);
    NoteLines back;
    LoadNote(files, "MMM5YY.NOT", back);
    EXPECT_EQ(back, note);
}

TEST(NoteFiles, AnEmptySaveStillCountsAsANote) {
    ScratchDirectory dir;
    DosFiles files(dir.path());
    // No file exists beforehand, so the save itself has to create one even though it has no bytes
    // to write.
    ASSERT_TRUE(WriteNoteFile(LocateNote(files, "JAN593.NOT"), NoteLines(kNoteListSize), 0).saved);
    EXPECT_TRUE(files.FileExists("JAN593.NOT"));
    EXPECT_EQ(dir.Read("JAN593.NOT"), "");
}

TEST(NoteFiles, SavingALongFileKeepsItsLinesAfterThe159th) {
    struct Case {
        const char* what;
        std::string tail; // lines 160 on, as they stand in the file
    };
    // A tail is compared byte for byte: its LF line ends, its missing last line end and its
    // end-of-file mark must not be normalised the way the note's own lines are.
    const Case kCases[] = {
        {"CR LF tail", NumberedLines(160, 200)},
        {"tail whose last line has no line end", NumberedLines(160, 199) + "line 200"},
        {"tail with LF lines and an end-of-file mark", NumberedLines(160, 170, "\n") + "\x1A"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        dir.Write("LONG.TXT", NumberedLines(1, 159) + c.tail);
        DosFiles files(dir.path());
        NoteLines note;
        // The returned NoteFile carries the tail, which the line list has no room for. The save
        // below must be given this same object, or the lines from 160 on would have no way back
        // into the file.
        const NoteFile file = LoadNote(files, "LONG.TXT", note);
        note[1] = "changed";
        ASSERT_TRUE(WriteNoteFile(file, note, kNoteLastLine).saved) << c.what;
        EXPECT_EQ(Printable(dir.Read("LONG.TXT")),
                  Printable("changed\r\n" + NumberedLines(2, 159) + c.tail))
            << c.what;
    }
}

TEST(NoteFiles, ALastLineWithoutLineEndIsSavedWithOne) {
    ScratchDirectory dir;
    dir.Write("NOTE.TXT", "one\r\ntwo");
    DosFiles files(dir.path());
    NoteLines note;
    LoadNote(files, "NOTE.TXT", note);
    ASSERT_TRUE(WriteNoteFile(LocateNote(files, "NOTE.TXT"), note, 2).saved);
    EXPECT_EQ(Printable(dir.Read("NOTE.TXT")), Printable("one\r\ntwo\r\n"));
}

TEST(NoteFiles, SaveReplacesTheFileOfAnyCaseAndKeepsItsPermissions) {
    ScratchDirectory dir;
    dir.Write("jan593.not", "old\r\n");
    ASSERT_EQ(chmod((dir / "jan593.not").c_str(), 0640), 0);
    DosFiles files(dir.path());
    ASSERT_TRUE(WriteNoteFile(LocateNote(files, "JAN593.NOT"), NoteOf({"new"}), 1).saved);
    EXPECT_EQ(dir.Listing(), "jan593.not");
    EXPECT_EQ(dir.Read("jan593.not"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat((dir / "jan593.not").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(NoteFiles, ANewFileTakesTheUsualPermissions) {
    ScratchDirectory dir;
    const mode_t mask = umask(022);
    DosFiles files(dir.path());
    const bool saved = WriteNoteFile(LocateNote(files, "JAN593.NOT"), NoteOf({"x"}), 1).saved;
    umask(mask);
    ASSERT_TRUE(saved);
    struct stat st {};
    ASSERT_EQ(stat((dir / "JAN593.NOT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(NoteFiles, SaveThroughALinkReplacesTheFileItNames) {
    ScratchDirectory dir;
    dir.Write("REAL.TXT", "old\r\n");
    std::filesystem::create_symlink("REAL.TXT", dir / "LINK.NOT");
    DosFiles files(dir.path());
    ASSERT_TRUE(WriteNoteFile(LocateNote(files, "LINK.NOT"), NoteOf({"new"}), 1).saved);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.NOT"));
    EXPECT_EQ(dir.Read("REAL.TXT"), "new\r\n");
}

// The note's file is found once; a link put in its place afterwards, by whoever may write to
// its folder, is not followed by the save, which says why.
TEST(NoteFiles, SaveFollowsNoLinkThatAppearedAfterTheFileWasFound) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "old\r\n");
    dir.Write("OURS.TXT", "ours\r\n");
    DosFiles files(dir.path());
    const NoteFile note = LocateNote(files, "JAN593.NOT");
    std::filesystem::remove(dir / "JAN593.NOT");
    std::filesystem::create_symlink("OURS.TXT", dir / "JAN593.NOT");
    const NoteSaveResult result = WriteNoteFile(note, NoteOf({"new"}), 1);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, "a link appeared");
    EXPECT_EQ(dir.Read("OURS.TXT"), "ours\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "JAN593.NOT"));
    // Found again, the link is the note's: the save goes through it.
    EXPECT_TRUE(WriteNoteFile(LocateNote(files, "JAN593.NOT"), NoteOf({"new"}), 1).saved);
    EXPECT_EQ(dir.Read("OURS.TXT"), "new\r\n");
}

// Lowers the file-size limit for its lifetime; a write past it then fails with EFBIG instead
// of raising SIGXFSZ. This stops root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Comes before the limit is lowered, since SIGXFSZ by default ends the process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        // Only the soft limit goes down. An unprivileged process may raise it again up to the hard
        // limit, but could not raise a lowered hard limit, so the destructor would fail to restore
        // it.
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Undoes the constructor in reverse: the limit is back before the signal regains its old
    // handling, so there is no moment at which a write past the low limit could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // False when the limit could not be lowered. A test has to check this, or its write would
    // succeed for want of a limit.
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

TEST(NoteFiles, AFailedWriteLeavesTheOldNoteAndSaysWhy) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "old text\r\n");
    DosFiles files(dir.path());
    // Lines of 100 characters and CR LF take 102 bytes, so 159 of them need 16218 bytes, far past
    // the limit of 1000 set below.
    NoteLines note(kNoteListSize, std::string(100, 'x'));
    NoteSaveResult result;
    {
        // The inner block confines the limit to the save; the checks after it, and the output of
        // the test run, are not subject to it. The destructor also runs if the ASSERT leaves
        // early.
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        result = WriteNoteFile(LocateNote(files, "JAN593.NOT"), note, kNoteLastLine);
    }
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(dir.Read("JAN593.NOT"), "old text\r\n");
    EXPECT_EQ(dir.Listing(), "JAN593.NOT"); // the unfinished file is gone
}

// A folder that takes no new files still lets the note be written in place; a new note cannot
// be made there, and the reason says so.
TEST(NoteFiles, SavingInAReadOnlyFolderWritesTheNoteInPlace) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "a read-only folder does not stop root";
    }
    ScratchDirectory state; // where a save in place keeps the old text meanwhile
    testing::EnvironmentGuard stateHome("XDG_STATE_HOME", state.path());
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "old text\r\n");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    DosFiles files(dir.path());
    const NoteSaveResult result =
        WriteNoteFile(LocateNote(files, "JAN593.NOT"), NoteOf({"new"}), 1);
    const NoteSaveResult created = WriteNoteFile(LocateNote(files, "FEB193.NOT"), NoteOf({"x"}), 1);
    chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(dir.Read("JAN593.NOT"), "new\r\n");
    EXPECT_FALSE(created.saved);
    EXPECT_EQ(created.reason, "the folder does not allow new files");
    EXPECT_EQ(dir.Listing(), "JAN593.NOT");
}

// A note in a folder that is not there cannot be made, and the reason names the folder as the
// name gives it; a folder taken away after loading counts the same.
TEST(NoteFiles, SavingIntoAMissingFolderSaysTheFolderIsMissing) {
    struct Case {
        const char* name;
        const char* reason;
    };
    static const Case kCases[] = {
        {"NOSUCH/NEW.NOT", "the folder NOSUCH is missing"},
        {"sub/NOSUCH/NEW.NOT", "the folder sub/NOSUCH is missing"},
        {"sub\\NOSUCH\\NEW.NOT", "the folder sub\\NOSUCH is missing"},
        {"gone/OLD.NOT", "the folder gone is missing"},
    };
    ScratchDirectory dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / "gone");
    dir.Write("gone/OLD.NOT", "old\r\n");
    DosFiles files(dir.path());
    std::vector<NoteFile> notes;
    for (const Case& c : kCases) {
        NoteLines lines;
        notes.push_back(LoadNote(files, c.name, lines));
    }
    std::filesystem::remove_all(dir / "gone");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const NoteSaveResult result = WriteNoteFile(notes[i], NoteOf({"new"}), 1);
        EXPECT_FALSE(result.saved) << kCases[i].name;
        EXPECT_EQ(result.reason, kCases[i].reason) << kCases[i].name;
    }
    EXPECT_EQ(dir.Listing(), "sub");
    EXPECT_EQ(ScratchDirectoryListing(dir / "sub"), "");
}

TEST(NoteFiles, DeleteErasesAnExistingNoteAndIgnoresAMissingOne) {
    struct Case {
        EraseMode mode;
        const char* trashListing; // the trash's files folder afterwards
    };
    static const Case kCases[] = {
        {EraseMode::Trash, "dec2593.not"},
        {EraseMode::Delete, ""},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        ScratchDirectory data;
        testing::EnvironmentGuard dataHome("XDG_DATA_HOME", data.path());
        std::filesystem::create_directories(data / "Trash/files");
        dir.Write("dec2593.not", "x\r\n");
        DosFiles files(dir.path());
        DeleteNote(LocateNote(files, "DEC2593.NOT"), c.mode);
        EXPECT_FALSE(dir.Exists("dec2593.not"));
        EXPECT_NO_THROW(DeleteNote(LocateNote(files, "DEC2593.NOT"), c.mode));
        EXPECT_EQ(dir.Listing(), "");
        EXPECT_EQ(std::string(ScratchDirectoryListing(data / "Trash/files")), c.trashListing)
            << (c.mode == EraseMode::Trash ? "trash" : "delete");
    }
}

TEST(NoteFiles, DeleteLeavesAReadOnlyNote) {
    ScratchDirectory dir;
    ScratchDirectory data;
    testing::EnvironmentGuard dataHome("XDG_DATA_HOME", data.path());
    dir.Write("JAN593.NOT", "x\r\n");
    ASSERT_EQ(chmod((dir / "JAN593.NOT").c_str(), 0444), 0);
    DosFiles files(dir.path());
    for (const EraseMode mode : {EraseMode::Trash, EraseMode::Delete}) {
        EXPECT_NO_THROW(DeleteNote(LocateNote(files, "JAN593.NOT"), mode));
        EXPECT_EQ(dir.Read("JAN593.NOT"), "x\r\n");
    }
    EXPECT_EQ(data.Listing(), "");
}

// With a tail the note's lines run to line 159, empty or not, so that the tail stays at line
// 160; without one, the lines up to the count.
TEST(NoteFiles, NoteBytesKeepTheTailAtLine160) {
    struct Case {
        const char* what;
        NoteLines lines;
        int16_t count;
        std::string tail;
        std::string bytes;
    };
    std::string twoThenEmpty = "a\r\nb\r\n";
    for (int i = 3; i <= 159; ++i) {
        twoThenEmpty += "\r\n";
    }
    const Case kCases[] = {
        {"no tail: up to the count", NoteOf({"a", "b"}), 2, "", "a\r\nb\r\n"},
        {"a tail: every line up to 159", NoteOf({"a", "b"}), 2, "tail\r\n",
         twoThenEmpty + "tail\r\n"},
        {"a tail after an empty note", NoteOf({}), 0, "t",
         [] {
             std::string text;
             for (int i = 1; i <= 159; ++i) {
                 text += "\r\n";
             }
             return text + "t";
         }()},
    };
    for (const Case& c : kCases) {
        // No file is involved: NoteBytes works from the tail in the NoteFile, the lines and the
        // count.
        NoteFile note;
        note.tail = c.tail;
        EXPECT_EQ(Printable(NoteBytes(note, c.lines, c.count)), Printable(c.bytes)) << c.what;
    }
}

TEST(NoteFiles, ANoteLargerThanTheProgramCanHoldEndsWithAClearMessage) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "");
    std::filesystem::resize_file(dir / "JAN593.NOT", kMaxNoteBytes + 1);
    DosFiles files(dir.path());
    NoteLines note;
    try {
        LoadNote(files, "JAN593.NOT", note);
        ADD_FAILURE() << "loaded";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot read JAN593.NOT: it is larger than 16 MB, more than a note can hold");
    }
    std::filesystem::resize_file(dir / "JAN593.NOT", kMaxNoteBytes);
    EXPECT_NO_THROW(LoadNote(files, "JAN593.NOT", note));
}

TEST(NoteFiles, ChangedOnDiskComparesWithTheFileAsLoaded) {
    struct Case {
        const char* what;
        bool before; // a file when the note was loaded
        void (*change)(const ScratchDirectory& d);
        bool changed;
    };
    static const Case kCases[] = {
        {"untouched", true, [](const ScratchDirectory&) {}, false},
        {"still missing", false, [](const ScratchDirectory&) {}, false},
        {"grown", true, [](const ScratchDirectory& d) { d.Write("N.NOT", "old text and more"); },
         true},
        {"removed", true, [](const ScratchDirectory& d) { std::filesystem::remove(d / "N.NOT"); },
         true},
        {"created", false, [](const ScratchDirectory& d) { d.Write("N.NOT", "theirs"); }, true},
        {"replaced by a copy of the same bytes", true,
         [](const ScratchDirectory& d) {
             d.Write("COPY", "old text");
             std::filesystem::rename(d / "COPY", d / "N.NOT");
         },
         true},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        if (c.before) {
            dir.Write("N.NOT", "old text");
        }
        DosFiles files(dir.path());
        NoteLines lines;
        const NoteFile note = LoadNote(files, "N.NOT", lines);
        c.change(dir);
        EXPECT_EQ(ChangedOnDisk(note), c.changed) << c.what;
    }
}

TEST(NoteFiles, DeleteNoteTellsWhyAFileStays) {
    ScratchDirectory dir;
    ScratchDirectory data;
    testing::EnvironmentGuard dataHome("XDG_DATA_HOME", data.path());
    dir.Write("KEPT.NOT", "x");
    ASSERT_EQ(chmod((dir / "KEPT.NOT").c_str(), 0444), 0);
    DosFiles files(dir.path());
    const NoteDeleteResult kept = DeleteNote(LocateNote(files, "KEPT.NOT"), EraseMode::Trash);
    EXPECT_FALSE(kept.deleted);
    EXPECT_EQ(kept.refused, "the file is read-only");
    const NoteDeleteResult none = DeleteNote(LocateNote(files, "NONE.NOT"), EraseMode::Trash);
    EXPECT_FALSE(none.deleted);
    EXPECT_EQ(none.refused, "");
    EXPECT_EQ(dir.Listing(), "KEPT.NOT");
    EXPECT_EQ(data.Listing(), "");
}

TEST(NoteFiles, SaveNoteShowsTheSavingWindow) {
    ScratchDirectory dir(true);
    HeadlessMachine pc(LocalTime{1993, 1, 5, 9, 0, 0, 0});
    Toolkit tk(pc, QUILLBOOK_TEST_DATA_DIR);
    LoadFont(tk, 1);
    const NoteSaveResult result =
        SaveNote(tk, LocateNote(pc.files(), "JAN593.NOT"), NoteOf({"hi"}), 1);
    EXPECT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(dir.Read("JAN593.NOT"), "hi\r\n");
    // The pixels are read after SaveNote has returned, so the window must still be on the screen
    // then; wiping it is left to the caller.
    EXPECT_EQ(pc.vga().Pixel(106, 150), 14); // the window's frame line
    EXPECT_EQ(pc.vga().Pixel(110, 150), 4);  // its red face
}

} // namespace
} // namespace qb
