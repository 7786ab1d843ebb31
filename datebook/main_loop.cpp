// The calendar's main loop, its command dispatch and the way out of the program.
#include "main_loop.h"

#include "bios/key_texts.h"
#include "erase_screen.h"
#include "main_screen.h"
#include "note_files.h"
#include "note_screen.h"
#include "print_menu.h"
#include "support.h"
#include "windows.h"

#include <array>
#include <limits>

namespace qb {

namespace {

// A point strictly inside the bounds: on the border does not count.
bool Inside(int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return x > x1 && x < x2 && y > y1 && y < y2;
}

struct OptionArea {
    int16_t y1, y2;
    MainButton button;
};

// The option buttons' areas, all between x 443 and 580, in table order; they do not overlap.
constexpr std::array<OptionArea, 9> kOptionAreas = {{
    {100, 122, MainButton::PrevYear},
    {123, 145, MainButton::NextYear},
    {146, 168, MainButton::PrevMonth},
    {169, 191, MainButton::NextMonth},
    {192, 214, MainButton::PrevDay},
    {215, 237, MainButton::NextDay},
    {238, 271, MainButton::Print},
    {272, 306, MainButton::Erase},
    {307, 348, MainButton::Esc},
}};

std::string KeyOfButton(MainButton button) {
    switch (button) {
    case MainButton::PrevYear:
        return "-";
    case MainButton::NextYear:
        return "+";
    case MainButton::PrevMonth:
        return keys::Left;
    case MainButton::NextMonth:
        return keys::Right;
    case MainButton::PrevDay:
        return keys::Up;
    case MainButton::NextDay:
        return keys::Down;
    case MainButton::Print:
        return "P";
    case MainButton::Erase:
        return "E";
    case MainButton::Esc:
        return keys::Esc;
    }
    return {};
}

// A left click at (x, y): an option button's key, or a day cell selecting its day (key " ")
// and, on one of its indicators, that indicator's note command. Returns whether the click
// hit anything.
bool TakeClick(Datebook& db, int16_t x, int16_t y) {
    bool hit = false;
    const std::string option = OptionKeyAt(x, y);
    if (!option.empty()) {
        db.keyText = option;
        hit = true;
    }
    const int16_t length = MonthLength(db.selected.month, db.selected.year);
    for (size_t i = 0; i < DayCells::kEntries; ++i) {
        const int16_t cx = db.cells.x[i];
        const int16_t cy = db.cells.y[i];
        const int16_t day = db.cells.day[i];
        if (day <= 0 || day > length || !Inside(x, y, cx, cy, cx + 53, cy + 34)) {
            continue;
        }
        hit = true;
        db.selected.day = day;
        db.keyText = " ";
        MouseHide(db.tk);
        DrawDayNumberPressed(db, i);
        if (Inside(x, y, cx + 2, cy + 3, cx + 30, cy + 17)) {
            DrawIndicatorPressed(db, i, Indicator::Daily);
            db.keyText = "D";
        } else if (Inside(x, y, cx + 2, cy + 17, cx + 16, cy + 31)) {
            DrawIndicatorPressed(db, i, Indicator::Monthly);
            db.keyText = "M";
        } else if (Inside(x, y, cx + 17, cy + 17, cx + 30, cy + 31)) {
            DrawIndicatorPressed(db, i, Indicator::Yearly);
            db.keyText = "Y";
        }
        MouseShow(db.tk);
        db.pc().ShowFrame();
    }
    return hit;
}

// After another screen had the mouse, a button still held from there counts only once it has
// been let go and pressed again.
void RequireFreshPress(Datebook& db) {
    db.heldClick.armed = true;
    db.heldClick.dueMicros = std::numeric_limits<int64_t>::max();
}

void Navigate(Datebook& db, MainButton button, void (*step)(Date&)) {
    DrawMainButton(db, button, true);
    db.pc().ShowFrame(); // the press is seen before the step redraws the button up
    step(db.selected);
    DrawMainButton(db, button, false);
}

} // namespace

std::string OptionKeyAt(int16_t x, int16_t y) {
    for (const OptionArea& area : kOptionAreas) {
        if (Inside(x, y, 443, area.y1, 580, area.y2)) {
            return KeyOfButton(area.button);
        }
    }
    return {};
}

void WaitForCommand(Datebook& db) {
    Machine& pc = db.pc();
    HeldClick& held = db.heldClick;
    while (db.keyText.empty()) {
        const std::string time = pc.TimeText();
        if (time != db.lastShownTime) {
            db.lastShownTime = time;
            ShowClock(db, db.clockText);
        }
        db.keyText = pc.ReadKey();
        UpperCase(db.keyText);

        int16_t x = 0;
        int16_t y = 0;
        int16_t buttons = 0;
        MouseState(db.tk, x, y, buttons);
        if ((buttons & 1) == 0) {
            held.armed = false;
        }
        // The grid redraws far faster than a hand moves: a held button waits its turn, so
        // that it steps like a held key instead of racing through the years.
        const int64_t now = pc.MonotonicMicros();
        if (buttons != 1 || (held.armed && now < held.dueMicros)) {
            if (buttons == 1 && held.dueMicros != std::numeric_limits<int64_t>::max()) {
                pc.WakeBy(held.dueMicros); // the next repeat, while the machine rests
            }
            continue;
        }
        if (TakeClick(db, x, y)) {
            if (held.armed) {
                // Keep the cadence from the time the step was due; a pass that came later
                // than a whole period starts it again instead of catching up in a burst.
                ++held.repeats;
                held.dueMicros += HeldClick::kRepeatMicros;
                if (held.dueMicros <= now) {
                    held.dueMicros = now + HeldClick::kRepeatMicros;
                }
            } else {
                held.armed = true;
                held.repeats = 0;
                held.dueMicros = now + HeldClick::kFirstRepeatMicros;
            }
        }
    }
}

void MainLoop(Datebook& db) {
    for (;;) {
        LoadFont(db.tk, db.fontNumber);
        DrawMonthGrid(db, db.selected.month, db.selected.day, db.selected.year);
        MouseShow(db.tk);
        FlushKeys(db.pc());
        db.keyText.clear();
        WaitForCommand(db);
        MouseHide(db.tk);
        LoadFont(db.tk, db.fontNumber);
        DispatchCommand(db);
    }
}

std::string NoteFileForCommand(const Datebook& db, const std::string& key) {
    if (db.singleNote != 0) {
        return db.commandLine;
    }
    const NoteKind kind = key == "M"   ? NoteKind::Monthly
                          : key == "Y" ? NoteKind::Yearly
                                       : NoteKind::Daily;
    return NoteFileName(kind, db.selected.month, db.selected.day, db.selected.year, db.notesPrefix);
}

void DispatchCommand(Datebook& db) {
    const std::string& key = db.keyText;
    if (key == "-") {
        Navigate(db, MainButton::PrevYear, PrevYear);
    } else if (key == "+") {
        Navigate(db, MainButton::NextYear, NextYear);
    } else if (key == keys::Left) {
        Navigate(db, MainButton::PrevMonth, PrevMonth);
    } else if (key == keys::Right) {
        Navigate(db, MainButton::NextMonth, NextMonth);
    } else if (key == keys::Up) {
        Navigate(db, MainButton::PrevDay, PrevDay);
    } else if (key == keys::Down) {
        Navigate(db, MainButton::NextDay, NextDay);
    } else if (key == "D" || key == "M" || key == "Y") {
        OpenNoteScreen(db, NoteFileForCommand(db, key));
        RequireFreshPress(db);
    } else {
        MainCommand(db, key);
    }
}

void MainCommand(Datebook& db, const std::string& command) {
    if (command == "P") {
        PrintMenu(db);
        RequireFreshPress(db);
    } else if (command == "E") {
        DrawMainButton(db, MainButton::Erase, true);
        EraseScreen(db);
        DrawMainScreen(db);
        DrawMainButton(db, MainButton::Erase, false);
        // The clock's place was just drawn empty: have the main loop draw the time at once.
        db.lastShownTime.clear();
        RequireFreshPress(db);
    } else if (command == keys::Esc) {
        ExitProgram(db, 1);
    }
}

void ExitProgram(Datebook& db, int16_t mode) {
    if (mode == 1) {
        DrawMainButton(db, MainButton::Esc, true);
        db.pc().ShowFrame();
    }
    throw ProgramExit{0};
}

} // namespace qb
