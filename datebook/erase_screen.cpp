// The erase screen: its geometry and page moves, the list and its buttons, the input loop and
// the confirmation.
#include "erase_screen.h"

#include "bios/key_texts.h"
#include "cell_text.h"
#include "dos/trash.h"
#include "main_screen.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qb {

using namespace colours;

namespace {

// A held Up, Down, PgUp or PgDn button steps twice after a pause of this many ticks each,
// then once per kHeldRepeatMicros: quickly, but at a pace a hand can follow.
constexpr int16_t kHeldPauseTicks = 5;
// EraseSession::heldSteps is compared with this. It falls back to 0 on a pass without a held move
// button, so a new press gets its slow steps again.
constexpr int kSlowHeldSteps = 2;
// The main calendar's buttons repeat at the same interval, so a held button keeps one pace on both
// screens.
constexpr int64_t kHeldRepeatMicros = HeldClick::kRepeatMicros;

// Width of a listed name (8.3 with the dot).
constexpr size_t kNameWidth = 12;

// The area right of the header strip that counts as Tab, on the list and on the confirmation.
constexpr Rect kTabArea{566, 21, 602, 44};

// The order must stay that of kBarButtons: ButtonOf uses the value as an index into the table, and
// DrawPage turns table indexes back into buttons.
enum class EraseButton { Up, Down, PageUp, PageDown, Tag, Esc, Delete };

// The button bar's buttons, left to right from x0 = 8 * kEraseLeft; all lie between y
// Yb + 10 and Yb + 35, their captions textDy below Yb. Pressed, a button shows light and dark
// exchanged and its caption inverse.
constexpr int16_t kX0 = 8 * kEraseLeft;

// The x values are absolute pixels, but the heights are offsets from Yb, because the bar moves
// with the number of notes while its columns stay fixed.
struct BarButton {
    int16_t x1, x2;
    WindowLook look;
    const char* caption;
    int16_t textX, textDy;
    int16_t spacing;
    int16_t underline;
};

// Characters 18h and 19h are the up and down arrows of code page 437.
constexpr std::array<BarButton, 7> kBarButtons = {{
    {kX0 - 5, kX0 + 12, looks::kGreyButton, "\x18", kX0 - 1, 19, 8, 0},
    {kX0 + 13, kX0 + 30, looks::kGreyButton, "\x19", kX0 + 17, 19, 8, 0},
    {kX0 + 31, kX0 + 71, looks::kGreyButton, "PgUp", kX0 + 35, 18, 8, 0},
    {kX0 + 72, kX0 + 112, looks::kGreyButton, "PgDn", kX0 + 76, 18, 8, 0},
    {kX0 + 113, kX0 + 138, looks::kGreenButton, "_/", kX0 + 118, 18, 8, 0},
    {kX0 + 139, kX0 + 169, looks::kRedButton, "Esc", kX0 + 143, 18, 7, 0},
    {kX0 + 170, kX0 + 230, looks::kMagentaButton, "Delete", kX0 + 176, 19, 8, 1},
}};

const BarButton& ButtonOf(EraseButton button) {
    return kBarButtons[static_cast<size_t>(button)];
}

// The list window and the button bar.
constexpr WindowLook kListWindow{
    .light = kLightGrey, .dark = kDarkGrey, .face = kBlack, .frame = kRed, .shadow = kBlack};
constexpr WindowLook kButtonBar{
    .light = kLightGrey, .dark = kDarkGrey, .face = kBlack, .frame = kBlue, .shadow = kBlack};

// The confirmation's window, its panel and its two buttons.
constexpr Rect kConfirmWindow{125, 195, 505, 260};
constexpr Rect kConfirmPanel{394, 205, 495, 250};
constexpr Rect kNoRect{445, 215, 485, 240};
constexpr Rect kYesRect{404, 215, 444, 240};
constexpr Caption kNoCaption{"No", 457, 223, 1, kBrightRed, 8, 1};
constexpr Caption kYesCaption{"Yes", 412, 223, 1, kWhite, 8, 1};
// Lies on the same rows as kConfirmWindow but reaches further left and right, so the first
// deletion message covers the question and its buttons completely.
constexpr Rect kDeletedWindow{65, 195, 565, 260};

// The confirmation's answers: Tab first, as on the list, then Yes and No.
const std::array<KeyArea, 3> kConfirmAreas = {{
    {kTabArea, keys::Tab},
    {kYesRect, "Y"},
    {kNoRect, "N"},
}};

// The state of the screen while it is open.
struct EraseSession {
    // The database and the list are borrowed and must outlive the session. Page and tags live in
    // the list, so a move made through the session is seen by whoever owns the list.
    Datebook& db;
    EraseList& list;
    EraseGeometry geometry;
    int heldSteps = 0;         // held-button steps in a row
    int64_t heldDueMicros = 0; // when a fast held step may come
};

// A bar button's box, also its mouse area.
Rect ButtonRect(const EraseSession& s, EraseButton button) {
    const BarButton& b = ButtonOf(button);
    const int16_t y = s.geometry.barY;
    return {b.x1, static_cast<int16_t>(y + 10), b.x2, static_cast<int16_t>(y + 35)};
}

void DrawButton(EraseSession& s, EraseButton button, bool pressed) {
    const BarButton& b = ButtonOf(button);
    DrawWindow(s.db.tk, ButtonRect(s, button), pressed ? Pressed(b.look) : b.look);
    DrawText(s.db.tk, b.caption, b.textX, static_cast<int16_t>(s.geometry.barY + b.textDy), 1,
             b.look.light, b.spacing, b.underline, pressed ? 1 : 0);
}

bool OnButton(const EraseSession& s, EraseButton button, const MouseReading& mouse) {
    return ButtonRect(s, button).Contains(mouse.x, mouse.y);
}

// The list's mouse area: a click in it selects the line under the pointer and tags it.
Rect ListArea(const EraseSession& s) {
    return {8 * kEraseLeft - 5, 16 * kEraseTop - 17, 8 * (kEraseLeft + kEraseWidth) + 5,
            static_cast<int16_t>(s.geometry.barY - 16)};
}

// `entry` is 1-based like the lists, whose entry 0 is the search pattern, and it is not checked
// here. The tag, the divider and the ten characters of EraseListText together end at column
// kEraseLeft + kEraseWidth.
void DrawLine(EraseSession& s, int16_t entry, int16_t row, int16_t background) {
    Vga& vga = s.db.pc().vga();
    const size_t k = static_cast<size_t>(entry);
    CellText(vga, s.list.tags[k], row, kEraseLeft + 1, kYellow, background);
    CellText(vga, " | ", row, kEraseLeft + 2, kBrightRed, background);
    CellText(vga, EraseListText(s.list.names[k]), row, kEraseLeft + 5, kLightGrey, background);
}

// The page's lines, the selected one on red, the buttons up; then the pointer is shown and
// keys typed meanwhile are dropped.
void DrawPage(EraseSession& s) {
    const ErasePage& page = s.list.page;
    // Entries top to top + visible - 1 must all lie within 1 to n, which the page moves ensure.
    // With 20 notes and top 8, entries 8 to 20 go on rows 7 to 19.
    for (int16_t j = 1; j <= s.geometry.visible; ++j) {
        DrawLine(s, static_cast<int16_t>(page.top + j - 1), static_cast<int16_t>(kEraseTop + j - 1),
                 kBlack);
    }
    // Drawn a second time over its black version, so a move needs no separate step to clear the
    // old highlight.
    DrawLine(s, static_cast<int16_t>(page.top + page.selected - 1),
             static_cast<int16_t>(kEraseTop + page.selected - 1), kRed);
    // Redrawing the whole bar is also what releases the button that Step or Tag has drawn pressed.
    for (size_t i = 0; i < kBarButtons.size(); ++i) {
        DrawButton(s, static_cast<EraseButton>(i), false);
    }
    MouseShow(s.db.tk);
    FlushKeys(s.db.pc());
}

// Up, Down, PgUp and PgDn: the button pressed, the move, the page again.
void Step(EraseSession& s, EraseButton button) {
    // The pointer has to be off the screen while the bar and the list are drawn; DrawPage brings
    // it back.
    MouseHide(s.db.tk);
    DrawButton(s, button, true);
    const int16_t n = s.list.n;
    switch (button) {
    case EraseButton::Up:
        EraseUp(s.list.page, n);
        break;
    case EraseButton::Down:
        EraseDown(s.list.page, n);
        break;
    case EraseButton::PageUp:
        ErasePageUp(s.list.page, n);
        break;
    case EraseButton::PageDown:
        ErasePageDown(s.list.page, n);
        break;
    default:
        break;
    }
    DrawPage(s);
}

void Tag(EraseSession& s) {
    MouseHide(s.db.tk);
    DrawButton(s, EraseButton::Tag, true);
    WaitForButtonRelease(s.db.tk);
    MouseShow(s.db.tk);
    std::string& tag = s.list.tags[static_cast<size_t>(s.list.page.top + s.list.page.selected - 1)];
    tag = tag == "*" ? " " : "*";
    Step(s, EraseButton::Down);
}

// A held button's step: the first two after a pause, the later ones at the held pace.
void HeldStep(EraseSession& s, EraseButton button) {
    Machine& pc = s.db.pc();
    // A hold goes: pause, step, pause, step, and from the third step on the due time decides. A
    // short click therefore gives one step.
    if (s.heldSteps < kSlowHeldSteps) {
        PauseTicks(pc, kHeldPauseTicks);
    } else if (pc.MonotonicMicros() < s.heldDueMicros) {
        pc.WakeBy(s.heldDueMicros); // the next step, while the machine rests
        // Returning instead of waiting keeps the input loop running, so the clock is refreshed and
        // a release is noticed between two steps.
        return;
    }
    Step(s, button);
    ++s.heldSteps;
    // Counted from the end of the step, so slow drawing delays the next step and does not let
    // several follow in a burst.
    s.heldDueMicros = pc.MonotonicMicros() + kHeldRepeatMicros;
}

// The confirmation, then the tagged notes erased on Yes. Tab ends the program.
void ConfirmAndErase(EraseSession& s) {
    Datebook& db = s.db;
    Toolkit& tk = db.tk;
    Machine& pc = db.pc();
    DrawWindow(tk, kConfirmWindow, looks::kRedMessage);
    DrawWindow(tk, kConfirmPanel, looks::BlackPanel(kRed));
    DrawWindow(tk, kNoRect, looks::kRedButton);
    DrawText(tk, kNoCaption, 0);
    DrawWindow(tk, kYesRect, looks::kGreyButton);
    DrawText(tk, kYesCaption, 0);
    DrawText(tk, "Delete All Tagged Notes ?", 152, 218, 2, kBrightRed, 9, 0, 0);
    MouseShow(tk);

    // Y or N in either case, or Tab, typed or clicked; the clock is polled last in each pass.
    const std::string key =
        WaitForKeyOrArea(tk, kConfirmAreas, {[&db] { RefreshClock(db); }, ClockTurn::AfterMouse});
    MouseHide(tk);
    if (key == keys::Tab) {
        ExitProgram(db, 2);
    }
    WaitForButtonRelease(tk);

    if (key == "N") {
        DrawWindow(tk, kNoRect, Pressed(looks::kRedButton));
        DrawText(tk, kNoCaption, 1);
        return;
    }
    DrawWindow(tk, kYesRect, Pressed(looks::kGreyButton));
    DrawText(tk, kYesCaption, 1);
    for (int16_t i = 1; i <= s.list.n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (s.list.tags[k] != "*") {
            continue;
        }
        const std::string name = db.notesPrefix + TrimBlanks(s.list.names[k]);
        DrawWindow(tk, kDeletedWindow, looks::kRedMessage);
        DrawText(tk, "Deleted Note: " + name, 80, 218, 2, kBrightRed, 9, 0, 0);
        // A note that cannot be erased (read-only, no trash to take it, gone meanwhile) is
        // passed over.
        EraseFile(pc.files(), name, pc.settings().erase);
    }
}

} // namespace

