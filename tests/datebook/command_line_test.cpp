// The calendar program's command line: which words are options, what --agenda, --notify,
// --from, --search and --format take (after a blank or "="), where the options end and the note's
// name begins, and the mistakes it refuses.
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// The brackets keep the word boundaries visible: one word "two words" gives [two words], two words
// give [two][words]. No words give an empty text, but a single empty word gives [], so comparing
// two joined texts tells these apart as well.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += "[" + word + "]";
    }
    return text;
}

const char* ActionName(DatebookAction action) {
    switch (action) {
    case DatebookAction::Window:
        return "window";
    case DatebookAction::Help:
        return "help";
    case DatebookAction::Version:
        return "version";
    case DatebookAction::Agenda:
        return "agenda";
    case DatebookAction::Search:
        return "search";
    case DatebookAction::Ics:
        return "ics";
    case DatebookAction::Notify:
        return "notify";
    case DatebookAction::Import:
        return "import";
    case DatebookAction::Error:
        return "error";
    }
    return "?";
}

TEST(DatebookCommandLine, OptionsAndNoteNames) {
    struct Case {
        std::vector<std::string> args;
        DatebookAction action = DatebookAction::Window;
        bool desktop = false;
        int days = 1;
        std::string search = "";
        std::vector<std::string> note = {};
        std::optional<Date> from = std::nullopt;
        ReportFormat format = ReportFormat::Text;
        std::string importFile = "";
        bool dryRun = false;
    };
    const Case kCases[] = {
        {.args = {}},
        {.args = {"--help"}, .action = DatebookAction::Help},
        {.args = {"-h"}, .action = DatebookAction::Help},
        {.args = {"--version"}, .action = DatebookAction::Version},
        {.args = {"-V"}, .action = DatebookAction::Version},
        {.args = {"--desktop", "--help"}, .action = DatebookAction::Help},
        {.args = {"--agenda", "-h"}, .action = DatebookAction::Help},
        {.args = {"--desktop"}, .desktop = true},
        {.args = {"JAN593.NOT"}, .note = {"JAN593.NOT"}},
        {.args = {"--desktop", "jan593.not"}, .desktop = true, .note = {"jan593.not"}},
        // The note's name is every word from the first that is not an option.
        {.args = {"my", "list.txt"}, .note = {"my", "list.txt"}},
        {.args = {"notes.txt", "--help"}, .note = {"notes.txt", "--help"}},
        {.args = {"notes.txt", "--desktop"}, .note = {"notes.txt", "--desktop"}},
        // The words as they are: blanks, case and backslashes are the name's.
        {.args = {" lead.txt "}, .note = {" lead.txt "}},
        {.args = {"Notes\\ToDo.txt"}, .note = {"Notes\\ToDo.txt"}},
        {.args = {"--", "  "}, .note = {"  "}},
        // A lone "-" is a name, as a file's; so is every word after the first name.
        {.args = {"-"}, .note = {"-"}},
        {.args = {"-", "-h"}, .note = {"-", "-h"}},
        {.args = {"notes.txt", "--bogus"}, .note = {"notes.txt", "--bogus"}},
        // -- ends the options.
        {.args = {"--", "--help"}, .note = {"--help"}},
        {.args = {"--desktop", "--", "--desktop"}, .desktop = true, .note = {"--desktop"}},
        {.args = {"--", "--"}, .note = {"--"}},
        {.args = {"--", "-x"}, .note = {"-x"}},
        {.args = {"--", "--bogus"}, .note = {"--bogus"}},
        {.args = {"--"}},
        {.args = {"--agenda"}, .action = DatebookAction::Agenda},
        {.args = {"--agenda", "7"}, .action = DatebookAction::Agenda, .days = 7},
        {.args = {"--agenda", "007"}, .action = DatebookAction::Agenda, .days = 7},
        {.args = {"--agenda", "9999"}, .action = DatebookAction::Agenda, .days = 9999},
        {.args = {"--agenda=3"}, .action = DatebookAction::Agenda, .days = 3},
        {.args = {"--agenda=3", "--desktop"},
         .action = DatebookAction::Agenda,
         .desktop = true,
         .days = 3},
        {.args = {"--agenda", "--from", "1993-01-05"},
         .action = DatebookAction::Agenda,
         .from = Date{1, 5, 1993}},
        {.args = {"--from=2000-02-29", "--agenda", "7"},
         .action = DatebookAction::Agenda,
         .days = 7,
         .from = Date{2, 29, 2000}},
        {.args = {"--agenda", "2", "--from", "1993-12-31", "--from", "1994-01-01"},
         .action = DatebookAction::Agenda,
         .days = 2,
         .from = Date{1, 1, 1994}},
        {.args = {"--agenda", "--format", "tsv"},
         .action = DatebookAction::Agenda,
         .format = ReportFormat::Tsv},
        {.args = {"--format=tsv", "--search", "rent"},
         .action = DatebookAction::Search,
         .search = "rent",
         .format = ReportFormat::Tsv},
        {.args = {"--search", "rent", "--format=tsv", "--format=text"},
         .action = DatebookAction::Search,
         .search = "rent"},
        {.args = {"--agenda", "--desktop"}, .action = DatebookAction::Agenda, .desktop = true},
        {.args = {"--desktop", "--agenda", "3"},
         .action = DatebookAction::Agenda,
         .desktop = true,
         .days = 3},
        {.args = {"--search", "rent"}, .action = DatebookAction::Search, .search = "rent"},
        // Whatever follows --search is its text, an option's word included.
        {.args = {"--search", "--ics"}, .action = DatebookAction::Search, .search = "--ics"},
        {.args = {"--search", "two words"},
         .action = DatebookAction::Search,
         .search = "two words"},
        {.args = {"--search=a=b"}, .action = DatebookAction::Search, .search = "a=b"},
        {.args = {"--search", "-x"}, .action = DatebookAction::Search, .search = "-x"},
        {.args = {"--ics"}, .action = DatebookAction::Ics},
        {.args = {"--ics", "--desktop"}, .action = DatebookAction::Ics, .desktop = true},
        {.args = {"--ics", "--"}, .action = DatebookAction::Ics},
        // --notify takes its DAYS as --agenda does.
        {.args = {"--notify"}, .action = DatebookAction::Notify},
        {.args = {"--notify", "7"}, .action = DatebookAction::Notify, .days = 7},
        {.args = {"--notify=2", "--desktop"},
         .action = DatebookAction::Notify,
         .desktop = true,
         .days = 2},
        {.args = {"--desktop", "--notify", "--"},
         .action = DatebookAction::Notify,
         .desktop = true},
        {.args = {"--import", "cal.ics"},
         .action = DatebookAction::Import,
         .importFile = "cal.ics"},
        {.args = {"--dry-run", "--desktop", "--import=my cal.ics"},
         .action = DatebookAction::Import,
         .desktop = true,
         .importFile = "my cal.ics",
         .dryRun = true},
        // An option after --import comes before its file, which is the first word after
        // the options.
        {.args = {"--import", "--dry-run", "cal.ics"},
         .action = DatebookAction::Import,
         .importFile = "cal.ics",
         .dryRun = true},
        {.args = {"--import", "--desktop", "--", "-cal.ics"},
         .action = DatebookAction::Import,
         .desktop = true,
         .importFile = "-cal.ics"},
        {.args = {"--import=-cal.ics"}, .action = DatebookAction::Import, .importFile = "-cal.ics"},
        {.args = {"--import", "-", "--dry-run"},
         .action = DatebookAction::Import,
         .importFile = "-",
         .dryRun = true},
    };
    for (const Case& c : kCases) {
        const DatebookOptions options = ParseDatebookOptions(c.args);
        SCOPED_TRACE("datebook " + Joined(c.args));
        EXPECT_STREQ(ActionName(options.action), ActionName(c.action)) << options.error;
        EXPECT_EQ(options.desktop, c.desktop);
        EXPECT_EQ(options.agendaDays, c.days);
        EXPECT_EQ(options.searchText, c.search);
        EXPECT_EQ(Joined(options.noteWords), Joined(c.note));
        EXPECT_EQ(options.agendaFrom, c.from);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.importFile, c.importFile);
        EXPECT_EQ(options.dryRun, c.dryRun);
    }
}

