// The print menu, the range confirmation window and the date and range prints.
#include "print_menu.h"

#include "bios/key_texts.h"
#include "calendar_dates.h"
#include "main_screen.h"
#include "note_files.h"
#include "printing.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <array>
#include <string_view>

namespace qb {

using namespace colours;

namespace {

// The menu's option boxes have a white frame line; Esc's is bright red.
constexpr WindowLook kOptionLook = WithFrame(looks::kGreyButton, kWhite);
constexpr WindowLook kEscOptionLook = WithFrame(looks::kRedButton, kBrightRed);

// A menu option: its key, its box (also its mouse area), its letter in bright red and its text
// in white beside it, and, chosen, letter and text together at the letter's place.
struct MenuOption {
    // Must equal the key text that ends PrintMenu's loop, because a click stores this value as the
    // key and the same comparison later picks the option to draw pressed.
    std::string_view key;
    Rect rect;
    WindowLook look;
    Caption letter;
    Caption text;
    Caption chosen;
};

// The boxes stand 30 apart from top to top and do not overlap, so a click falls in at most one.
// Each caption sits 11 below its box's top, and the text starts 9 to the right of the letter. An
// option with a new letter also needs PrintMenu's key test widened, which accepts just A to D and
// Esc, and a branch that carries it out.
const std::array<MenuOption, 5> kMenuOptions = {{
    {"A",
     {220, 170, 380, 199},
     kOptionLook,
     {"A", 230, 181, 1, kBrightRed, 8},
     {">- Print Date", 239, 181, 1, kWhite, 8},
     {"A>- Print Date", 230, 181, 1, kWhite, 8}},
    {"B",
     {220, 200, 380, 229},
     kOptionLook,
     {"B", 230, 211, 1, kBrightRed, 8},
     {">- Print Week", 239, 211, 1, kWhite, 8},
     {"B>- Print Week", 230, 211, 1, kWhite, 8}},
    {"C",
     {220, 230, 380, 259},
     kOptionLook,
     {"C", 230, 241, 1, kBrightRed, 8},
     {">- Print Month", 239, 241, 1, kWhite, 8},
     {"C>- Print Month", 230, 241, 1, kWhite, 8}},
    {"D",
     {220, 260, 380, 289},
     kOptionLook,
     {"D", 230, 271, 1, kBrightRed, 8},
     {">- Print Year", 239, 271, 1, kWhite, 8},
     {"D>- Print Year", 230, 271, 1, kWhite, 8}},
    {"\x1B",
     {220, 290, 380, 319},
     kEscOptionLook,
     {"Esc", 230, 301, 1, kBrightRed, 8},
     {"", 0, 0, 1, kWhite, 8},
     {"Esc", 230, 301, 1, kBrightRed, 8}},
}};

// The options' boxes are the menu's mouse areas, and their keys its choices.
const std::array<KeyArea, kMenuOptions.size()> kMenuAreas = KeyAreasOf(kMenuOptions);

constexpr Rect kMenuFrame{200, 150, 400, 339};
constexpr Rect kMenuPanel{210, 160, 390, 329};

void DrawMenuOption(Datebook& db, const MenuOption& option, bool chosen) {
    if (chosen) {
        DrawWindow(db.tk, option.rect, Pressed(option.look));
        DrawText(db.tk, option.chosen, 1);
        return;
    }
    DrawWindow(db.tk, option.rect, option.look);
    DrawText(db.tk, option.letter, 0);
    // Esc has no text beside its letter caption, so there is nothing more to draw.
    if (!option.text.text.empty()) {
        DrawText(db.tk, option.text, 0);
    }
}

// The range confirmation window and its two buttons.
constexpr WindowLook kConfirmLook{
    .light = kBrightCyan, .dark = kDarkGrey, .face = kCyan, .frame = kBlack, .shadow = kBlack};
constexpr Rect kConfirmWindow{60, 190, 408, 290};
constexpr Rect kConfirmPanel{70, 231, 398, 280};
constexpr int16_t kConfirmTextY = 205;

struct ConfirmButton {
    Rect rect; // also the mouse area
    WindowLook look;
    Caption caption;
};

// The two boxes meet at x 240 and 241. Since Inside leaves out the edges, a click on either of
// those columns hits neither button.
constexpr ConfirmButton kEnterButton{
    {80, 241, 240, 270}, WithFrame(looks::kGreyButton, kWhite), {"Enter", 137, 252, 1, kWhite, 10}};
constexpr ConfirmButton kEscButton{{241, 241, 388, 270},
                                   WithFrame(looks::kRedButton, kBrightRed),
                                   {"Esc", 305, 252, 1, kBrightRed, 10}};

// Esc's area is looked at before Enter's; they do not overlap.
const std::array<KeyArea, 2> kConfirmAreas = {{
    {kEscButton.rect, keys::Esc},
    {kEnterButton.rect, keys::Enter},
}};

void DrawConfirmButton(Datebook& db, const ConfirmButton& b, bool pressed) {
    DrawWindow(db.tk, b.rect, pressed ? Pressed(b.look) : b.look);
    DrawText(db.tk, b.caption, pressed ? 1 : 0);
}

bool IsEsc(const std::string& key) {
    return key == keys::Esc;
}

// The two year characters of a daily note name: the two before its ".".
std::string YearCharacters(const std::string& name) {
    // Expects a bare file name: the first dot is taken, so a dot in a folder name would cut the
    // text too early. For JAN593.NOT the dot is at 6 and characters 4 and 5 give "93".
    const size_t dot = name.find('.');
    const size_t end = dot == std::string::npos ? name.size() : dot;
    return end >= 2 ? name.substr(end - 2, 2) : std::string();
}

// Gives the month as note file names spell it and as MonthOfAbbreviation reads it back, such as 1
// to "JAN".
std::string UpperAbbreviation(int16_t month) {
    std::string text = MonthName(month).substr(0, 3);
    UpperCase(text);
    return text;
}

// The confirmation window of a range print: true for Enter, false for Esc.
bool ConfirmRange(Datebook& db, PrintRange range, const RangeTexts& texts) {
    Toolkit& tk = db.tk;
    const bool week = range == PrintRange::Week;
    DrawWindow(tk, kConfirmWindow, kConfirmLook);
    DrawText(tk, texts.from, week ? 80 : 75, kConfirmTextY, 2, kBrightCyan, 8, 0, 0);
    DrawText(tk, texts.to, week ? 303 : 295, kConfirmTextY, 2, kBrightCyan, 8, 0, 0);
    DrawWindow(tk, kConfirmPanel, looks::BlackPanel(kBlue));
    DrawConfirmButton(db, kEnterButton, false);
    DrawConfirmButton(db, kEscButton, false);
    MouseShow(tk);

    // The key is taken upper-cased, which leaves Enter and Esc as they are.
    const std::string key = WaitForKeyOrArea(tk, kConfirmAreas, {[&db] { RefreshClock(db); }});
    MouseHide(tk);
    const bool enter = key == keys::Enter;
    DrawConfirmButton(db, enter ? kEnterButton : kEscButton, true);
    return enter;
}

void PrintRangeOf(Datebook& db, PrintRange range, const std::string& file, int16_t day) {
    Machine& pc = db.pc();
    const std::string name = NoteBaseName(file);
    const RangeTexts texts = RangeConfirmationTexts(range, name, day);
    PrintJob job(pc, texts.from + " " + texts.to);
    if (!job.Ready()) {
        ReportPrinterNotReady(db.tk, StatusPlace::MainScreen);
        return;
    }
    if (!ConfirmRange(db, range, texts)) {
        return;
    }
    int16_t counter = 1;
    for (const RangeDay& d : RangeDays(range, name, day, db.notesPrefix)) {
        if (d.monthStart && IsEsc(pc.ReadKey())) {
            break;
        }
        if (IsEsc(pc.ReadKey())) {
            break;
        }
        if (FileExists(pc, d.file) == 0) {
            continue;
        }
        ShowPrintStatus(db.tk, StatusPlace::MainScreen,
                        "Printing: " + NoteDateText(NoteBaseName(d.file)) + "  Please Wait !!");
        if (PrintNoteBlock(pc, job, d.file, counter, true) || job.failed()) {
            break;
        }
    }
    EndPrintCommand(db.tk, StatusPlace::MainScreen, job);
}

} // namespace

RangeTexts RangeConfirmationTexts(PrintRange range, const std::string& name, int16_t day) {
    RangeTexts texts;
    texts.from = "Print From: " + NoteDateText(name) + "  To:";
    switch (range) {
    case PrintRange::Week:
        texts.to = name.substr(0, 3) + " " + std::to_string(day + 6) + ", " + YearCharacters(name);
        break;
    case PrintRange::Month:
        texts.to = "End Of Month";
        break;
    case PrintRange::Year:
        texts.to = "End Of Year";
        break;
    }
    return texts;
}

int16_t MonthOfAbbreviation(const std::string& abbreviation) {
    static constexpr std::array<std::string_view, 12> kAbbreviations = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (size_t i = 0; i < kAbbreviations.size(); ++i) {
        if (abbreviation == kAbbreviations[i]) {
            return static_cast<int16_t>(i + 1);
        }
    }
    return 0;
}

std::vector<RangeDay> RangeDays(PrintRange range, const std::string& name, int16_t day,
                                const std::string& prefix) {
    const std::string month = name.substr(0, 3);
    const std::string year = YearCharacters(name);
    // Puts a name together without padding the day: "JAN", 5 and "93" give JAN593.NOT behind the
    // prefix. It has to agree with the names NoteFileName gives, or existing notes would be passed
    // over.
    const auto fileOf = [&](const std::string& mon, int t) {
        return prefix + mon + std::to_string(t) + year + ".NOT";
    };
    std::vector<RangeDay> days;
    switch (range) {
    case PrintRange::Week:
        // From day 28 in January this names JAN2893.NOT to JAN3493.NOT; the last three are not
        // days of the month.
        for (int t = day; t <= day + 6; ++t) {
            days.push_back({fileOf(month, t)});
        }
        break;
    case PrintRange::Month:
        for (int t = day; t <= 31; ++t) {
            days.push_back({fileOf(month, t)});
        }
        break;
    case PrintRange::Year: {
        const int16_t first = MonthOfAbbreviation(month);
        // An unknown month starts the loop at 13, so the list stays empty and nothing is printed.
        // From "OCT" the loop runs over months 10 to 12 and gives 3 x 31 = 93 entries.
        for (int16_t m = first == 0 ? int16_t{13} : first; m <= 12; ++m) {
            for (int t = 1; t <= 31; ++t) {
                days.push_back({fileOf(UpperAbbreviation(m), t), t == 1});
            }
        }
        break;
    }
    }
    return days;
}

void PrintMenu(Datebook& db) {
    Toolkit& tk = db.tk;
    const Date& date = db.selected;
    const std::string file =
        NoteFileName(NoteKind::Daily, date.month, date.day, date.year, db.notesPrefix);

    DrawMainButton(db, MainButton::Print, true);
    DrawWindow(tk, kMenuFrame, looks::kRedMessage);
    DrawWindow(tk, kMenuPanel, looks::BlackPanel(kBlue));
    for (const MenuOption& option : kMenuOptions) {
        DrawMenuOption(db, option, false);
    }
    MouseShow(tk);

    // A to D or Esc, typed in either case or clicked.
    const std::string key = WaitForKeyOrArea(tk, kMenuAreas, {[&db] { RefreshClock(db); }});
    MouseHide(tk);
    WaitForButtonRelease(tk);

    for (const MenuOption& option : kMenuOptions) {
        if (key == option.key) {
            DrawMenuOption(db, option, true);
        }
    }
    if (key == "A") {
        PrintDate(db, file);
    } else if (key == "B") {
        PrintWeek(db, file, date.day);
    } else if (key == "C") {
        PrintMonth(db, file, date.day);
    } else if (key == "D") {
        PrintYear(db, file);
    }
    DrawMainButton(db, MainButton::Print, false);
}

void PrintDate(Datebook& db, const std::string& file) {
    Machine& pc = db.pc();
    if (FileExists(pc, file) == 0) {
        ShowPrintStatus(db.tk, StatusPlace::MainScreen, kNoNotesText);
        PauseTicks(pc, kPrintMessageTicks);
        return;
    }
    PrintJob job(pc, "Note Posted For: " + NoteDateText(NoteBaseName(file)));
    if (!job.Ready()) {
        ReportPrinterNotReady(db.tk, StatusPlace::MainScreen);
        return;
    }
    ShowPrintStatus(db.tk, StatusPlace::MainScreen, kPrintingNoteText);
    int16_t counter = 1;
    PrintNoteBlock(pc, job, file, counter, false);
    EndPrintCommand(db.tk, StatusPlace::MainScreen, job);
}

void PrintWeek(Datebook& db, const std::string& file, int16_t day) {
    PrintRangeOf(db, PrintRange::Week, file, day);
}

void PrintMonth(Datebook& db, const std::string& file, int16_t day) {
    PrintRangeOf(db, PrintRange::Month, file, day);
}

void PrintYear(Datebook& db, const std::string& file) {
    // The day has no effect here: for a year, neither RangeDays nor the confirmation texts use it.
    PrintRangeOf(db, PrintRange::Year, file, db.selected.day);
}

} // namespace qb