EraseGeometry EraseGeometryFor(int16_t n) {
    EraseGeometry g;
    g.visible = std::min<int16_t>(n, kErasePageLines);
    // Added and limited as int, then narrowed. Five notes give row 12 and barY 192; 13 or more
    // stop at row 20 and barY 320.
    const int16_t rowUnder = static_cast<int16_t>(std::min<int>(n + kEraseTop, kEraseLimit));
    g.barY = static_cast<int16_t>(16 * rowUnder);
    return g;
}

void EraseDown(ErasePage& page, int16_t n) {
    const int16_t visible = std::min<int16_t>(n, kErasePageLines);
    ++page.selected;
    // Past the bottom line the page scrolls instead, and the selection stays on the last line.
    if (page.selected > visible) {
        ++page.top;
        page.selected = visible;
    }
    if (page.top + visible - 1 > n) {
        --page.top;
        page.selected = visible;
    }
}

void EraseUp(ErasePage& page, int16_t /*n*/) {
    --page.selected;
    if (page.selected < 1) {
        --page.top;
        page.selected = 1;
    }
    // At the first entry the step above has made top 0, which would show the search pattern as a
    // note.
    if (page.top < 1) {
        page.top = 1;
        page.selected = 1;
    }
}

void ErasePageDown(ErasePage& page, int16_t n) {
    page.top = static_cast<int16_t>(page.top + kErasePageLines);
    if (page.top + kErasePageLines > n) {
        page.top = static_cast<int16_t>(n - (kErasePageLines - 1));
        // The last page is full: the selection moves down by a page's lines less one, to
        // the page's last line at most.
        page.selected = std::min<int16_t>(static_cast<int16_t>(page.selected + kErasePageLines - 1),
                                          kErasePageLines);
    }
}