TEST(DatebookCommandLine, MistakesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* says; // part of the error text
    };
    const Case kCases[] = {
        // A word that starts with "-" and is no option is refused, never a note's name.
        {{"--bogus"}, "unknown option --bogus; use -- NAME to open a note named so"},
        {{"-x"}, "unknown option -x; use -- NAME"},
        {{"--HELP"}, "unknown option --HELP"},
        {{"--agendas"}, "unknown option --agendas"},
        {{"---"}, "unknown option ---"},
        {{"-hV"}, "unknown option -hV"},
        {{"-5"}, "unknown option -5"},
        {{"--desktop", "--bogus=1", "NOTE.TXT"}, "unknown option --bogus=1"},
        {{"--agenda", "-x"}, "unknown option -x"},
        {{"--help=1"}, "--help takes no value"},
        {{"--desktop=yes"}, "--desktop takes no value"},
        {{"--ics="}, "--ics takes no value"},
        {{"--agenda", "0"}, "--agenda 0: DAYS must be a number from 1 to 9999"},
        {{"--agenda", "10000"}, "--agenda 10000: DAYS must be a number from 1 to 9999"},
        {{"--agenda", "123456789012345678901"}, "--agenda 123456789012345678901: DAYS must"},
        {{"--agenda", "-1"}, "--agenda -1: DAYS must be a number from 1 to 9999"},
        {{"--agenda", "abc"}, "--agenda abc: DAYS must be a number from 1 to 9999"},
        {{"--agenda", "7x"}, "--agenda 7x: DAYS must be"},
        {{"--agenda", "-"}, "--agenda -: DAYS must be"},
        {{"--agenda=abc"}, "--agenda=abc: DAYS must be a number from 1 to 9999"},
        {{"--agenda="}, "--agenda=: DAYS must be"},
        {{"--agenda=-3"}, "--agenda=-3: DAYS must be"},
        {{"--agenda", "7", "JAN593.NOT"}, "unexpected JAN593.NOT"},
        {{"--agenda", "--from"}, "--from needs a date, YYYY-MM-DD"},
        {{"--agenda", "--from", "1993-02-30"}, "--from 1993-02-30: February 1993 has no day 30"},
        {{"--agenda", "--from", "1900-02-29"}, "February 1900 has no day 29"},
        {{"--agenda", "--from", "1993-13-01"}, "--from 1993-13-01: there is no month 13"},
        {{"--agenda", "--from", "1993-00-10"}, "there is no month 0"},
        {{"--agenda", "--from", "1993-01-00"}, "January 1993 has no day 0"},
        {{"--agenda", "--from=93-01-05"}, "--from 93-01-05: write the date as YYYY-MM-DD"},
        {{"--agenda", "--from", "1993-1-5"}, "write the date as YYYY-MM-DD"},
        {{"--agenda", "--from", "1993/01/05"}, "write the date as YYYY-MM-DD"},
        {{"--agenda", "--from", "+993-01-05"}, "write the date as YYYY-MM-DD"},
        {{"--agenda", "--from", "today"}, "write the date as YYYY-MM-DD"},
        {{"--from", "1993-01-05"}, "--from goes only with --agenda"},
        {{"--search", "x", "--from", "1993-01-05"}, "--from goes only with --agenda"},
        {{"--agenda", "--format=csv"}, "--format takes text or tsv, not csv"},
        {{"--agenda", "--format", "TSV"}, "--format takes text or tsv, not TSV"},
        {{"--agenda", "--format"}, "--format takes text or tsv"},
        {{"--ics", "--format", "tsv"}, "--format goes only with --agenda and --search"},
        {{"--format=tsv"}, "--format goes only with --agenda and --search"},
        {{"--agenda", "+7"}, "--agenda +7: DAYS must be"},
        {{"--agenda", ""}, "--agenda : DAYS must be"},
        {{"--agenda", "JAN593.NOT"}, "--agenda JAN593.NOT: DAYS must be"},
        {{"--agenda", "--", "JAN593.NOT"}, "unexpected JAN593.NOT"},
        {{"--search"}, "needs the text"},
        {{"--search", ""}, "needs the text"},
        {{"--ics", "notes"}, "unexpected notes"},
        {{"--ics", "--agenda"}, "--agenda cannot go with"},
        {{"--import"}, "--import needs the iCalendar file to read"},
        {{"--import="}, "--import needs the iCalendar file"},
        {{"--import", "a.ics", "--ics"},
         "--ics cannot go with another of --agenda, --search, --ics, --notify and --import"},
        {{"--agenda", "--import", "a.ics"}, "--import cannot go with"},
        {{"--import", "a.ics", "b.ics"}, "unexpected b.ics"},
        {{"--import", "--dry-run", "a.ics", "b.ics"}, "unexpected b.ics"},
        {{"--import", "--dry-run"}, "--import needs the iCalendar file to read"},
        {{"--import", "--"}, "--import needs the iCalendar file to read"},
        {{"--import", "--", ""}, "--import needs the iCalendar file to read"},
        {{"--dry-run"}, "--dry-run goes only with --import"},
        {{"--ics", "--dry-run"}, "--dry-run goes only with --import"},
        {{"--import", "a.ics", "--dry-run=yes"}, "--dry-run takes no value"},
        {{"--agenda", "--search", "x"}, "--search cannot go with"},
        {{"--search", "x", "--search", "y"}, "--search cannot go with"},
        {{"--ics", "--ics"}, "--ics cannot go with"},
        {{"--ics", "--", "--help"}, "unexpected --help"},
        {{"--notify", "0"}, "--notify 0: DAYS must be a number from 1 to 9999"},
        {{"--notify=x"}, "--notify=x: DAYS must be"},
        {{"--notify", "NOTE.TXT"}, "--notify NOTE.TXT: DAYS must be"},
        {{"--notify", "--", "NOTE.TXT"}, "unexpected NOTE.TXT"},
        {{"--notify", "--agenda"},
         "--agenda cannot go with another of --agenda, --search, --ics, --notify "
         "and --import"},
        {{"--ics", "--notify"}, "--notify cannot go with"},
        {{"--notify", "--from", "1993-01-05"}, "--from goes only with --agenda"},
        {{"--notify", "--format", "tsv"}, "--format goes only with --agenda and --search"},
    };
    for (const Case& c : kCases) {
        const DatebookOptions options = ParseDatebookOptions(c.args);
        SCOPED_TRACE("datebook " + Joined(c.args));
        EXPECT_STREQ(ActionName(options.action), "error");
        EXPECT_NE(options.error.find(c.says), std::string::npos) << options.error;
    }
}

TEST(DatebookCommandLine, HelpNamesEveryOptionAndTheSingleNoteForm) {
    const std::string usage = DatebookUsage();
    for (const char* word : {"[NOTE]", "--desktop", "--agenda [DAYS]", "--from YYYY-MM-DD",
                             "--search TEXT", "--format FORMAT", "--ics", "--notify [DAYS]",
                             "-h, --help", "-V, --version", "datebook -- --help"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(DatebookVersion(), std::string("datebook (quillbook) ") + QUILLBOOK_VERSION + "\n");
}

} // namespace
} // namespace qb
