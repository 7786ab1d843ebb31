// Translation of the host keyboard's SDL events into the keys of a US PC keyboard as the BIOS
// puts them into its buffer: a (character, scan code) pair per key press, plus the shift-state
// byte. The data tables live in sdl_key_table.cpp; this header holds the rules.
//
// Who produces a key. A key press yields at most one BIOS key, from exactly one of two events:
// - KeyDown gives the keys that type no text: Enter, Esc, Backspace, Tab, the function keys,
//   the cursor block, the whole numeric keypad, and every key held with Ctrl or Alt.
// - TextInput gives the typed characters (letters, digits, punctuation, space, and whatever the
//   host's keyboard layout and dead keys compose), turned into code page 437; characters the
//   code page lacks are dropped. Text only ever gives codes 32-254 except 127: the code page's
//   pictures of control codes (an arrow, a note) are dropped and a no-break space types a
//   blank. Control codes come from KeyDown alone, and Alt+keypad entry (any code 1-255) from
//   KeyUp.
// A KeyDown that yields a key (or that stands for a Ctrl/Alt combination or an Alt+keypad digit)
// owns its press: a one-character text event SDL may send for the same press (keypad digits
// with Num Lock, Alt+letter on some hosts) is swallowed. So the keypad is translated on KeyDown
// only, with its own Num Lock and Shift rules, and its text is ignored.
//
// When `textInput` is false (the host sends no text events), KeyDown types the text keys itself
// from the US layout table, Shift and Caps Lock applied.
//
// Layout. Keys without text and the keypad are read by position (SDL scancode). Ctrl and Alt
// combinations take the letter or digit from the key's label (SDL keycode) when it is one, so
// Ctrl+Z means the key marked Z on any layout; otherwise the key's US position decides. Typed
// text carries the PC scan code of the key that was pressed, else the scan code of the US key
// that types that character, else 0. Right Alt acts as Alt, except as AltGr (SDL's mode key, or
// Ctrl with Right Alt as some hosts report it) on a text key, where the text decides.
#pragma once

#include "bios/bios_keyboard.h"

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

class KeyTranslator {
public:
    // Whether the host delivers SDL_TEXTINPUT events for the typed characters.
    bool textInput = true;

    // A key went down (repeat: the host's auto-repeat). Also keeps the insert toggle: the first
    // press of Ins (not a repeat, without Ctrl or Alt) flips it, and a held Ins does not repeat,
    // as on the PC. Alt with keypad digits enters a character code, given out by KeyUp.
    std::optional<BiosKey> KeyDown(const SDL_Keysym& key, bool repeat = false);
    // A key came up: releasing Alt after Alt+keypad digits gives the character with that code
    // (taken modulo 256, scan code 0); a code of 0 gives nothing.
    std::optional<BiosKey> KeyUp(const SDL_Keysym& key);
    // The text of an SDL_TEXTINPUT event (UTF-8): its characters as keys.
    std::vector<BiosKey> TextInput(const char* utf8);
    // The shift-state byte for SDL modifier bits (an SDL_Keymod or SDL_Keysym::mod).
    uint8_t ShiftState(uint16_t sdlMod) const;

    bool insertOn() const { return insertOn_; }

private:
    // What the last KeyDown left for the text event that may follow it.
    enum class Press { None, AwaitText, Owned };
    Press press_ = Press::None;
    uint8_t pressScan_ = 0; // PC scan code of the text key awaiting its text, 0 if unknown
    bool insertOn_ = false;
    bool altEntry_ = false; // Alt+keypad digits are being typed
    uint8_t altCode_ = 0;
};

// The BIOS shift-state byte: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock,
// 5 Num Lock, 6 Caps Lock, 7 the insert toggle (which the host does not know).
uint8_t ShiftStateFromSdl(uint16_t sdlMod, bool insertOn);

} // namespace qb