void ErasePageUp(ErasePage& page, int16_t /*n*/) {
    page.top = static_cast<int16_t>(page.top - kErasePageLines);
    // A page that would start above the first entry goes to the very first note; otherwise the
    // selected line keeps its place. From top 18 it goes to 5, then to 1.
    if (page.top < 1) {
        page.top = 1;
        page.selected = 1;
    }
}

std::string EraseListText(const std::string& name) {
    std::string padded = name;
    // At least 12 characters are needed for the fixed positions below, as substr throws when it
    // starts beyond the end.
    padded.resize(std::max(padded.size(), kNameWidth), ' ');
    const size_t dot = padded.find('.');
    // The dot's position counted from 1, or 0 when there is none. JAN593.NOT gives 7 and so a
    // one-digit day; MMM25YY.NOT gives 8 and a two-digit one.
    const size_t position = dot == std::string::npos ? 0 : dot + 1;
    std::string day;
    std::string year;
    if (position < 8) {
        day = "0" + padded.substr(3, 1);
        year = padded.substr(4, 2);
    } else {
        day = padded.substr(3, 2);
        year = padded.substr(5, 2);
    }
    return padded.substr(0, 3) + "-" + day + "-" + year + " ";
}

bool OpenEraseList(Datebook& db, EraseList& list) {
    Machine& pc = db.pc();
    Toolkit& tk = db.tk;
    const std::string pattern = db.notesPrefix + "*.NOT";
    // A list used before starts again with no names, no tags and the page at entry 1.
    list = EraseList{};
    list.n = CountFiles(pc, pattern);
    if (list.n <= 0) {
        list.n = 0;
        return false;
    }
    // One more than the notes, for the pattern in entry 0; names and tags share the same indexes.
    const size_t entries = static_cast<size_t>(list.n) + 1;
    list.names.assign(entries, std::string(kNameWidth, ' '));
    list.names[0] = pattern;
    ListFiles(pc, list.names);
    list.tags.assign(entries, " ");
    LoadFont(tk, db.fontNumber);

    const EraseGeometry g = EraseGeometryFor(list.n);
    DrawWindow(tk,
               {8 * kEraseLeft - 15, 16 * kEraseTop - 50, 8 * (kEraseLeft + kEraseWidth) + 15,
                static_cast<int16_t>(g.barY - 2)},
               kListWindow);
    DrawWindow(
        tk, {8 * kEraseLeft - 15, g.barY, 8 * kEraseLeft + 240, static_cast<int16_t>(g.barY + 45)},
        kButtonBar);
    CellTextXY(pc.vga(), "Tag For Delete", 8 * kEraseLeft, 16 * kEraseTop - 37, kBrightBlue,
               kBlack);
    // Serves this first drawing only. EraseScreen builds its own session, with the same geometry
    // because n is the same.
    EraseSession session{db, list, g};
    DrawPage(session);
    return true;
}

