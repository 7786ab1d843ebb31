// The scrolling input field.
#include "scroll_input.h"

#include "bios/bios_keys.h"
#include "colours.h"
#include "font_text.h"
#include "screen_wait.h"
#include "support.h"

namespace qb {

namespace {

constexpr int16_t kDoubleQuote = 34;
constexpr int16_t kInsertCursorColour = colours::kBrightRed;
constexpr int16_t kOverwriteCursorColour = colours::kWhite;
// A left button held on the field longer than this many ticks repeats; a held edge column then
// scrolls the view one character per tick.
constexpr int32_t kHoldTicks = 2;

// Negating the scan code keeps extended keys apart from character codes, which are positive, and
// from 0, which means no key: a scan byte of 72 becomes -72.
constexpr int16_t Ext(uint8_t scan) {
    return static_cast<int16_t>(-scan);
}

// Alt with a letter reads as no character and the letter's make code.
constexpr int16_t kAltR = Ext(scan::R); // undo every edit
constexpr int16_t kAltC = Ext(scan::C); // clear

// Both sets include the space, so a character can still be blanked by typing over it.
const std::string kDigitSet = "1234567890- ";
const std::string kNumberSet = "1234567890.^ed+-/ ";

// Only the upper-case set changes c, in place, so the caller must store c after the call and not
// the key it came from. Under kNone no character is accepted, but Act still carries out the
// editing keys.
bool Accepts(int16_t charSet, char& c) {
    switch (charSet) {
    case char_set::kDigits:
        return FindFirstOf(1, std::string(1, c), kDigitSet) != 0;
    case char_set::kNumbers:
        return FindFirstOf(1, std::string(1, c), kNumberSet) != 0;
    case char_set::kNone:
        return false;
    case char_set::kUpperCase: {
        std::string one(1, c);
        UpperCase(one);
        c = one[0];
        return true;
    }
    default:
        return true;
    }
}

// The working state of one call.
struct Field {
    Toolkit& tk;
    // The caller's own record: scroll and colours change in it during the call, while its text is
    // written only when the field is accepted.
    ScrollField& f;
    std::string buffer;
    // First and last screen column of the field, 1-based and inclusive: a cursor column of 5 and a
    // width of 10 give 5 to 14.
    int16_t left;
    int16_t right;
    int16_t cursor;
    bool insert = false;
    int16_t cursorColour = kOverwriteCursorColour;
    // How far KeepCursorInField scrolls the view. An action that can push the cursor out of the
    // field sets this first.
    int16_t step = 1;
    bool held = false;
    int32_t pressStart = 0;
    bool repeat = false;
    int32_t lastRepeatTick = -1;
    // Lets Act tell the Enter made from a click outside the field from a typed one.
    bool outside = false;
    // The cursor mark as painted now; x < 0 for none.
    int16_t markX = -1;
    int16_t markColour = 0;

    Field(Toolkit& toolkit, ScrollField& field)
        : tk(toolkit), f(field), left(field.cursorColumn),
          right(static_cast<int16_t>(field.cursorColumn + field.width - 1)),
          cursor(field.cursorColumn) {
        Fill(f.text);
    }

    // Cuts or pads the text to exactly maxLength characters. The edits in Act rely on this fixed
    // length and each keeps it.
    void Fill(const std::string& text) {
        buffer = text.substr(0, static_cast<size_t>(f.maxLength));
        buffer.resize(static_cast<size_t>(f.maxLength), ' ');
    }

    // 1-based buffer position under the cursor.
    int16_t Position() const { return static_cast<int16_t>(f.scroll + cursor - left); }
    char& At(int16_t position) { return buffer[static_cast<size_t>(position - 1)]; }

    // Limits the scroll before painting, so callers may pass one that is out of range. With
    // maxLength 40 and width 10, a scroll of 35 leaves only 6 characters to show and is pulled
    // back to 31.
    void Redraw() {
        if (f.maxLength - f.scroll + 1 < f.width) {
            f.scroll = static_cast<int16_t>(f.maxLength - f.width + 1);
        }
        // This must follow the upper limit, which gives a value below 1 when maxLength is smaller
        // than the width.
        if (f.scroll < 1) {
            f.scroll = 1;
        }
        MouseHide(tk);
        const int16_t x = static_cast<int16_t>(8 * (left - 1));
        const int16_t y = static_cast<int16_t>(16 * (f.row - 1));
        tk.pc.vga().FillBox(x, y, x + 8 * f.width, y + 15, static_cast<uint8_t>(f.background));
        FontText(tk.pc.vga(),
                 buffer.substr(static_cast<size_t>(f.scroll - 1), static_cast<size_t>(f.width)), x,
                 y, 8, 0, f.colour, tk.font);
        MouseShow(tk);
        // The fill took the mark away.
        markX = -1;
    }

