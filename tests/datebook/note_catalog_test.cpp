// The day notes as the command-line reports read them: note file names read back, the
// two-digit year placed near a given year, the folder's day notes in order, and a note's text
// without the editor's hard line ends.
#include "calendar_dates.h"
#include "datebook_fixture.h"
#include "note_catalog.h"
#include "note_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb {
namespace {

using testing::ScratchDirectory;

// Turns a parsed name into text, so that names and the absence of one compare as strings and a
// failure prints readable values, with "none" for no name.
std::string Describe(const std::optional<DayNoteName>& name) {
    if (!name) {
        return "none";
    }
    return std::string(NoteKindWord(name->kind)) + " " + std::to_string(name->month) + "/" +
           std::to_string(name->day) + " yy " + std::to_string(name->yearDigits);
}

TEST(NoteCatalog, FileNamesReadBack) {
    struct Case {
        const char* fileName;
        std::optional<DayNoteName> expected;
    };
    // The last two digits are the year and those before them the day, so 593 is day 5 of 93 and
    // 1593 day 15. A monthly name gives month 0, and a name with YY gives year digits -1. A day of
    // 0 or with a leading zero is refused, and upper and lower case are equal.
    const Case kCases[] = {
        {"JAN593.NOT", DayNoteName{NoteKind::Daily, 1, 5, 93}},
        {"JAN1593.NOT", DayNoteName{NoteKind::Daily, 1, 15, 93}},
        {"DEC3100.NOT", DayNoteName{NoteKind::Daily, 12, 31, 0}},
        {"jan505.not", DayNoteName{NoteKind::Daily, 1, 5, 5}},
        {"MMM5YY.NOT", DayNoteName{NoteKind::Monthly, 0, 5, -1}},
        {"MMM31YY.NOT", DayNoteName{NoteKind::Monthly, 0, 31, -1}},
        {"mmm1yy.Not", DayNoteName{NoteKind::Monthly, 0, 1, -1}},
        {"JAN5YY.NOT", DayNoteName{NoteKind::Yearly, 1, 5, -1}},
        {"FEB29YY.NOT", DayNoteName{NoteKind::Yearly, 2, 29, -1}},
        {"FEB2996.NOT", DayNoteName{NoteKind::Daily, 2, 29, 96}},
        // A day no month of that name has, or no month at all.
        {"FEB30YY.NOT", std::nullopt},
        {"APR3193.NOT", std::nullopt},
        {"MMM32YY.NOT", std::nullopt},
        {"JAN093.NOT", std::nullopt},
        {"JAN0593.NOT", std::nullopt},
        {"MMM0YY.NOT", std::nullopt},
        // Not a name the calendar makes.
        {"MMM593.NOT", std::nullopt},
        {"XYZ593.NOT", std::nullopt},
        {"JAN5Y.NOT", std::nullopt},
        {"JAN5YYY.NOT", std::nullopt},
        {"JAN12345.NOT", std::nullopt},
        {"JAN5A5.NOT", std::nullopt}, // the form of years below 10
        {"JAN593.TXT", std::nullopt},
        {"JAN593NOT", std::nullopt},
        {"JAN5 93.NOT", std::nullopt},
        {"JAN+593.NOT", std::nullopt},
        {".NOT", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Describe(ParseNoteFileName(c.fileName)), Describe(c.expected)) << c.fileName;
    }
}

// Every name the calendar gives a day of a leap year and of a common year reads back as that
// day.
TEST(NoteCatalog, EveryCalendarNameReadsBack) {
    // 1993 is the common year and 2000 the leap year, which adds 29 February and the year digits
    // 00.
    for (const int16_t year : {int16_t{1993}, int16_t{2000}}) {
        // NextDay moves the date on in place. After 31 December the year changes, and that ends
        // the loop.
        for (Date date{1, 1, year}; date.year == year; NextDay(date)) {
            const std::string daily = NoteFileName(NoteKind::Daily, date.month, date.day, year);
            const std::string monthly = NoteFileName(NoteKind::Monthly, date.month, date.day, year);
            const std::string yearly = NoteFileName(NoteKind::Yearly, date.month, date.day, year);
            const int16_t yy = static_cast<int16_t>(year % 100);
            EXPECT_EQ(Describe(ParseNoteFileName(daily)),
                      Describe(DayNoteName{NoteKind::Daily, date.month, date.day, yy}))
                << daily;
            // The month is passed in when the name is made but cannot come back, since a monthly
            // name starts with MMM for all twelve months.
            EXPECT_EQ(Describe(ParseNoteFileName(monthly)),
                      Describe(DayNoteName{NoteKind::Monthly, 0, date.day, -1}))
                << monthly;
            EXPECT_EQ(Describe(ParseNoteFileName(yearly)),
                      Describe(DayNoteName{NoteKind::Yearly, date.month, date.day, -1}))
                << yearly;
        }
    }
}

TEST(NoteCatalog, TwoDigitYearsLieInTheHundredYearsAround) {
    struct Case {
        int16_t digits, around, expected;
    };
    // The range runs from 50 years before the given year to 49 after it, so each pair of digits
    // has exactly one match. Around 2025, 74 gives 2074 and 75 gives 1975. The rows around 1950,
    // 2000 and 2050 test both ends where the century changes.
    const Case kCases[] = {
        {93, 1993, 1993}, {93, 2025, 1993}, {5, 2025, 2005},  {74, 2025, 2074},
        {75, 2025, 1975}, {24, 2025, 2024}, {0, 2025, 2000},  {99, 2025, 1999},
        {0, 2050, 2000},  {99, 2050, 2099}, {50, 2000, 1950}, {49, 2000, 2049},
        {0, 1950, 1900},  {99, 1950, 1999}, {10, 10, 10},     {0, 10, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NearestYear(c.digits, c.around), c.expected)
            << c.digits << " around " << c.around;
    }
}

TEST(NoteCatalog, DayNotesOfAFolderInOrder) {
    ScratchDirectory dir;
    // The names are written out of order and mixed with four that are no day notes: a word without
    // a date, 30 February, another extension, and none of these may be listed.
    for (const char* name :
         {"DEC2593.NOT", "jan505.not", "MMM31YY.NOT", "MMM5YY.NOT", "JAN598.NOT", "FEB29YY.NOT",
          "JAN5YY.NOT", "README.NOT", "FEB30YY.NOT", "JAN593.TXT", "DEC2525.NOT"}) {
        dir.Write(name, "x\r\n");
    }
    // Created after the files are written, so it sees them all from the start.
    DosFiles files(dir.path());
    std::string listed;
    // Joining the names into one string checks order, missing notes and surplus ones in a single
    // comparison. DosUpper is applied because jan505.not was written in lower case.
    for (const DayNote& note : ListDayNotes(files, 2025)) {
        listed += DosUpper(note.fileName) + " ";
    }
    // Daily notes by their dates around 2025 (1993, 1998, 2005, 2025), then monthly by day,
    // then yearly by month and day.
    EXPECT_EQ(listed, "DEC2593.NOT JAN598.NOT JAN505.NOT DEC2525.NOT MMM5YY.NOT MMM31YY.NOT "
                      "JAN5YY.NOT FEB29YY.NOT ");
}

TEST(NoteCatalog, EachNoteIsReadFromTheFileItsNameStandsFor) {
    // The listing gives DOS names; the files keep any spelling, and of two that differ only
    // in case the exact spelling is the one the note screen opens.
    ScratchDirectory dir;
    dir.Write("jan627.not", "lower\r\n");
    dir.Write("Mmm5yy.Not", "mixed\r\n");
    dir.Write("FEB3YY.NOT", "exact\r\n");
    dir.Write("feb3yy.not", "other spelling\r\n");
    DosFiles files(dir.path());
    const std::vector<DayNote> notes = ListDayNotes(files, 2027);
    const std::vector<HostFileRead> reads = ReadDayNotes(files, notes);
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_EQ(reads.size(), 3u);
    const char* kExpected[][2] = {
        {"JAN627.NOT", "lower\r\n"}, {"MMM5YY.NOT", "mixed\r\n"}, {"FEB3YY.NOT", "exact\r\n"}};
    for (size_t n = 0; n < notes.size(); ++n) {
        EXPECT_EQ(notes[n].fileName, kExpected[n][0]);
        EXPECT_TRUE(reads[n].status.ok()) << notes[n].fileName << ": " << reads[n].status.Reason();
        EXPECT_EQ(reads[n].bytes, kExpected[n][1]) << notes[n].fileName;
    }
}

TEST(NoteCatalog, NoteTextAsShown) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    std::string long200;
    std::vector<std::string> first159;
    for (int i = 1; i <= 200; ++i) {
        long200 += "line " + std::to_string(i) + "\r\n";
        if (i <= 159) {
            first159.push_back("line " + std::to_string(i));
        }
    }
    // Blanks at line ends and empty lines at the end go, but an empty line between texts stays.
    // The literal with \xFF before b is split in two because b is a hex digit and would otherwise
    // be read as part of the escape.
    const std::vector<Case> kCases = {
        {"an empty file", "", {}},
        {"empty lines only", "\r\n  \r\n\r\n", {}},
        {"hard line ends dropped", "one\xFF\r\ntwo\xFF\r\n", {"one", "two"}},
        {"a hard line end in the middle",
         "a\xFF"
         "b\r\n",
         {"ab"}},
        {"trailing blanks and empty last lines", "a  \r\n\r\nb \r\n \r\n\r\n", {"a", "", "b"}},
        {"no line end at the end", "a\r\nb", {"a", "b"}},
        {"LF and CR line ends", "a\nb\rc\r\n", {"a", "b", "c"}},
        {"a final end-of-file mark", "a\r\n\x1A", {"a"}},
        {"a long file: its first 159 lines", long200, first159},
        {"code page 437 bytes kept", "caf\x82\r\n", {"caf\x82"}},
    };
    for (const Case& c : kCases) {
        ScratchDirectory dir;
        dir.Write("JAN593.NOT", c.bytes);
        DosFiles files(dir.path());
        // The name is asked for in lower case while the file was written in upper case, so each
        // row also tests that case does not matter.
        const NoteText text = ReadNoteText(files, "jan593.not");
        // An empty note and a missing one both have no lines, so found is what tells them apart:
        // true in all these rows, false for the empty folder below.
        EXPECT_TRUE(text.found) << c.what;
        EXPECT_TRUE(text.status.ok()) << c.what;
        EXPECT_EQ(text.lines, c.lines) << c.what;
    }
    ScratchDirectory empty;
    DosFiles files(empty.path());
    EXPECT_FALSE(ReadNoteText(files, "JAN593.NOT").found);
}

} // namespace
} // namespace qb