void EraseScreen(Datebook& db) {
    EraseList list;
    if (!OpenEraseList(db, list)) {
        return;
    }
    EraseSession s{db, list, EraseGeometryFor(list.n)};
    Machine& pc = db.pc();
    const int16_t n = list.n;
    // PgUp and PgDn are there once the notes fill a page.
    const bool paging = n >= kErasePageLines;
    // The list's own loop rather than WaitForKeyOrArea: every pass acts on what it read (a
    // held button steps again, a click in the list tags the line under the pointer) and polls
    // the clock last; only the ends of the screen leave it.
    for (;;) {
        std::string key = pc.ReadKey();
        const MouseReading mouse = ReadMouse(db.tk);
        std::optional<EraseButton> held;
        if (mouse.LeftAlone()) {
            if (paging && OnButton(s, EraseButton::PageDown, mouse)) {
                held = EraseButton::PageDown;
            } else if (paging && OnButton(s, EraseButton::PageUp, mouse)) {
                held = EraseButton::PageUp;
            } else if (ListArea(s).Contains(mouse.x, mouse.y)) {
                list.page.selected = static_cast<int16_t>(mouse.y / 16 - kEraseTop + 2);
                Tag(s);
            } else if (kTabArea.Contains(mouse.x, mouse.y)) {
                key = keys::Tab;
            } else if (OnButton(s, EraseButton::Delete, mouse)) {
                key = "D";
            } else if (OnButton(s, EraseButton::Esc, mouse)) {
                key = keys::Esc;
            } else if (OnButton(s, EraseButton::Tag, mouse)) {
                key = keys::Enter;
            } else if (OnButton(s, EraseButton::Up, mouse)) {
                held = EraseButton::Up;
            } else if (OnButton(s, EraseButton::Down, mouse)) {
                held = EraseButton::Down;
            }
        }
        if (held) {
            HeldStep(s, *held);
        } else {
            s.heldSteps = 0;
        }

        if (key == keys::Enter) {
            Tag(s);
        } else if (key == "D" || key == "d") {
            MouseHide(db.tk);
            DrawButton(s, EraseButton::Delete, true);
            WaitForButtonRelease(db.tk);
            ConfirmAndErase(s);
            return;
        } else if (key == keys::Esc) {
            MouseHide(db.tk);
            DrawButton(s, EraseButton::Esc, true);
            return;
        } else if (paging && key == keys::PgDn) {
            Step(s, EraseButton::PageDown);
        } else if (paging && key == keys::PgUp) {
            Step(s, EraseButton::PageUp);
        } else if (key == keys::Down) {
            Step(s, EraseButton::Down);
        } else if (key == keys::Up) {
            Step(s, EraseButton::Up);
        } else if (key == keys::Tab) {
            MouseHide(db.tk);
            ExitProgram(db, 2);
        }
        RefreshClock(db);
    }
}

} // namespace qb
