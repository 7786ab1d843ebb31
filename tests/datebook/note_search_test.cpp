// The note search: letters of code page 437 matched without regard to case, the notes and
// lines it reports with the day each note belongs to, as lines or tab-separated rows, and texts
// no note can hold.
#include "datebook_fixture.h"
#include "note_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::ScratchDirectory;

TEST(NoteSearch, LettersMatchWithoutRegardToCase) {
    struct Case {
        const char* text;
        const char* wanted;
        bool holds;
    };
    const Case kCases[] = {
        {"Pay the rent", "RENT", true},
        {"PAY THE RENT", "rent", true},
        {"Pay the rent", "rents", false},
        {"Pay the rent", "", true},
        {"", "", true},
        {"", "a", false},
        {"caf\x82", "CAF\x90", true}, // é and É
        {"\x81"
         "ber",
         "\x9A"
         "BER",
         true},                                 // ü and Ü
        {"\x84\x94\x86", "\x8E\x99\x8F", true}, // ä ö å and Ä Ö Å
        {"\x87\x91\xA4", "\x80\x92\xA5", true}, // ç æ ñ and Ç Æ Ñ
        {"\xE5\xED", "\xE4\xE8", true},         // σ φ and Σ Φ
        {"\x82", "e", false},                   // é is not e
        {"\xE1", "SS", false},                  // ß has no capital
        {"[a]", "[A]", true},
        {"@", "`", false}, // neighbours of the letters are not letters
        {"{", "[", false},
        {"Den\xFFtist", "dentist", true}, // the hard line end is not text
        {"dentist\xFF", "DENTIST", true},
        {"\xFF\xFF"
         "d\xFF\xFF"
         "entis\xFFt",
         "DENTIST", true},
        {"dentis\xFF", "dentist", false},
        {"ddentist", "Dentist", true}, // a first letter that starts no match, then one that does
        {"DdDentist", "dentist", true},
        {"aaab", "AAB", true},
        {"dentis", "dentist", false}, // the text ends in the middle
        {"x dentis", "DENTIST", false},
        {"dent\r\nist", "dentist", false}, // a line end is text of its own
        {"dent\r\nist", "t\r\ni", true},
        {"Uber \x9A"
         "ber",
         "\x81"
         "BER",
         true}, // the first letter only in its other spelling
        {"Uber",
         "\x81"
         "ber",
         false},
        {"\x90t\x82", "\x82T\x90", true}, // \xC3\xA9t\xC3\xA9 either way
        {"e", "\x82", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ContainsIgnoringCase(c.text, c.wanted), c.holds)
            << "\"" << c.text << "\" holds \"" << c.wanted << "\"";
    }
}

struct SearchRun {
    std::string text;
    ReportResult result;
};

SearchRun Search(const ScratchDirectory& dir, const std::string& wanted, int16_t around = 1993,
                 ReportFormat format = ReportFormat::Text) {
    DosFiles files(dir.path());
    std::ostringstream out;
    SearchRun run;
    run.result = WriteSearch(files, wanted, around, out, format);
    run.text = out.str();
    return run;
}

TEST(NoteSearch, NotesAndTheirMatchingLines) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Dentist at 10\r\nbring the forms\r\nask about the RENT\xFF\r\n");
    dir.Write("MMM5YY.NOT", "Pay the rent\r\nwater\r\nrent for the garage too\r\n");
    dir.Write("JAN5YY.NOT", "Mum's birthday\r\n");
    dir.Write("FEB29YY.NOT", "Rentr\x82\x65 day\r\n");
    dir.Write("FEB2993.NOT", "rent on a day 1993 lacks\r\n");
    dir.Write("RENT.NOT", "rent, but not a day's note\r\n");
    dir.Write("RENT.TXT", "rent\r\n");
    const SearchRun run = Search(dir, "Rent");
    EXPECT_EQ(run.text, "JAN593.NOT  daily, Tuesday 5 January 1993\n"
                        "    3  ask about the RENT\n"
                        "FEB2993.NOT  daily, 29 February 1993\n"
                        "    1  rent on a day 1993 lacks\n"
                        "MMM5YY.NOT  monthly, day 5\n"
                        "    1  Pay the rent\n"
                        "    3  rent for the garage too\n"
                        "FEB29YY.NOT  yearly, 29 February\n"
                        "    1  Rentrée day\n");
    EXPECT_EQ(run.result.notes, 4);
}

TEST(NoteSearch, TabSeparatedRowsForScripts) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Dentist at 10\r\nbring the forms\r\nask about the RENT\xFF\r\n");
    dir.Write("MMM5YY.NOT", "Pay the rent\r\nwater\r\nrent \\ garage\r\n");
    dir.Write("feb29yy.not", "Rentr\x82\x65 day\r\n");
    dir.Write("FEB2993.NOT", "rent on a day 1993 lacks\r\n");
    dir.Write("JAN505.NOT", "rent in 2005\r\n");
    const SearchRun run = Search(dir, "Rent", 1993, ReportFormat::Tsv);
    EXPECT_EQ(run.text, "1993-01-05\tdaily\tJAN593.NOT\t3\task about the RENT\n"
                        "1993-02-29\tdaily\tFEB2993.NOT\t1\trent on a day 1993 lacks\n"
                        "2005-01-05\tdaily\tJAN505.NOT\t1\trent in 2005\n"
                        "XXXX-XX-05\tmonthly\tMMM5YY.NOT\t1\tPay the rent\n"
                        "XXXX-XX-05\tmonthly\tMMM5YY.NOT\t3\trent \\\\ garage\n"
                        "XXXX-02-29\tyearly\tFEB29YY.NOT\t1\tRentrée day\n");
    EXPECT_EQ(run.result.notes, 5);
    EXPECT_EQ(Search(dir, "nowhere", 1993, ReportFormat::Tsv).text, "");
}