    // Draws the cursor as a line along the bottom scan line of its cell, y = 47 for row 3, and
    // wipes the old mark with the background colour. It returns early when neither place nor
    // colour changed, so idle passes draw nothing.
    void PaintMark() {
        const auto x = static_cast<int16_t>(8 * (cursor - 1));
        if (x == markX && cursorColour == markColour) {
            return;
        }
        const int16_t y = static_cast<int16_t>(16 * f.row - 1);
        MouseHide(tk);
        if (markX >= 0) {
            tk.pc.vga().Line(markX, y, markX + 7, y, static_cast<uint8_t>(f.background));
        }
        tk.pc.vga().Line(x, y, x + 7, y, static_cast<uint8_t>(cursorColour));
        MouseShow(tk);
        markX = x;
        markColour = cursorColour;
    }

    // Switches to the exit colours; it has to run before the last Redraw, which paints with them.
    void Finish() {
        f.colour = f.exitColour;
        f.background = f.exitBackground;
    }

    // Calls the clock routine only when the time text has changed. The last text is kept in the
    // toolkit, so it carries over from one field to the next.
    void ClockHook(const ClockRoutine& clock) {
        const std::string now = tk.pc.TimeText();
        if (now == tk.inputClockText) {
            return;
        }
        tk.inputClockText = now;
        if (clock) {
            std::string clockText;
            clock(clockText);
        }
    }

    // Drops double quotes, so they never reach the buffer. When no key is waiting the result is 0
    // and the pass goes on without blocking.
    int16_t ReadKeyNumber() {
        int16_t key = 0;
        do {
            key = KeyNumber(tk.pc.ReadKey());
        } while (key == kDoubleQuote);
        return key;
    }

    // The mouse part of a pass; may turn the pass into Enter after a click outside.
    void Mouse(int16_t& key) {
        const MouseReading mouse = ReadMouse(tk);
        if (!mouse.LeftAlone()) {
            outside = false;
            repeat = false;
            held = false;
            return;
        }
        const auto column = static_cast<int16_t>(mouse.x / 8 + 1);
        const auto row = static_cast<int16_t>(mouse.y / 16 + 1);
        if (row != f.row || column < left || column > right) {
            WaitForButtonRelease(tk);
            outside = true;
            key = control::Enter;
            return;
        }
        cursor = column;
        const int32_t now = TickCount(tk.pc);
        if (!held) {
            pressStart = now;
            held = true;
        } else if (now - pressStart > kHoldTicks) {
            repeat = true;
        }
        if (repeat && now != lastRepeatTick && (column == right || column == left)) {
            lastRepeatTick = now;
            cursor = static_cast<int16_t>(column == right ? right + 1 : left - 1);
            step = 1;
        }
    }

    // Acts on a key; true when the field ends. The keys of the steps below are all different.
    bool Act(int16_t key, const std::string& original) {
        if (key == 0) {
            return false;
        }
        if (key == control::Esc) {
            Cancel(original);
            return true;
        }
        if (TakesText(key)) {
            Accept(key);
            return true;
        }
        if (!Edit(key, original) && !Move(key)) {
            Type(key);
        }
        return false;
    }

    // Esc: the text as it came in, in the exit colours. The caller's text is not touched; the
    // cursor's column goes back as on every way out, the view's position stays in scroll.
    void Cancel(const std::string& original) {
        Finish();
        Fill(original);
        Redraw();
        MouseHide(tk);
        f.key = control::Esc;
        f.cursorColumn = cursor;
    }

    // The keys that accept the text: Tab, Enter, Up, Down, PgUp, PgDn.
    static bool TakesText(int16_t key) {
        return key == control::Tab || key == control::Enter || key == Ext(scan::Up) ||
               key == Ext(scan::Down) || key == Ext(scan::PgUp) || key == Ext(scan::PgDn);
    }

    // The text taken, with the key that took it (a click outside the field for its Enter) and
    // where the cursor stands.
    void Accept(int16_t key) {
        Finish();
        f.text = buffer;
        Redraw();
        f.key = outside ? kClickOutside : key;
        f.scroll = static_cast<int16_t>(cursor - left + 1);
        f.cursorColumn = cursor;
        MouseHide(tk);
    }

