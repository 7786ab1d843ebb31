// The calendar's main screen: frame, month grid, clock and button looks.
#include "main_screen.h"

#include "font_text.h"
#include "note_files.h"
#include "support.h"
#include "windows.h"

#include <array>

namespace qb {

namespace {

// One look of an option button: its window and its caption.
struct ButtonLook {
    int16_t x1, y1, x2, y2;
    int16_t light, dark, face, frame;
    const char* caption;
    int16_t textX, textY, style, colour, spacing, underline, inverse;
};

// Codes 24-27 of the font are the arrows up, down, right and left.
constexpr std::array<ButtonLook, 9> kButtonsUp = {{
    {443, 100, 580, 122, 15, 8, 7, 7, "-    Prev Year", 456, 108, 1, 15, 8, 0, 0},
    {443, 123, 580, 145, 15, 8, 7, 7, "+    Next Year", 456, 131, 1, 15, 8, 0, 0},
    {443, 146, 580, 168, 15, 8, 7, 7, "\x1B   Prev Month", 456, 154, 1, 15, 8, 0, 0},
    {443, 169, 580, 191, 15, 8, 7, 7, "\x1A   Next Month", 456, 177, 1, 15, 8, 0, 0},
    {443, 192, 580, 214, 15, 8, 7, 7, "\x18     Prev Day", 456, 199, 1, 15, 8, 0, 0},
    {443, 215, 580, 237, 15, 8, 7, 7, "\x19     Next Day ", 456, 222, 1, 15, 8, 0, 0},
    {443, 238, 580, 271, 10, 8, 2, 10, "Print    Notes", 456, 251, 1, 10, 8, 1, 0},
    {443, 272, 580, 306, 13, 8, 5, 13, "Erase    Notes", 456, 285, 1, 13, 8, 1, 0},
    {443, 307, 580, 348, 12, 8, 4, 12, "Esc", 456, 320, 2, 12, 10, 0, 0},
}};

// While a command runs its button shows pressed. Prev Month, Next Month and Prev Day mark
// their first character instead of inverting their caption; Print and Erase hide the frame.
constexpr std::array<ButtonLook, 9> kButtonsPressed = {{
    {443, 100, 580, 122, 8, 15, 7, 7, "-    Prev Year", 456, 108, 1, 15, 8, 0, 1},
    {443, 123, 580, 145, 8, 15, 7, 7, "+    Next Year", 456, 131, 1, 15, 8, 0, 1},
    {443, 146, 580, 168, 8, 15, 7, 7, "\x1B   Prev Month", 456, 154, 1, 15, 8, 1, 0},
    {443, 169, 580, 191, 8, 15, 7, 7, "\x1A   Next Month", 456, 177, 1, 15, 8, 1, 0},
    {443, 192, 580, 214, 8, 15, 7, 7, "\x18     Prev Day", 456, 199, 1, 15, 8, 1, 0},
    {443, 215, 580, 237, 8, 15, 7, 7, "\x19     Next Day ", 456, 222, 1, 15, 8, 0, 1},
    {443, 238, 580, 271, 8, 10, 2, 0, "Print    Notes", 456, 251, 1, 10, 8, 1, 1},
    {443, 272, 580, 306, 8, 13, 5, 0, "Erase    Notes", 456, 285, 1, 13, 8, 1, 1},
    {443, 307, 580, 348, 8, 12, 4, 12, "Esc", 456, 320, 2, 12, 10, 0, 1},
}};

void DrawButtonLook(Datebook& db, const ButtonLook& b) {
    DrawWindow(db.pc().vga(), b.x1, b.y1, b.x2, b.y2, b.light, b.dark, b.face, b.frame, -1);
    DrawText(db.tk, b.caption, b.textX, b.textY, b.style, b.colour, b.spacing, b.underline,
             b.inverse);
}

// An indicator's bevel corners (relative to the cell) and its caption's position.
struct IndicatorLook {
    int16_t x1, y1, x2, y2;
    const char* caption;
    int16_t textX, textY;
};

constexpr std::array<IndicatorLook, 3> kIndicators = {{
    {2, 3, 30, 17, "D", 12, 6},
    {2, 17, 16, 31, "M", 5, 20},
    {17, 17, 30, 31, "Y", 20, 20},
}};

// Draws an indicator up in the bevel colours (light, dark, face) and caption colour given.
void DrawIndicator(Datebook& db, int16_t x, int16_t y, const IndicatorLook& look, int16_t light,
                   int16_t dark, int16_t face, int16_t colour, int16_t inverse) {
    DrawBevel(db.pc().vga(), x + look.x1, y + look.y1, x + look.x2, y + look.y2, 0, light, dark,
              face);
    DrawText(db.tk, look.caption, x + look.textX, y + look.textY, 1, colour, 7, 0, inverse);
}

// The number of two digit characters, 0 when they are not digits.
int TwoDigitNumber(const std::string& text, size_t pos) {
    if (pos + 2 > text.size()) {
        return 0;
    }
    const char a = text[pos];
    const char b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') {
        return 0;
    }
    return (a - '0') * 10 + (b - '0');
}

} // namespace