TEST(NoteSearch, NotesWithLowerCaseNamesAreSearched) {
    ScratchDirectory dir;
    dir.Write("jan627.not", "Dentist\r\n");
    dir.Write("JAN727.NOT", "dentist again\r\n");
    const SearchRun run = Search(dir, "dentist", 2027);
    EXPECT_EQ(run.result.error, "");
    EXPECT_EQ(run.text, "JAN627.NOT  daily, Wednesday 6 January 2027\n"
                        "    1  Dentist\n"
                        "JAN727.NOT  daily, Thursday 7 January 2027\n"
                        "    1  dentist again\n");
    EXPECT_EQ(run.result.notes, 2);
}

TEST(NoteSearch, TextsInUtf8) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Caf\x82 au lait\r\n\xC9\xCD\xBB\r\n");
    struct Case {
        const char* wanted;
        int notes;
    };
    const Case kCases[] = {
        {"CAFÉ", 1},                             // É folds to é
        {"café", 1},    {"Cafe", 0}, {"╔═╗", 1}, // box drawing, code page 437's own characters
        {"caf\xC3", 0},                          // a broken UTF-8 sequence
        {"Café€", 0},                            // € is not in code page 437: no note can hold it
        {"\t", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Search(dir, c.wanted).result.notes, c.notes) << c.wanted;
    }
}

TEST(NoteSearch, DailyNotesDatedAroundTheGivenYear) {
    ScratchDirectory dir;
    dir.Write("JAN505.NOT", "x\r\n");
    EXPECT_EQ(Search(dir, "x", 2025).text, "JAN505.NOT  daily, Wednesday 5 January 2005\n"
                                           "    1  x\n");
    EXPECT_EQ(Search(dir, "x", 1920).text, "JAN505.NOT  daily, Thursday 5 January 1905\n"
                                           "    1  x\n");
}

// The lines of a search's text that name notes, not matching lines.
std::vector<std::string> NamedNotes(const std::string& text) {
    std::vector<std::string> named;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(" ")) {
            named.push_back(line.substr(0, line.find(' ')));
        }
    }
    return named;
}

TEST(NoteSearch, ManyNotesInTheOrderOfTheirDays) {
    // More notes than one reader takes, their names in the host's order unlike their days'.
    ScratchDirectory dir;
    constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> expected;
    int n = 0;
    for (const int year : {1993, 1994}) {
        for (int month = 0; month < 12; ++month) {
            for (int day = 1; day <= kLengths[month]; ++day, ++n) {
                const std::string name =
                    kMonths[month] + std::to_string(day) + std::to_string(year % 100) + ".NOT";
                const bool holds = n % 9 == 4;
                dir.Write(name, "Line one\r\n" + std::string(holds ? "the DENTIST\r\n" : "") +
                                    "last line\r\n");
                if (holds) {
                    expected.push_back(name);
                }
            }
        }
    }
    for (int day = 1; day <= 31; day += 3) {
        dir.Write("MMM" + std::to_string(day) + "YY.NOT",
                  "dentist on the " + std::to_string(day) + "\r\n");
        expected.push_back("MMM" + std::to_string(day) + "YY.NOT");
    }
    const SearchRun run = Search(dir, "Dentist", 1993);
    EXPECT_EQ(run.result.error, "");
    EXPECT_EQ(NamedNotes(run.text), expected);
    EXPECT_EQ(run.result.notes, static_cast<int>(expected.size()));
    const SearchRun rows = Search(dir, "Dentist", 1993, ReportFormat::Tsv);
    EXPECT_TRUE(rows.text.starts_with("1993-01-05\tdaily\tJAN593.NOT\t2\tthe DENTIST\n"))
        << rows.text.substr(0, 200);
    EXPECT_TRUE(rows.text.ends_with("XXXX-XX-31\tmonthly\tMMM31YY.NOT\t1\tdentist on the 31\n"));
}

TEST(NoteSearch, AMatchFarIntoALargeNote) {
    ScratchDirectory dir;
    // Past the first look at a note, and a note as large as a note may be.
    for (const size_t before : {size_t{100'000}, size_t{16} * 1024 * 1024 - 100}) {
        dir.Write("JAN593.NOT", "first\r\n" + std::string(before, 'x') + "\r\nthe dentist\r\n");
        EXPECT_EQ(Search(dir, "DENTIST").text, "JAN593.NOT  daily, Tuesday 5 January 1993\n"
                                               "    3  the dentist\n")
            << before;
    }
}

TEST(NoteSearch, StopsAtANoteThatCannotBeRead) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every note";
    }
    ScratchDirectory dir;
    dir.Write("JAN193.NOT", "dentist\r\n");
    dir.Write("JAN293.NOT", "dentist\r\n");
    dir.Write("JAN393.NOT", "dentist\r\n");
    ASSERT_EQ(chmod((dir / "JAN293.NOT").c_str(), 0), 0);
    const SearchRun run = Search(dir, "dentist");
    EXPECT_EQ(run.text, "JAN193.NOT  daily, Friday 1 January 1993\n"
                        "    1  dentist\n");
    EXPECT_EQ(run.result.error, "Cannot read JAN293.NOT: " + HostStatus{EACCES}.Reason());
}

} // namespace
} // namespace qb