    // The keys that change the text other than by typing, and Ins; false for any other key.
    bool Edit(int16_t key, const std::string& original) {
        const int16_t p = Position();
        switch (key) {
        case control::Backspace:
            if (p > 1) {
                if (insert) {
                    buffer.erase(static_cast<size_t>(p - 2), 1);
                    buffer.push_back(' ');
                } else {
                    At(static_cast<int16_t>(p - 1)) = ' ';
                }
                --cursor;
                step = 1;
                Redraw();
            }
            return true;
        case kAltR:
            Fill(original);
            Redraw();
            return true;
        case kAltC:
            Fill("");
            Redraw();
            return true;
        case Ext(scan::Ins):
            insert = !insert;
            cursorColour = insert ? kInsertCursorColour : kOverwriteCursorColour;
            return true;
        case Ext(scan::Del):
            buffer.erase(static_cast<size_t>(p - 1), 1);
            buffer.push_back(' ');
            Redraw();
            return true;
        default:
            return false;
        }
    }

    // The cursor keys. They only move the cursor, which may leave the field: KeepCursorInField
    // then scrolls the view by `step`.
    bool Move(int16_t key) {
        switch (key) {
        case Ext(scan::Left):
        case Ext(scan::Right):
            cursor = static_cast<int16_t>(cursor + (key == Ext(scan::Left) ? -1 : 1));
            step = 1;
            return true;
        case Ext(scan::Home):
            f.scroll = 1;
            cursor = -1;
            step = 1;
            return true;
        case Ext(scan::End):
            MoveToEnd();
            return true;
        case Ext(scan::CtrlRight):
            cursor = static_cast<int16_t>(cursor + f.width - 1);
            step = static_cast<int16_t>(f.width - 1);
            return true;
        case Ext(scan::CtrlLeft):
            cursor = static_cast<int16_t>(cursor - f.width + 1);
            step = static_cast<int16_t>(f.width + 1);
            return true;
        default:
            return false;
        }
    }

    // End: just past the text's last non-blank character.
    void MoveToEnd() {
        const size_t last = buffer.find_last_not_of(' ');
        const auto i = static_cast<int16_t>(last == std::string::npos ? 0 : last + 1);
        const int16_t before = f.scroll;
        if (i > f.width) {
            f.scroll = static_cast<int16_t>(i - f.width);
            cursor = static_cast<int16_t>(right + 1);
        } else {
            f.scroll = 1;
            cursor = static_cast<int16_t>(left + i);
        }
        step = 1;
        if (f.scroll != before && cursor <= right) {
            // The view moved back to the start without the cursor leaving the field.
            Redraw();
        }
    }

    // A character typed at the cursor, inserted or over the one there, when the field's
    // character set takes it.
    void Type(int16_t key) {
        if (key < 32 || key > 255) {
            return;
        }
        char c = static_cast<char>(key);
        if (!Accepts(f.charSet, c)) {
            return;
        }
        const int16_t p = Position();
        if (insert) {
            buffer.insert(static_cast<size_t>(p - 1), 1, c);
            buffer.pop_back();
        } else {
            At(p) = c;
        }
        Redraw();
        ++cursor;
        step = 1;
    }

    // Turns a cursor outside the field into a scroll of the view. Redraw limits the result, so at
    // either end of the buffer the cursor simply stays on the edge column.
    void KeepCursorInField() {
        if (cursor > right) {
            cursor = right;
            f.scroll = static_cast<int16_t>(f.scroll + step);
            Redraw();
        } else if (cursor < left) {
            cursor = left;
            f.scroll = static_cast<int16_t>(f.scroll - step);
            Redraw();
        }
    }
};

} // namespace

// Gives 0 for no key, the negated scan code for a zero byte followed by a second byte, and
// otherwise the character code. The unsigned cast keeps codes above 127 positive.
int16_t KeyNumber(const std::string& keyText) {
    if (keyText.empty()) {
        return 0;
    }
    if (keyText[0] == '\0' && keyText.size() >= 2) {
        return Ext(static_cast<uint8_t>(keyText[1]));
    }
    return static_cast<uint8_t>(keyText[0]);
}

void ScrollInput(Toolkit& tk, ScrollField& field, const ClockRoutine& clock) {
    const std::string original = field.text;
    Field state(tk, field);
    state.Redraw();
    MouseShow(tk);
    // One pass polls the clock, keyboard and mouse, then acts. The mouse comes before Act because
    // it can move the cursor or replace the key, and the mark is painted last because Redraw
    // erases it.
    for (;;) {
        state.ClockHook(clock);
        int16_t key = state.ReadKeyNumber();
        state.Mouse(key);
        if (state.Act(key, original)) {
            return;
        }
        state.KeepCursorInField();
        state.PaintMark();
    }
}

} // namespace qb
