// The main screen's printing: the print menu (P or the "Print    Notes" button) and its four
// prints: the note of the selected date, and the notes of a week, of the rest of the month
// and of the rest of the year from the selected day, each range asked for in a confirmation
// window first. The clock keeps running while the menu and the confirmation wait. Nothing is
// stored: the selected date stays as it was.
#pragma once

#include "datebook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

enum class PrintRange { Week, Month, Year };

// The two texts of the range confirmation window for the daily note name `name` of the
// selected day `day`: "Print From: " + NoteDateText(name) + "  To:", and then the week's last
// day as the first three letters of the name, a blank, day + 6 (not held to the month's
// length, so "JAN 34, 93" can be), ", " and the name's two year characters; or "End Of Month",
// or "End Of Year".
struct RangeTexts {
    std::string from;
    std::string to;
};
RangeTexts RangeConfirmationTexts(PrintRange range, const std::string& name, int16_t day);

// The month number (1-12) of an upper-case month abbreviation ("JAN" ... "DEC"), compared
// exactly; 0 for any other text.
int16_t MonthOfAbbreviation(const std::string& abbreviation);

// One day that a range print looks at, in order: the note file of that day (the notes prefix,
// the month's three letters, the day without a leading zero, the year characters of the
// selected day's name, ".NOT"), and whether it is the first day of a month of the year print,
// before which a key is read for the month too.
struct RangeDay {
    std::string file;
    bool monthStart = false;
};

// The days of a range for the daily note name `name` of the selected day `day`: a week is
// day ... day + 6 of the name's month, the month day ... 31, both whatever the month's
// length (days past its end find no file, so a range never runs into the next month); the
// year is every month from the name's to December, each from day 1 to 31, so that it starts
// at day 1 of the selected month.
std::vector<RangeDay> RangeDays(PrintRange range, const std::string& name, int16_t day,
                                const std::string& prefix);

// The print menu: options A (date), B (week), C (month), D (year) and Esc, by key (either
// case) or by a left click; the "Print    Notes" button shows pressed meanwhile. Returns to
// the main loop, which redraws the grid over whatever the print left.
void PrintMenu(Datebook& db);

// The note of one date, without confirmation: " No Notes Were Found For This Date !!" when
// its file is missing, else, once the printer is ready, the note block (no Esc).
void PrintDate(Datebook& db, const std::string& file);

// The range prints: the printer-ready test, the confirmation window (Enter or Esc, by key or
// click), then the note block of every day of the range whose file exists, all in one job
// with one line counter. Before each day (and each month of the year) one key is read: Esc
// ends the job, any other key is dropped; Esc also ends it between the lines of a note.
void PrintWeek(Datebook& db, const std::string& file, int16_t day);
void PrintMonth(Datebook& db, const std::string& file, int16_t day);
void PrintYear(Datebook& db, const std::string& file);

} // namespace qb
