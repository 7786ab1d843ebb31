// The words of the desktop reminder: the summary's count and span, and the body's lines
// (UTF-8, blank lines left out, the day before each note over a run of days, the cut at ten
// lines that keeps every note's first line while there is room).
#include "reminder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

AgendaNote Note(Date date, NoteKind kind, std::vector<std::string> lines) {
    return {.date = date, .kind = kind, .fileName = "", .lines = std::move(lines)};
}

// Lines "NAME 1" to "NAME count".
std::vector<std::string> Numbered(const std::string& name, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back(name + " " + std::to_string(i));
    }
    return lines;
}

TEST(Reminder, SummaryAndBody) {
    const Date tue{1, 5, 1993};
    const Date wed{1, 6, 1993};
    struct Case {
        const char* what;
        std::vector<AgendaNote> notes;
        int days;
        std::string summary;
        std::string body;
    };
    const Case kCases[] = {
        {.what = "one note of one line",
         .notes = {Note(tue, NoteKind::Daily, {"Dentist at 10"})},
         .days = 1,
         .summary = "Datebook: 1 note today",
         .body = "Dentist at 10"},
        {.what = "code page 437 as UTF-8, trailing blanks and blank lines left out",
         .notes = {Note(tue, NoteKind::Daily,
                        {"\x81"
                         "ber   ",
                         "", "   ", "\x01 caf\x82 & <b>"})},
         .days = 1,
         .summary = "Datebook: 1 note today",
         .body = "über\n☺ café & <b>"},
        {.what = "an empty note",
         .notes = {Note(tue, NoteKind::Daily, {}), Note(tue, NoteKind::Yearly, {"", "  "})},
         .days = 1,
         .summary = "Datebook: 2 notes today",
         .body = "(empty)\n(empty)"},
        {.what = "a run of days names each note's day",
         .notes = {Note(tue, NoteKind::Daily, {"Dentist at 10", "bring the forms"}),
                   Note(tue, NoteKind::Yearly, {"Mum's birthday"}),
                   Note(wed, NoteKind::Monthly, {"Pay the rent"})},
         .days = 7,
         .summary = "Datebook: 3 notes in the next 7 days",
         .body = "Tue Jan 5: Dentist at 10\nbring the forms\nTue Jan 5: Mum's birthday\n"
                 "Wed Jan 6: Pay the rent"},
        {.what = "one note over two days",
         .notes = {Note(wed, NoteKind::Monthly, {"Pay the rent"})},
         .days = 2,
         .summary = "Datebook: 1 note in the next 2 days",
         .body = "Wed Jan 6: Pay the rent"},
        {.what = "ten lines fit whole",
         .notes = {Note(tue, NoteKind::Daily, Numbered("a", 10))},
         .days = 1,
         .summary = "Datebook: 1 note today",
         .body = "a 1\na 2\na 3\na 4\na 5\na 6\na 7\na 8\na 9\na 10"},
        {.what = "eleven lines: nine and the cut",
         .notes = {Note(tue, NoteKind::Daily, Numbered("a", 11))},
         .days = 1,
         .summary = "Datebook: 1 note today",
         .body = "a 1\na 2\na 3\na 4\na 5\na 6\na 7\na 8\na 9\n..."},
        {.what = "a long note leaves room for the first lines of the others",
         .notes = {Note(tue, NoteKind::Daily, Numbered("a", 20)),
                   Note(tue, NoteKind::Monthly, Numbered("m", 3)),
                   Note(tue, NoteKind::Yearly, Numbered("y", 1))},
         .days = 1,
         .summary = "Datebook: 3 notes today",
         .body = "a 1\na 2\na 3\na 4\na 5\na 6\na 7\nm 1\ny 1\n..."},
        {.what = "more notes than lines: their first lines, in order",
         .notes = {Note(tue, NoteKind::Daily, {"d1", "d2"}), Note(tue, NoteKind::Monthly, {"m1"}),
                   Note(tue, NoteKind::Yearly, {"y1"}), Note(wed, NoteKind::Daily, {"d1"}),
                   Note(wed, NoteKind::Monthly, {"m1"}), Note(wed, NoteKind::Yearly, {"y1"}),
                   Note({1, 7, 1993}, NoteKind::Daily, {"x"}),
                   Note({1, 8, 1993}, NoteKind::Daily, {"x"}),
                   Note({1, 9, 1993}, NoteKind::Daily, {"x"}),
                   Note({1, 10, 1993}, NoteKind::Daily, {"last"})},
         .days = 7,
         .summary = "Datebook: 10 notes in the next 7 days",
         .body = "Tue Jan 5: d1\nTue Jan 5: m1\nTue Jan 5: y1\nWed Jan 6: d1\nWed Jan 6: m1\n"
                 "Wed Jan 6: y1\nThu Jan 7: x\nFri Jan 8: x\nSat Jan 9: x\n..."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Reminder reminder = MakeReminder(c.notes, c.days);
        EXPECT_EQ(reminder.summary, c.summary);
        EXPECT_EQ(reminder.body, c.body);
    }
}

} // namespace
} // namespace qb
