// The agenda: the notes of a run of days as the month grid lights them (daily, monthly,
// yearly; a monthly note of the 31st only in long months, a yearly note of 29 February only in
// leap years), the layout of its lines and of its tab-separated rows, empty notes, and a run
// across the end of a year.
#include "agenda.h"
#include "datebook_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qb {
namespace {

using testing::ScratchDirectory;

struct AgendaRun {
    std::string text;
    ReportResult result;
};

AgendaRun Agenda(const ScratchDirectory& dir, Date first, int days,
                 ReportFormat format = ReportFormat::Text) {
    std::ostringstream out;
    AgendaRun run;
    run.result = WriteAgenda(dir.path(), first, days, out, format);
    run.text = out.str();
    return run;
}

TEST(Agenda, NotesOfEachDayAsTheGridLightsThem) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Dentist at 10\xFF\r\nbring the forms  \r\n\r\n");
    dir.Write("MMM5YY.NOT", "Pay the rent\r\n");
    dir.Write("JAN5YY.NOT", "Mum's birthday\r\n");
    dir.Write("JAN505.NOT", "not this century's\r\n"); // JAN593's day, another year
    dir.Write("JAN6YY.NOT", "Caf\x82 \x9B"
                            "5\r\n\r\nthird line\r\n");
    dir.Write("JAN793.NOT", "");      // an empty note still counts
    dir.Write("FEB793.NOT", "later"); // outside the run

    const AgendaRun run = Agenda(dir, Date{1, 5, 1993}, 3);
    EXPECT_EQ(run.text, "Tue 1993-01-05  daily    Dentist at 10\n"
                        "                         bring the forms\n"
                        "Tue 1993-01-05  monthly  Pay the rent\n"
                        "Tue 1993-01-05  yearly   Mum's birthday\n"
                        "Wed 1993-01-06  yearly   Café ¢5\n"
                        "\n"
                        "                         third line\n"
                        "Thu 1993-01-07  daily\n");
    EXPECT_EQ(run.result.notes, 5);
    EXPECT_EQ(run.result.error, "");
}

TEST(Agenda, TabSeparatedRowsForScripts) {
    ScratchDirectory dir;
    dir.Write("JAN593.NOT", "Dentist at 10\xFF\r\n\r\nC:\\FORMS\\\tx  \r\n");
    dir.Write("jan5yy.not", "Mum's birthday\r\n");
    dir.Write("JAN693.NOT", "");
    dir.Write("MMM7YY.NOT", "Caf\x82 \x9B"
                            "5\r\n");
    const AgendaRun run = Agenda(dir, Date{1, 5, 1993}, 3, ReportFormat::Tsv);
    // Code 9 is a character of code page 437 (○), never a tab; the empty note has its line 1.
    EXPECT_EQ(run.text, "1993-01-05\tdaily\tJAN593.NOT\t1\tDentist at 10\n"
                        "1993-01-05\tdaily\tJAN593.NOT\t2\t\n"
                        "1993-01-05\tdaily\tJAN593.NOT\t3\tC:\\\\FORMS\\\\○x\n"
                        "1993-01-05\tyearly\tJAN5YY.NOT\t1\tMum's birthday\n"
                        "1993-01-06\tdaily\tJAN693.NOT\t1\t\n"
                        "1993-01-07\tmonthly\tMMM7YY.NOT\t1\tCafé ¢5\n");
    EXPECT_EQ(run.result.notes, 4);
    EXPECT_EQ(Agenda(dir, Date{2, 1, 1993}, 3, ReportFormat::Tsv).text, "");
}

TEST(Agenda, TsvFieldsEscapeTheirTabsAndBackslashes) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case kCases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"C:\\NOTES", "C:\\\\NOTES"},
        {"\\t", "\\\\t"},
        {"\t\t", "\\t\\t"},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\\\tb", "a\\\\\\tb"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TsvField(c.text), c.field) << c.text;
    }
}

TEST(Agenda, DaysThatSomeMonthsAndYearsLack) {
    ScratchDirectory dir;
    dir.Write("MMM31YY.NOT", "month end\r\n");
    dir.Write("FEB29YY.NOT", "leap day\r\n");
    dir.Write("MMM29YY.NOT", "29th\r\n");
    struct Case {
        const char* what;
        Date first;
        int days;
        const char* expected;
    };
    const Case kCases[] = {
        {"April has no 31st", {4, 29, 1993}, 3, "Thu 1993-04-29  monthly  29th\n"},
        {"a common year has no 29 February", {2, 27, 1993}, 3, ""},
        {"a leap year has",
         {2, 27, 1996},
         4,
         "Thu 1996-02-29  monthly  29th\n"
         "Thu 1996-02-29  yearly   leap day\n"},
        {"2000 is a leap year",
         {2, 29, 2000},
         1,
         "Tue 2000-02-29  monthly  29th\n"
         "Tue 2000-02-29  yearly   leap day\n"},
        {"2100 is not", {2, 28, 2100}, 2, ""},
        {"May has a 31st", {5, 31, 1993}, 1, "Mon 1993-05-31  monthly  month end\n"},
        {"across the end of a year",
         {12, 31, 1993},
         30,
         "Fri 1993-12-31  monthly  month end\n"
         "Sat 1994-01-29  monthly  29th\n"},
    };
    for (const Case& c : kCases) {
        const AgendaRun run = Agenda(dir, c.first, c.days);
        EXPECT_EQ(run.text, c.expected) << c.what;
    }
}

TEST(Agenda, NoNotesNoLines) {
    ScratchDirectory dir;
    dir.Write("JAN593.TXT", "not a note\r\n");
    const AgendaRun run = Agenda(dir, Date{1, 5, 1993}, 7);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.result.notes, 0);
}

// A note is found without regard to case, as the calendar finds it.
TEST(Agenda, NamesMatchWithoutRegardToCase) {
    ScratchDirectory dir;
    dir.Write("jan593.not", "lower case\r\n");
    const AgendaRun run = Agenda(dir, Date{1, 5, 1993}, 1);
    EXPECT_EQ(run.text, "Tue 1993-01-05  daily    lower case\n");
}

} // namespace
} // namespace qb