void DrawMainScreen(Datebook& db) {
    Toolkit& tk = db.tk;
    Vga& vga = db.pc().vga();
    vga.FillBox(0, 0, 640, 480, 1);
    DrawWindow(vga, 9, 10, 625, 460, 11, 8, 9, 9, 0);
    DrawWindow(vga, 51, 21, 560, 44, 8, 11, 1, 1, -1);
    DrawWindow(vga, 40, 390, 590, 430, 7, 8, 0, 12, 1);

    PutText(tk, "quillbook", 80, 402, 15, 0);
    PutText(tk, "OPAL", 160, 402, 14, 0);
    RomText(vga, "(tm)", 200, 402, 8, 0, 6);
    PutText(tk, "v5.0.0", 240, 402, 7, 0);
    PutText(tk, "Calendar/Notepad Module", 330, 402, 11, 0);

    PutText(tk, "Date: ", 235, 24, 15, 1);
    PutText(tk, TodayCaption(db.pc().DateText()), 280, 24, 7, 1);
    PutText(tk, "Time: ", 66, 24, 15, 1);

    DrawWindow(vga, 25, 60, 600, 368, 12, 8, 4, 14, 1);
    DrawWindow(vga, 35, 70, 432, 358, 7, 8, 0, 9, -1);
    DrawWindow(vga, 433, 70, 590, 358, 7, 8, 0, 9, -1);

    // The weekday initials head their columns, 18 pixels right of the cells, with a shadow.
    DrawBevel(vga, 45, 115, 422, 139, 0, 9, 8, 1);
    FontTextWide(vga, "SMTWTFS", 64, 121, 54, 0, 0, tk.font);
    FontTextWide(vga, "SMTWTFS", 63, 120, 54, 0, 9, tk.font);

    DrawBevel(vga, 443, 80, 580, 99, 0, 9, 8, 1);
    DrawText(tk, "Select Option", 457, 86, 1, 9, 8, 0, 0);
    for (const ButtonLook& b : kButtonsUp) {
        DrawButtonLook(db, b);
    }
}

void DrawMonthGrid(Datebook& db, int16_t month, int16_t day, int16_t year) {
    Toolkit& tk = db.tk;
    Vga& vga = db.pc().vga();
    const int16_t first = FirstWeekday(month, year);
    const int16_t length = MonthLength(month, year);

    DrawBevel(vga, 45, 80, 422, 114, 0, 12, 8, 4);
    DrawText(tk, MonthName(month) + " " + std::to_string(year), 136, 88, 2, 12, 15, 0, 0);
    vga.FillBox(kGridLeft, kGridTop, 422, 348, 0);

    db.cells = DayCells{};
    int16_t count = 0;
    size_t entry = 0;
    LoadFont(tk, 1);
    for (int16_t row = 0; row < 6; ++row) {
        const int16_t y = static_cast<int16_t>(kGridTop + kCellStepY * row);
        for (int16_t column = 1; column <= 7; ++column) {
            const int16_t x = static_cast<int16_t>(kGridLeft + kCellStepX * (column - 1));
            if (!((column == first && count == 0) || (count > 0 && count < length))) {
                continue;
            }
            ++count;
            db.cells.x[entry] = x;
            db.cells.y[entry] = y;
            db.cells.day[entry] = count;
            ++entry;

            const bool selected = count == day;
            const int16_t face = selected ? 12 : 15;
            const int16_t fill = selected ? 4 : 7;
            DrawBevel(vga, x, y, x + 53, y + 34, 0, 15, 8, 7);
            DrawBevel(vga, x + 31, y + 3, x + 50, y + 31, 0, face, 8, fill);
            DrawText(tk, " " + std::to_string(count), x + 28, y + 8, 2, face, 6, 0, 0);

            for (const IndicatorLook& look : kIndicators) {
                DrawIndicator(db, x, y, look, 15, 8, 7, 15, 0);
            }
            static constexpr std::array<NoteKind, 3> kKinds = {NoteKind::Daily, NoteKind::Monthly,
                                                               NoteKind::Yearly};
            for (size_t k = 0; k < kKinds.size(); ++k) {
                const std::string name =
                    NoteFileName(kKinds[k], month, count, year, db.notesPrefix);
                if (FileExists(db.pc(), name) != 0) {
                    DrawIndicator(db, x, y, kIndicators[k], 13, 8, 5, 13, 0);
                }
            }
        }
    }
}

std::string ClockText(const std::string& timeText) {
    int hour = TwoDigitNumber(timeText, 0) + 100;
    const char* marker = hour > 111 ? "PM" : "AM";
    if (hour > 112) {
        hour -= 12;
    }
    const std::string digits = std::to_string(hour);
    const std::string rest = timeText.size() > 2 ? timeText.substr(2) : std::string();
    return digits.substr(digits.size() - 2) + rest + " " + marker;
}

void ShowClock(Datebook& db, std::string& text) {
    text = ClockText(db.pc().TimeText());
    MouseHide(db.tk);
    PutText(db.tk, text, 109, 25, 7, 1);
    MouseShow(db.tk);
}

void DrawMainButton(Datebook& db, MainButton button, bool pressed) {
    const auto index = static_cast<size_t>(button);
    DrawButtonLook(db, pressed ? kButtonsPressed[index] : kButtonsUp[index]);
}

void DrawDayNumberPressed(Datebook& db, size_t entry) {
    const int16_t x = db.cells.x[entry];
    const int16_t y = db.cells.y[entry];
    DrawBevel(db.pc().vga(), x + 31, y + 3, x + 50, y + 31, 0, 8, 15, 7);
    DrawText(db.tk, " " + std::to_string(db.cells.day[entry]), x + 28, y + 8, 2, 15, 6, 0, 1);
}

void DrawIndicatorPressed(Datebook& db, size_t entry, Indicator indicator) {
    DrawIndicator(db, db.cells.x[entry], db.cells.y[entry],
                  kIndicators[static_cast<size_t>(indicator)], 8, 15, 7, 15, 1);
}

} // namespace qb
