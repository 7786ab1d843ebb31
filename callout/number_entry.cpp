// The number window.
#include "number_entry.h"

#include "bios/bios_keys.h"
#include "colours.h"
#include "dial.h"
#include "looks.h"
#include "screen_wait.h"
#include "scroll_input.h"
#include "windows.h"

namespace qb {

namespace {

// Draws the number window, then runs one input field until the user chooses Enter or Esc by key or
// by button. ScrollInput reports a click outside the field as a key code, which the loop turns
// into Enter or Esc from the pointer's position. The text is kept in co.numberText between rounds
// and goes to Dial at the end.
constexpr Rect kWindow{80, 229, 540, 320};
constexpr Rect kButtonPanel{390, 260, 530, 310};
constexpr WindowLook kButtonPanelLook = looks::BlackPanel(colours::kRed);
constexpr Rect kEnterButton{400, 270, 469, 300};
constexpr WindowLook kEnterLook = WithFrame(looks::kGreyButton, colours::kWhite);
constexpr Caption kEnterCaption{"Enter", 410, 282, 1, colours::kWhite, 10};
constexpr Rect kEscButton{470, 270, 520, 300};
constexpr WindowLook kEscLook = WithFrame(looks::kRedButton, colours::kBrightRed);
constexpr Caption kEscCaption{"Esc", 481, 282, 1, colours::kBrightRed, 10};
constexpr Caption kLabel{"Number:", 95, 245, 1, colours::kBrightRed, 9};
constexpr Caption kPrompt{"Type in a number to dial", 140, 278, 2, colours::kBrightRed, 9};

// The field: text row 16 from column 21 (pixels x 160-527, y 240-255).
constexpr int16_t kFieldRow = 16;
constexpr int16_t kFieldColumn = 21;
// At 8 pixels a column, the field starts at (21 - 1) * 8 = 160 and ends at 160 + 46 * 8 - 1 = 527.
constexpr int16_t kFieldWidth = 46;
constexpr int16_t kNumberLength = 80;

ScrollField NumberField(const std::string& text) {
    ScrollField f;
    f.text = text;
    f.scroll = 1;
    f.width = kFieldWidth;
    f.maxLength = kNumberLength;
    f.charSet = char_set::kAny;
    f.row = kFieldRow;
    f.cursorColumn = kFieldColumn;
    f.colour = colours::kYellow;
    f.background = colours::kBlack;
    f.exitColour = colours::kBlack;
    f.exitBackground = colours::kLightGrey;
    return f;
}

} // namespace

void NumberEntry(Callout& co) {
    Toolkit& tk = co.tk;
    DrawWindow(tk, kWindow, looks::kRedMessage);
    DrawWindow(tk, kButtonPanel, kButtonPanelLook);
    DrawWindow(tk, kEnterButton, kEnterLook);
    DrawText(tk, kEnterCaption, 0);
    DrawWindow(tk, kEscButton, kEscLook);
    DrawText(tk, kEscCaption, 0);
    DrawText(tk, kLabel, 0);
    DrawText(tk, kPrompt, 0);

    // No WaitForKeyOrArea here: the field does the waiting, and hands back a click outside
    // it, whose place then decides between the buttons.
    co.numberText.clear();
    int16_t key = 0;
    do {
        // The view and the cursor start at the field's left end each time; the text is what
        // the field returned last.
        ScrollField field = NumberField(co.numberText);
        ScrollInput(tk, field);
        co.numberText = field.text;
        key = field.key;
        if (key == kClickOutside) {
            const MouseReading mouse = ReadMouse(tk);
            if (kEnterButton.Contains(mouse.x, mouse.y)) {
                key = control::Enter;
            } else if (kEscButton.Contains(mouse.x, mouse.y)) {
                key = control::Esc;
            }
        }
    } while (key != control::Enter && key != control::Esc);

    if (key == control::Enter) {
        DrawWindow(tk, kEnterButton, Pressed(kEnterLook));
        DrawText(tk, kEnterCaption, 1);
        Dial(co, co.numberText);
    } else {
        DrawWindow(tk, kEscButton, Pressed(kEscLook));
        DrawText(tk, kEscCaption, 1);
    }
}

} // namespace qb
