// The calendar program's command line: which words are options, what --agenda and --search
// take, where the options end and the note's name begins, and the mistakes it refuses.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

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
    };
    const Case kCases[] = {
        {.args = {}},
        {.args = {"--help"}, .action = DatebookAction::Help},
        {.args = {"--version"}, .action = DatebookAction::Version},
        {.args = {"--desktop", "--help"}, .action = DatebookAction::Help},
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
        // Only the exact words are options.
        {.args = {"-"}, .note = {"-"}},
        {.args = {"-h"}, .note = {"-h"}},
        {.args = {"--HELP"}, .note = {"--HELP"}},
        {.args = {"--help=1"}, .note = {"--help=1"}},
        {.args = {"--agendas"}, .note = {"--agendas"}},
        {.args = {"---"}, .note = {"---"}},
        // -- ends the options.
        {.args = {"--", "--help"}, .note = {"--help"}},
        {.args = {"--desktop", "--", "--desktop"}, .desktop = true, .note = {"--desktop"}},
        {.args = {"--", "--"}, .note = {"--"}},
        {.args = {"--"}},
        {.args = {"--agenda"}, .action = DatebookAction::Agenda},
        {.args = {"--agenda", "7"}, .action = DatebookAction::Agenda, .days = 7},
        {.args = {"--agenda", "007"}, .action = DatebookAction::Agenda, .days = 7},
        {.args = {"--agenda", "9999"}, .action = DatebookAction::Agenda, .days = 9999},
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
        {.args = {"--ics"}, .action = DatebookAction::Ics},
        {.args = {"--ics", "--desktop"}, .action = DatebookAction::Ics, .desktop = true},
        {.args = {"--ics", "--"}, .action = DatebookAction::Ics},
    };
    for (const Case& c : kCases) {
        const DatebookOptions options = ParseDatebookOptions(c.args);
        SCOPED_TRACE("datebook " + Joined(c.args));
        EXPECT_STREQ(ActionName(options.action), ActionName(c.action)) << options.error;
        EXPECT_EQ(options.desktop, c.desktop);
        EXPECT_EQ(options.agendaDays, c.days);
        EXPECT_EQ(options.searchText, c.search);
        EXPECT_EQ(Joined(options.noteWords), Joined(c.note));
    }
}

TEST(DatebookCommandLine, MistakesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* says; // part of the error text
    };
    const Case kCases[] = {
        // The word after --agenda is its DAYS unless it is an option.
        {{"--agenda", "0"}, "--agenda DAYS must be a number from 1 to 9999, not 0"},
        {{"--agenda", "10000"}, "--agenda DAYS must be a number from 1 to 9999, not 10000"},
        {{"--agenda", "123456789012345678901"}, "not 123456789012345678901"},
        {{"--agenda", "-1"}, "--agenda DAYS must be a number from 1 to 9999, not -1"},
        {{"--agenda", "abc"}, "--agenda DAYS must be a number from 1 to 9999, not abc"},
        {{"--agenda", "7x"}, "a number from 1 to 9999, not 7x"},
        {{"--agenda", "+7"}, "a number from 1 to 9999, not +7"},
        {{"--agenda", ""}, "a number from 1 to 9999, not \"\""},
        {{"--agenda", "--HELP"}, "a number from 1 to 9999, not --HELP"},
        {{"--agenda", "JAN593.NOT"}, "a number from 1 to 9999, not JAN593.NOT"},
        {{"--agenda", "7", "JAN593.NOT"}, "unexpected JAN593.NOT"},
        {{"--agenda", "--", "JAN593.NOT"}, "unexpected JAN593.NOT"},
        {{"--search"}, "needs the text"},
        {{"--search", ""}, "needs the text"},
        {{"--ics", "notes"}, "unexpected notes"},
        {{"--ics", "--agenda"}, "--agenda cannot go with"},
        {{"--agenda", "--search", "x"}, "--search cannot go with"},
        {{"--search", "x", "--search", "y"}, "--search cannot go with"},
        {{"--ics", "--ics"}, "--ics cannot go with"},
        {{"--ics", "--", "--help"}, "unexpected --help"},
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
    for (const char* word : {"[NOTE]", "--desktop", "--agenda [DAYS]", "--search TEXT", "--ics",
                             "--help", "--version", "datebook -- --help"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(DatebookVersion(), std::string("datebook (quillbook) ") + QUILLBOOK_VERSION + "\n");
}

} // namespace
} // namespace qb
