// The calendar's main loop and its command dispatch.
#include "main_loop.h"

#include "bios/key_texts.h"
#include "erase_screen.h"
#include "main_screen.h"
#include "note_files.h"
#include "note_screen.h"
#include "print_menu.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <array>
#include <limits>

namespace qb {

namespace {

// The option buttons' areas, all between x 443 and 580, top to bottom in MainButton order, and
// the command key each stands for; they do not overlap.
const std::array<KeyArea, 9> kOptionAreas = {{
    {{443, 100, 580, 122}, "-"},         // PrevYear
    {{443, 123, 580, 145}, "+"},         // NextYear
    {{443, 146, 580, 168}, keys::Left},  // PrevMonth
    {{443, 169, 580, 191}, keys::Right}, // NextMonth
    {{443, 192, 580, 214}, keys::Up},    // PrevDay
    {{443, 215, 580, 237}, keys::Down},  // NextDay
    {{443, 238, 580, 271}, "P"},         // Print
    {{443, 272, 580, 306}, "E"},         // Erase
    {{443, 307, 580, 348}, keys::Esc},   // Esc
}};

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
        const int16_t day = db.cells.day[i];
        if (day <= 0 || day > length || !DayCellRect(db, i).Contains(x, y)) {
            continue;
        }
        hit = true;
        db.selected.day = day;
        db.keyText = " ";
        MouseHide(db.tk);
        DrawDayNumberPressed(db, i);
        if (IndicatorRect(db, i, Indicator::Daily).Contains(x, y)) {
            DrawIndicatorPressed(db, i, Indicator::Daily);
            db.keyText = "D";
        } else if (IndicatorRect(db, i, Indicator::Monthly).Contains(x, y)) {
            DrawIndicatorPressed(db, i, Indicator::Monthly);
            db.keyText = "M";
        } else if (IndicatorRect(db, i, Indicator::Yearly).Contains(x, y)) {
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
    return std::string(AreaKeyAt(kOptionAreas, x, y));
}

void WaitForCommand(Datebook& db) {
    Machine& pc = db.pc();
    HeldClick& held = db.heldClick;
    // The main screen's own loop rather than WaitForKeyOrArea: any key is a command, a click
    // may fall on a day cell as well as on a button, and a held button repeats its command.
    while (db.keyText.empty()) {
        RefreshClock(db);
        db.keyText = pc.ReadKey();
        UpperCase(db.keyText);

        const MouseReading mouse = ReadMouse(db.tk);
        const int16_t buttons = mouse.buttons;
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
        if (TakeClick(db, mouse.x, mouse.y)) {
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

} // namespace qb
