// The calendar's main screen: frame, month grid, clock, button looks and the way out.
#include "main_screen.h"

#include "colours.h"
#include "font_text.h"
#include "host/program_end.h"
#include "note_files.h"
#include "support.h"
#include "windows.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qb {

using namespace colours;

namespace {

// The main screen's own window looks; its inner panels are black ones with a bright blue frame.
constexpr WindowLook kOuterWindow{.light = kBrightCyan,
                                  .dark = kDarkGrey,
                                  .face = kBrightBlue,
                                  .frame = kBrightBlue,
                                  .shadow = kBlack};
constexpr WindowLook kHeaderStrip{
    .light = kDarkGrey, .dark = kBrightCyan, .face = kBlue, .frame = kBlue, .shadow = kNoShadow};
constexpr WindowLook kTitleStrip{
    .light = kLightGrey, .dark = kDarkGrey, .face = kBlack, .frame = kBrightRed, .shadow = kBlue};
constexpr WindowLook kMainPanel{
    .light = kBrightRed, .dark = kDarkGrey, .face = kRed, .frame = kYellow, .shadow = kBlue};
constexpr WindowLook kInnerPanel = looks::BlackPanel(kBrightBlue);

// The clock's first cell in the header, right of "Time: ".
constexpr int16_t kClockX = 109;
constexpr int16_t kClockY = 25;

// How an option button's caption shows the button pressed: inverse, or with its first
// character underlined instead.
enum class PressedCaption { Inverse, Underlined };

// An option button: where it lies, its look up and its caption. Pressed, it shows its up look
// with light and dark exchanged and its caption as pressedCaption says; Print and Erase then
// also draw their frame black.
struct OptionButton {
    Rect rect;
    WindowLook up;
    Caption caption;
    PressedCaption pressedCaption = PressedCaption::Inverse;
    std::optional<int16_t> pressedFrame = std::nullopt;
};

// The coloured option buttons show their frame line in the light colour.
constexpr WindowLook FramedButton(WindowLook button) {
    return WithFrame(button, button.light);
}

// Codes 24-27 of the font are the arrows up, down, right and left.
constexpr std::array<OptionButton, 9> kOptionButtons = {{
    {.rect = {443, 100, 580, 122},
     .up = looks::kGreyButton,
     .caption = {"-    Prev Year", 456, 108, 1, kWhite, 8, 0}},
    {.rect = {443, 123, 580, 145},
     .up = looks::kGreyButton,
     .caption = {"+    Next Year", 456, 131, 1, kWhite, 8, 0}},
    {.rect = {443, 146, 580, 168},
     .up = looks::kGreyButton,
     .caption = {"\x1B   Prev Month", 456, 154, 1, kWhite, 8, 0},
     .pressedCaption = PressedCaption::Underlined},
    {.rect = {443, 169, 580, 191},
     .up = looks::kGreyButton,
     .caption = {"\x1A   Next Month", 456, 177, 1, kWhite, 8, 0},
     .pressedCaption = PressedCaption::Underlined},
    {.rect = {443, 192, 580, 214},
     .up = looks::kGreyButton,
     .caption = {"\x18     Prev Day", 456, 199, 1, kWhite, 8, 0},
     .pressedCaption = PressedCaption::Underlined},
    {.rect = {443, 215, 580, 237},
     .up = looks::kGreyButton,
     .caption = {"\x19     Next Day ", 456, 222, 1, kWhite, 8, 0}},
    {.rect = {443, 238, 580, 271},
     .up = FramedButton(looks::kGreenButton),
     .caption = {"Print    Notes", 456, 251, 1, kBrightGreen, 8, 1},
     .pressedFrame = kBlack},
    {.rect = {443, 272, 580, 306},
     .up = FramedButton(looks::kMagentaButton),
     .caption = {"Erase    Notes", 456, 285, 1, kBrightMagenta, 8, 1},
     .pressedFrame = kBlack},
    {.rect = {443, 307, 580, 348},
     .up = FramedButton(looks::kRedButton),
     .caption = {"Esc", 456, 320, 2, kBrightRed, 10, 0}},
}};

void DrawOptionButton(Datebook& db, const OptionButton& b, bool pressed) {
    WindowLook look = b.up;
    Caption caption = b.caption;
    int16_t inverse = 0;
    if (pressed) {
        look = Pressed(b.up);
        look.frame = b.pressedFrame.value_or(look.frame);
        if (b.pressedCaption == PressedCaption::Inverse) {
            inverse = 1;
        } else {
            caption.underline = 1;
        }
    }
    DrawWindow(db.tk, b.rect, look);
    DrawText(db.tk, caption, inverse);
}

// Panels of a day cell, relative to its top-left corner: the cell itself and its day number.
constexpr Rect kCellPanel{0, 0, 53, 34};
constexpr Rect kDayNumberPanel{31, 3, 50, 31};

// A part of the cell whose top-left corner is (x, y), on the screen.
Rect InCell(int16_t x, int16_t y, const Rect& part) {
    return {static_cast<int16_t>(x + part.x1), static_cast<int16_t>(y + part.y1),
            static_cast<int16_t>(x + part.x2), static_cast<int16_t>(y + part.y2)};
}

// An indicator's bevel (relative to the cell) and its caption's position.
struct IndicatorLook {
    Rect rect;
    const char* caption;
    int16_t textX, textY;
};

constexpr std::array<IndicatorLook, 3> kIndicators = {{
    {{2, 3, 30, 17}, "D", 12, 6},
    {{2, 17, 16, 31}, "M", 5, 20},
    {{17, 17, 30, 31}, "Y", 20, 20},
}};

// Draws an indicator of the cell at (x, y) as a panel of that look with its caption.
void DrawIndicator(Datebook& db, int16_t x, int16_t y, const IndicatorLook& indicator,
                   const PanelLook& look, int16_t colour, int16_t inverse) {
    DrawBevel(db.tk, InCell(x, y, indicator.rect), look);
    DrawText(db.tk, indicator.caption, x + indicator.textX, y + indicator.textY, 1, colour, 7, 0,
             inverse);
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
    vga.FillBox(0, 0, 640, 480, kBlue);
    db.clockCells.clear();
    DrawWindow(tk, {9, 10, 625, 460}, kOuterWindow);
    DrawWindow(tk, {51, 21, 560, 44}, kHeaderStrip);
    DrawWindow(tk, {40, 390, 590, 430}, kTitleStrip);

    PutText(tk, "quillbook", 80, 402, kWhite, kBlack);
    PutText(tk, "OPAL", 160, 402, kYellow, kBlack);
    RomText(vga, "(tm)", 200, 402, 8, 0, kBrown);
    PutText(tk, "v5.0.0", 240, 402, kLightGrey, kBlack);
    PutText(tk, "Calendar/Notepad Module", 330, 402, kBrightCyan, kBlack);

    PutText(tk, "Date: ", 235, 24, kWhite, kBlue);
    PutText(tk, TodayCaption(db.pc().DateText()), 280, 24, kLightGrey, kBlue);
    PutText(tk, "Time: ", 66, 24, kWhite, kBlue);

    DrawWindow(tk, {25, 60, 600, 368}, kMainPanel);
    DrawWindow(tk, {35, 70, 432, 358}, kInnerPanel);
    DrawWindow(tk, {433, 70, 590, 358}, kInnerPanel);

    // The weekday initials head their columns, 18 pixels right of the cells, with a shadow.
    DrawBevel(tk, {45, 115, 422, 139}, looks::kBluePanel);
    FontTextWide(vga, "SMTWTFS", 64, 121, 54, 0, kBlack, tk.font);
    FontTextWide(vga, "SMTWTFS", 63, 120, 54, 0, kBrightBlue, tk.font);

    DrawBevel(tk, {443, 80, 580, 99}, looks::kBluePanel);
    DrawText(tk, "Select Option", 457, 86, 1, kBrightBlue, 8, 0, 0);
    for (const OptionButton& b : kOptionButtons) {
        DrawOptionButton(db, b, false);
    }
}

void DrawMonthGrid(Datebook& db, int16_t month, int16_t day, int16_t year) {
    Toolkit& tk = db.tk;
    Vga& vga = db.pc().vga();
    const int16_t first = FirstWeekday(month, year);
    const int16_t length = MonthLength(month, year);

    DrawBevel(tk, {45, 80, 422, 114}, looks::kRedPanel);
    DrawText(tk, MonthName(month) + " " + std::to_string(year), 136, 88, 2, kBrightRed, 15, 0, 0);
    vga.FillBox(kGridLeft, kGridTop, 422, 348, kBlack);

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

            // The selected day's number stands on red, every other on grey, in the panel's
            // light colour.
            const PanelLook& number = count == day ? looks::kRedPanel : looks::kGreyPanel;
            DrawBevel(tk, InCell(x, y, kCellPanel), looks::kGreyPanel);
            DrawBevel(tk, InCell(x, y, kDayNumberPanel), number);
            DrawText(tk, " " + std::to_string(count), x + 28, y + 8, 2, number.light, 6, 0, 0);

            for (const IndicatorLook& indicator : kIndicators) {
                DrawIndicator(db, x, y, indicator, looks::kGreyPanel, kWhite, 0);
            }
            static constexpr std::array<NoteKind, 3> kKinds = {NoteKind::Daily, NoteKind::Monthly,
                                                               NoteKind::Yearly};
            for (size_t k = 0; k < kKinds.size(); ++k) {
                const std::string name =
                    NoteFileName(kKinds[k], month, count, year, db.notesPrefix);
                if (FileExists(db.pc(), name) != 0) {
                    DrawIndicator(db, x, y, kIndicators[k], looks::kMagentaPanel, kBrightMagenta,
                                  0);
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
    // Each glyph keeps to its 8-pixel cell and the background is filled under the cells drawn,
    // so a cell that would show the same glyph rows as it does is left as it is: a second's
    // change draws one or two cells instead of eleven, and a change of font all of them.
    const bool loaded = db.tk.font.size() >= kFontGlyphBytes;
    std::vector<uint8_t> cells(16 * text.size(), 0);
    for (size_t i = 0; i < text.size() && loaded; ++i) {
        const auto glyph = db.tk.font.begin() + 16 * static_cast<uint8_t>(text[i]);
        std::copy(glyph, glyph + 16, cells.begin() + static_cast<ptrdiff_t>(16 * i));
    }
    size_t from = 0;
    if (db.clockCells.size() == cells.size()) {
        const size_t same = static_cast<size_t>(
            std::mismatch(cells.begin(), cells.end(), db.clockCells.begin()).first - cells.begin());
        from = same / 16;
    }
    db.clockCells = std::move(cells);
    if (from == text.size()) {
        return;
    }
    MouseHide(db.tk);
    PutText(db.tk, text.substr(from), static_cast<int16_t>(kClockX + 8 * from), kClockY, kLightGrey,
            kBlue);
    MouseShow(db.tk);
}

void RefreshClock(Datebook& db) {
    const std::string time = db.pc().TimeText();
    if (time != db.lastShownTime) {
        db.lastShownTime = time;
        ShowClock(db, db.clockText);
    }
}

void DrawMainButton(Datebook& db, MainButton button, bool pressed) {
    DrawOptionButton(db, kOptionButtons[static_cast<size_t>(button)], pressed);
}

void ExitProgram(Datebook& db, int16_t mode) {
    if (mode == 1) {
        DrawMainButton(db, MainButton::Esc, true);
        db.pc().ShowFrame();
    }
    throw ProgramExit{0};
}

void DrawDayNumberPressed(Datebook& db, size_t entry) {
    const int16_t x = db.cells.x[entry];
    const int16_t y = db.cells.y[entry];
    DrawBevel(db.tk, InCell(x, y, kDayNumberPanel), looks::kSunkenGreyPanel);
    DrawText(db.tk, " " + std::to_string(db.cells.day[entry]), x + 28, y + 8, 2, kWhite, 6, 0, 1);
}

Rect DayCellRect(const Datebook& db, size_t entry) {
    return InCell(db.cells.x[entry], db.cells.y[entry], kCellPanel);
}

Rect IndicatorRect(const Datebook& db, size_t entry, Indicator indicator) {
    return InCell(db.cells.x[entry], db.cells.y[entry],
                  kIndicators[static_cast<size_t>(indicator)].rect);
}

void DrawIndicatorPressed(Datebook& db, size_t entry, Indicator indicator) {
    DrawIndicator(db, db.cells.x[entry], db.cells.y[entry],
                  kIndicators[static_cast<size_t>(indicator)], looks::kSunkenGreyPanel, kWhite, 1);
}

} // namespace qb
