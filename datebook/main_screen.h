// The calendar's main screen: the fixed frame with today's date, the option buttons and the
// title strip (DrawMainScreen), the month grid of the selected date with its lit note
// indicators (DrawMonthGrid, which also records where each day's cell lies), the running
// clock (ShowClock), the pressed and raised looks of the option buttons and day cells
// that the main loop draws while a command runs, and the end of the program from it
// (ExitProgram), which shows its Esc button pressed.
#pragma once

#include "datebook.h"
#include "rect.h"

#include <cstdint>
#include <string>

namespace qb {

// Month grid geometry: column c (1-7, Sunday first) at x = kGridLeft + kCellStepX * (c - 1),
// row r (1-6) at y = kGridTop + kCellStepY * (r - 1); a cell covers (x, y)-(x + 53, y + 34).
inline constexpr int16_t kGridLeft = 45;
inline constexpr int16_t kGridTop = 140;
inline constexpr int16_t kCellStepX = 54;
inline constexpr int16_t kCellStepY = 35;

// The option buttons of the main screen, top to bottom.
enum class MainButton {
    PrevYear,
    NextYear,
    PrevMonth,
    NextMonth,
    PrevDay,
    NextDay,
    Print,
    Erase,
    Esc
};

// A day cell's three note indicators.
enum class Indicator { Daily, Monthly, Yearly };

// Everything that does not depend on the selected date, in the current font; the caption
// shows the system date as it is now.
void DrawMainScreen(Datebook& db);

// The month title in the current font, then, in font 1 (left loaded), a cell for each day of
// the month with the selected day highlighted and the indicators of the day's existing note
// files lit. Refills the day-cell table.
void DrawMonthGrid(Datebook& db, int16_t month, int16_t day, int16_t year);

// The clock text of a time of day HH:MM:SS: the hour on the 12-hour clock but with midnight
// as 00 and noon as 12, the minutes and seconds as they are, a blank and AM or PM
// ("00:15:00 AM", "12:00:00 PM", "11:59:59 PM").
std::string ClockText(const std::string& timeText);

// Formats the time of day into `text` and draws it in the header, hiding the pointer while
// drawing: the whole of it when the clock's place was drawn anew or the font changed, else
// only the cells that changed since it was last drawn.
void ShowClock(Datebook& db, std::string& text);

// Calls ShowClock when the time of day differs from the one last shown (and remembers it), as
// every screen that shows the clock does in each round of its wait.
void RefreshClock(Datebook& db);

// Ends the program (ProgramExit, status 0); mode 1 first shows the main screen's Esc button
// pressed, as the main loop's Esc does. The erase screen's Tab ends it with mode 2.
[[noreturn]] void ExitProgram(Datebook& db, int16_t mode);

// An option button as DrawMainScreen draws it (up) or as its command shows it running.
void DrawMainButton(Datebook& db, MainButton button, bool pressed);

// Where day cell `entry` of the day-cell table and its indicators lie on the screen, as drawn;
// the main loop takes them as the mouse areas of the day and of its three notes.
Rect DayCellRect(const Datebook& db, size_t entry);
Rect IndicatorRect(const Datebook& db, size_t entry, Indicator indicator);

// The sunken looks of a day cell's number panel and of one of its indicators, drawn while the
// left button is on them. `entry` is an index into the day-cell table.
void DrawDayNumberPressed(Datebook& db, size_t entry);
void DrawIndicatorPressed(Datebook& db, size_t entry, Indicator indicator);

} // namespace qb
