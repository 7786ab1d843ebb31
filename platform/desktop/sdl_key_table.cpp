// The key tables of a US PC keyboard (what the BIOS stores for each key alone, with Shift, with
// Ctrl and with Alt) indexed by SDL scancode, and the rules that pick a column from the
// modifier state. Codes are those of the enhanced keyboard, with the gray cursor keys, keypad
// Enter and keypad / reading as their keypad twins (character 0 instead of E0h), the way INT 16h
// function 0 reports them.
#include "desktop/sdl_key_table.h"

#include "bios/bios_keys.h"
#include "dos/cp437.h"

#include <array>
#include <string>

namespace qb {

namespace {

// Code page 437's no-break space, and the code of Del (a picture of a house in the code page).
constexpr uint8_t kNoBreakSpace = 255;
constexpr uint8_t kDeleteCode = 127;

// One table entry: a BIOS key, or none (the BIOS stores nothing for that combination).
struct Code {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool present = false;
};

constexpr Code K(uint8_t character, uint8_t scanCode) {
    return {character, scanCode, true};
}
// An extended key: character 0 and a scan code.
constexpr Code X(uint8_t scanCode) {
    return K(0, scanCode);
}
constexpr Code kNo{};

enum class KeyKind : uint8_t {
    Letter,   // types a letter; Shift and Caps Lock pick the capital
    Text,     // types a digit, punctuation or space; Shift picks the shifted one
    Command,  // Esc, Backspace, Tab, Enter, the function keys, the gray cursor block
    Keypad,   // keypad 0-9 and .: `normal` is the cursor key, `shift` the digit
    KeypadOp, // keypad / * - + and Enter, untouched by Num Lock
};

struct KeyRow {
    SDL_Scancode sdl;
    uint8_t scan; // the key's PC scan code (make code)
    KeyKind kind;
    Code normal;
    Code shift;
    Code ctrl;
    Code alt;
};

// A letter key: its character, the capital, its Ctrl code, and with Alt its make code.
constexpr KeyRow Letter(SDL_Scancode sdl, char lower, uint8_t makeCode) {
    return {sdl,
            makeCode,
            KeyKind::Letter,
            K(static_cast<uint8_t>(lower), makeCode),
            K(static_cast<uint8_t>(lower - 'a' + 'A'), makeCode),
            K(control::Ctrl(lower), makeCode),
            X(makeCode)};
}

constexpr KeyRow Text(SDL_Scancode sdl, uint8_t makeCode, char normal, char shifted, Code ctrl,
                      Code alt) {
    return {sdl,
            makeCode,
            KeyKind::Text,
            K(static_cast<uint8_t>(normal), makeCode),
            K(static_cast<uint8_t>(shifted), makeCode),
            ctrl,
            alt};
}

constexpr KeyRow Command(SDL_Scancode sdl, uint8_t makeCode, Code normal, Code shift, Code ctrl,
                         Code alt) {
    return {sdl, makeCode, KeyKind::Command, normal, shift, ctrl, alt};
}

// Function key n, alone and with Shift, Ctrl and Alt.
constexpr KeyRow FunctionKeyRow(SDL_Scancode sdl, int n, uint8_t makeCode) {
    return Command(sdl, makeCode, X(FunctionKey(n)), X(ShiftFunctionKey(n)), X(CtrlFunctionKey(n)),
                   X(AltFunctionKey(n)));
}

// A gray cursor key: the same code with or without Shift; Num Lock does not touch it.
constexpr KeyRow Cursor(SDL_Scancode sdl, uint8_t scanCode, uint8_t ctrlScan, uint8_t altScan) {
    return Command(sdl, scanCode, X(scanCode), X(scanCode), X(ctrlScan), X(altScan));
}

// A keypad digit key: its cursor key, its digit, its Ctrl form (the cursor key's). Alt with
// the digits enters a character code instead, so the Alt column stays empty.
constexpr KeyRow Keypad(SDL_Scancode sdl, uint8_t makeCode, Code cursor, char digit,
                        uint8_t ctrlScan) {
    const Code digitCode = K(static_cast<uint8_t>(digit), makeCode);
    return {sdl, makeCode, KeyKind::Keypad, cursor, digitCode, X(ctrlScan), kNo};
}

constexpr KeyRow KeypadOp(SDL_Scancode sdl, uint8_t makeCode, Code plain, Code ctrl, Code alt) {
    return {sdl, makeCode, KeyKind::KeypadOp, plain, plain, ctrl, alt};
}

// Text rows come first, the main block before the ISO extra keys, so that the reverse lookup of
// a character finds its US key.
constexpr std::array kKeyTable = {
    Letter(SDL_SCANCODE_A, 'a', scan::A),
    Letter(SDL_SCANCODE_B, 'b', scan::B),
    Letter(SDL_SCANCODE_C, 'c', scan::C),
    Letter(SDL_SCANCODE_D, 'd', scan::D),
    Letter(SDL_SCANCODE_E, 'e', scan::E),
    Letter(SDL_SCANCODE_F, 'f', scan::F),
    Letter(SDL_SCANCODE_G, 'g', scan::G),
    Letter(SDL_SCANCODE_H, 'h', scan::H),
    Letter(SDL_SCANCODE_I, 'i', scan::I),
    Letter(SDL_SCANCODE_J, 'j', scan::J),
    Letter(SDL_SCANCODE_K, 'k', scan::K),
    Letter(SDL_SCANCODE_L, 'l', scan::L),
    Letter(SDL_SCANCODE_M, 'm', scan::M),
    Letter(SDL_SCANCODE_N, 'n', scan::N),
    Letter(SDL_SCANCODE_O, 'o', scan::O),
    Letter(SDL_SCANCODE_P, 'p', scan::P),
    Letter(SDL_SCANCODE_Q, 'q', scan::Q),
    Letter(SDL_SCANCODE_R, 'r', scan::R),
    Letter(SDL_SCANCODE_S, 's', scan::S),
    Letter(SDL_SCANCODE_T, 't', scan::T),
    Letter(SDL_SCANCODE_U, 'u', scan::U),
    Letter(SDL_SCANCODE_V, 'v', scan::V),
    Letter(SDL_SCANCODE_W, 'w', scan::W),
    Letter(SDL_SCANCODE_X, 'x', scan::X),
    Letter(SDL_SCANCODE_Y, 'y', scan::Y),
    Letter(SDL_SCANCODE_Z, 'z', scan::Z),

    // Ctrl gives control characters only where ASCII has them (Ctrl+2 is NUL, stored as an
    // extended key); Alt+digits and Alt+- = have codes of their own.
    Text(SDL_SCANCODE_1, scan::Digit1, '1', '!', kNo, X(scan::Alt1)),
    Text(SDL_SCANCODE_2, scan::Digit2, '2', '@', X(scan::Digit2), X(scan::Alt2)),
    Text(SDL_SCANCODE_3, scan::Digit3, '3', '#', kNo, X(scan::Alt3)),
    Text(SDL_SCANCODE_4, scan::Digit4, '4', '$', kNo, X(scan::Alt4)),
    Text(SDL_SCANCODE_5, scan::Digit5, '5', '%', kNo, X(scan::Alt5)),
    Text(SDL_SCANCODE_6, scan::Digit6, '6', '^', K(control::CtrlCaret, scan::Digit6),
         X(scan::Alt6)),
    Text(SDL_SCANCODE_7, scan::Digit7, '7', '&', kNo, X(scan::Alt7)),
    Text(SDL_SCANCODE_8, scan::Digit8, '8', '*', kNo, X(scan::Alt8)),
    Text(SDL_SCANCODE_9, scan::Digit9, '9', '(', kNo, X(scan::Alt9)),
    Text(SDL_SCANCODE_0, scan::Digit0, '0', ')', kNo, X(scan::Alt0)),
    Text(SDL_SCANCODE_MINUS, scan::Minus, '-', '_', K(control::CtrlUnderscore, scan::Minus),
         X(scan::AltMinus)),
    Text(SDL_SCANCODE_EQUALS, scan::Equals, '=', '+', kNo, X(scan::AltEquals)),
    Text(SDL_SCANCODE_LEFTBRACKET, scan::LeftBracket, '[', '{', K(control::Esc, scan::LeftBracket),
         X(scan::LeftBracket)),
    Text(SDL_SCANCODE_RIGHTBRACKET, scan::RightBracket, ']', '}',
         K(control::CtrlRightBracket, scan::RightBracket), X(scan::RightBracket)),
    Text(SDL_SCANCODE_BACKSLASH, scan::Backslash, '\\', '|',
         K(control::CtrlBackslash, scan::Backslash), X(scan::Backslash)),
    Text(SDL_SCANCODE_SEMICOLON, scan::Semicolon, ';', ':', kNo, X(scan::Semicolon)),
    Text(SDL_SCANCODE_APOSTROPHE, scan::Apostrophe, '\'', '"', kNo, X(scan::Apostrophe)),
    Text(SDL_SCANCODE_GRAVE, scan::Grave, '`', '~', kNo, X(scan::Grave)),
    Text(SDL_SCANCODE_COMMA, scan::Comma, ',', '<', kNo, X(scan::Comma)),
    Text(SDL_SCANCODE_PERIOD, scan::Period, '.', '>', kNo, X(scan::Period)),
    Text(SDL_SCANCODE_SLASH, scan::Slash, '/', '?', kNo, X(scan::Slash)),
    Text(SDL_SCANCODE_SPACE, scan::Space, ' ', ' ', K(' ', scan::Space), K(' ', scan::Space)),
    // The ISO keyboard's extra keys: the one beside Enter is the backslash key's twin, the one
    // beside left Shift has its own scan code.
    Text(SDL_SCANCODE_NONUSHASH, scan::Backslash, '\\', '|',
         K(control::CtrlBackslash, scan::Backslash), X(scan::Backslash)),
    Text(SDL_SCANCODE_NONUSBACKSLASH, scan::IsoBackslash, '\\', '|', kNo, kNo),

    Command(SDL_SCANCODE_ESCAPE, scan::Esc, K(control::Esc, scan::Esc), K(control::Esc, scan::Esc),
            K(control::Esc, scan::Esc), X(scan::Esc)),
    Command(SDL_SCANCODE_BACKSPACE, scan::Backspace, K(control::Backspace, scan::Backspace),
            K(control::Backspace, scan::Backspace), K(control::CtrlBackspace, scan::Backspace),
            X(scan::Backspace)),
    Command(SDL_SCANCODE_TAB, scan::Tab, K(control::Tab, scan::Tab), X(scan::ShiftTab),
            X(scan::CtrlTab), X(scan::AltTab)),
    Command(SDL_SCANCODE_RETURN, scan::Enter, K(control::Enter, scan::Enter),
            K(control::Enter, scan::Enter), K(control::CtrlEnter, scan::Enter), X(scan::Enter)),

    FunctionKeyRow(SDL_SCANCODE_F1, 1, scan::F1),
    FunctionKeyRow(SDL_SCANCODE_F2, 2, scan::F2),
    FunctionKeyRow(SDL_SCANCODE_F3, 3, scan::F3),
    FunctionKeyRow(SDL_SCANCODE_F4, 4, scan::F4),
    FunctionKeyRow(SDL_SCANCODE_F5, 5, scan::F5),
    FunctionKeyRow(SDL_SCANCODE_F6, 6, scan::F6),
    FunctionKeyRow(SDL_SCANCODE_F7, 7, scan::F7),
    FunctionKeyRow(SDL_SCANCODE_F8, 8, scan::F8),
    FunctionKeyRow(SDL_SCANCODE_F9, 9, scan::F9),
    FunctionKeyRow(SDL_SCANCODE_F10, 10, scan::F10),
    FunctionKeyRow(SDL_SCANCODE_F11, 11, scan::F11Make),
    FunctionKeyRow(SDL_SCANCODE_F12, 12, scan::F12Make),

    Cursor(SDL_SCANCODE_INSERT, scan::Ins, scan::CtrlIns, scan::AltIns),
    Cursor(SDL_SCANCODE_HOME, scan::Home, scan::CtrlHome, scan::AltHome),
    Cursor(SDL_SCANCODE_PAGEUP, scan::PgUp, scan::CtrlPgUp, scan::AltPgUp),
    Cursor(SDL_SCANCODE_DELETE, scan::Del, scan::CtrlDel, scan::AltDel),
    Cursor(SDL_SCANCODE_END, scan::End, scan::CtrlEnd, scan::AltEnd),
    Cursor(SDL_SCANCODE_PAGEDOWN, scan::PgDn, scan::CtrlPgDn, scan::AltPgDn),
    Cursor(SDL_SCANCODE_LEFT, scan::Left, scan::CtrlLeft, scan::AltLeft),
    Cursor(SDL_SCANCODE_RIGHT, scan::Right, scan::CtrlRight, scan::AltRight),
    Cursor(SDL_SCANCODE_UP, scan::Up, scan::CtrlUp, scan::AltUp),
    Cursor(SDL_SCANCODE_DOWN, scan::Down, scan::CtrlDown, scan::AltDown),

    Keypad(SDL_SCANCODE_KP_7, scan::Home, X(scan::Home), '7', scan::CtrlHome),
    Keypad(SDL_SCANCODE_KP_8, scan::Up, X(scan::Up), '8', scan::CtrlUp),
    Keypad(SDL_SCANCODE_KP_9, scan::PgUp, X(scan::PgUp), '9', scan::CtrlPgUp),
    Keypad(SDL_SCANCODE_KP_4, scan::Left, X(scan::Left), '4', scan::CtrlLeft),
    Keypad(SDL_SCANCODE_KP_5, scan::Keypad5, kNo, '5', scan::CtrlKeypad5), // no cursor key
    Keypad(SDL_SCANCODE_KP_6, scan::Right, X(scan::Right), '6', scan::CtrlRight),
    Keypad(SDL_SCANCODE_KP_1, scan::End, X(scan::End), '1', scan::CtrlEnd),
    Keypad(SDL_SCANCODE_KP_2, scan::Down, X(scan::Down), '2', scan::CtrlDown),
    Keypad(SDL_SCANCODE_KP_3, scan::PgDn, X(scan::PgDn), '3', scan::CtrlPgDn),
    Keypad(SDL_SCANCODE_KP_0, scan::Ins, X(scan::Ins), '0', scan::CtrlIns),
    Keypad(SDL_SCANCODE_KP_PERIOD, scan::Del, X(scan::Del), '.', scan::CtrlDel),

    KeypadOp(SDL_SCANCODE_KP_DIVIDE, scan::Slash, K('/', scan::Slash), X(scan::CtrlKeypadSlash),
             X(scan::AltKeypadSlash)),
    KeypadOp(SDL_SCANCODE_KP_MULTIPLY, scan::KeypadStar, K('*', scan::KeypadStar),
             X(scan::CtrlKeypadStar), X(scan::KeypadStar)),
    KeypadOp(SDL_SCANCODE_KP_MINUS, scan::KeypadMinus, K('-', scan::KeypadMinus),
             X(scan::CtrlKeypadMinus), X(scan::KeypadMinus)),
    KeypadOp(SDL_SCANCODE_KP_PLUS, scan::KeypadPlus, K('+', scan::KeypadPlus),
             X(scan::CtrlKeypadPlus), X(scan::KeypadPlus)),
    KeypadOp(SDL_SCANCODE_KP_ENTER, scan::Enter, K(control::Enter, scan::Enter),
             K(control::CtrlEnter, scan::Enter), X(scan::AltKeypadEnter)),
};

const KeyRow* RowOfScancode(SDL_Scancode scancode) {
    for (const KeyRow& row : kKeyTable) {
        if (row.sdl == scancode) {
            return &row;
        }
    }
    return nullptr;
}

bool TypesText(const KeyRow& row) {
    return row.kind == KeyKind::Letter || row.kind == KeyKind::Text;
}

// The US key whose unshifted character is the given letter or digit.
const KeyRow* RowOfLabel(SDL_Keycode keycode) {
    const bool letter = keycode >= SDLK_a && keycode <= SDLK_z;
    const bool digit = keycode >= SDLK_0 && keycode <= SDLK_9;
    if (!letter && !digit) {
        return nullptr;
    }
    for (const KeyRow& row : kKeyTable) {
        if (TypesText(row) && row.normal.character == keycode) {
            return &row;
        }
    }
    return nullptr;
}

// The scan code of the US key that types the character, 0 when none does.
uint8_t UsScanOfCharacter(uint8_t character) {
    for (const KeyRow& row : kKeyTable) {
        if (TypesText(row) &&
            (row.normal.character == character || row.shift.character == character)) {
            return row.scan;
        }
    }
    return 0;
}

bool IsModifierKey(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
        return true;
    default:
        return false;
    }
}

int CodePointCount(const char* utf8) {
    int count = 0;
    for (const char* p = utf8; *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::optional<BiosKey> ToKey(Code code) {
    if (!code.present) {
        return std::nullopt;
    }
    return BiosKey{code.character, code.scan};
}

} // namespace

std::optional<BiosKey> KeyTranslator::KeyDown(const SDL_Keysym& key, bool repeat) {
    press_ = Press::None;
    if (IsModifierKey(key.scancode)) {
        return std::nullopt; // an Alt+keypad code survives the Alt key's own repeats
    }

    const uint16_t mod = key.mod;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool numLock = (mod & KMOD_NUM) != 0;
    const bool capsLock = (mod & KMOD_CAPS) != 0;
    const bool altGr =
        (mod & KMOD_MODE) != 0 || (ctrl && (mod & KMOD_RALT) != 0 && (mod & KMOD_LALT) == 0);

    const KeyRow* row = RowOfScancode(key.scancode);

    // Alt with keypad digits builds a character code in a byte, as the keyboard interrupt does;
    // any other key ends the entry without a code.
    if (row != nullptr && row->kind == KeyKind::Keypad && alt) {
        const uint8_t digit = row->shift.character;
        if (digit >= '0' && digit <= '9') {
            altCode_ = static_cast<uint8_t>(altCode_ * 10 + (digit - '0'));
            altEntry_ = true;
            press_ = Press::Owned;
            return std::nullopt;
        }
    }
    altEntry_ = false;
    altCode_ = 0;

    if (row == nullptr) {
        // A key the PC keyboard lacks: its text, if any, still counts.
        press_ = Press::AwaitText;
        pressScan_ = 0;
        return std::nullopt;
    }

    Code code;
    if (TypesText(*row)) {
        if ((!ctrl && !alt) || altGr) {
            if (textInput) {
                press_ = Press::AwaitText;
                pressScan_ = row->scan;
                return std::nullopt;
            }
            const bool capital = row->kind == KeyKind::Letter ? shift != capsLock : shift;
            code = capital ? row->shift : row->normal;
        } else {
            const KeyRow* labelled = RowOfLabel(key.sym);
            const KeyRow& combo = labelled != nullptr ? *labelled : *row;
            code = alt ? combo.alt : combo.ctrl;
        }
    } else if (alt) {
        code = row->alt;
    } else if (ctrl) {
        code = row->ctrl;
    } else if (row->kind == KeyKind::Keypad) {
        code = numLock != shift ? row->shift : row->normal;
    } else {
        code = shift ? row->shift : row->normal;
    }
    press_ = Press::Owned;

    // Ins is a toggle: only its first make counts; a held Ins neither toggles nor repeats.
    if (code.present && code.character == 0 && code.scan == scan::Ins && !ctrl && !alt) {
        if (repeat) {
            return std::nullopt;
        }
        insertOn_ = !insertOn_;
    }
    return ToKey(code);
}

std::optional<BiosKey> KeyTranslator::KeyUp(const SDL_Keysym& key) {
    press_ = Press::None; // a press's text comes before its key up
    uint16_t otherAlt = 0;
    if (key.scancode == SDL_SCANCODE_LALT) {
        otherAlt = KMOD_RALT;
    } else if (key.scancode == SDL_SCANCODE_RALT) {
        otherAlt = KMOD_LALT;
    } else {
        return std::nullopt;
    }
    // The code is given out when the last Alt key comes up.
    if (!altEntry_ || (key.mod & otherAlt) != 0) {
        return std::nullopt;
    }
    const uint8_t code = altCode_;
    altEntry_ = false;
    altCode_ = 0;
    if (code == 0) {
        return std::nullopt;
    }
    return BiosKey{code, 0};
}

std::vector<BiosKey> KeyTranslator::TextInput(const char* utf8) {
    const Press press = press_;
    press_ = Press::None;
    std::vector<BiosKey> keys;
    if (!textInput || utf8 == nullptr) {
        return keys;
    }
    const bool oneCharacter = CodePointCount(utf8) == 1;
    if (oneCharacter && press == Press::Owned) {
        return keys; // the key down has already given this press its key
    }
    const std::string text = Utf8ToCp437(utf8);
    for (char byte : text) {
        auto character = static_cast<uint8_t>(byte);
        // Typed text is text: the code page's pictures of control codes (an arrow, a note)
        // must not become Esc, Enter or Ctrl+Y, and code 255, the no-break space, is the
        // editor's hard line end, so it types a blank.
        if (character == kNoBreakSpace) {
            character = ' ';
        } else if (character < ' ' || character == kDeleteCode) {
            continue;
        }
        uint8_t scan = UsScanOfCharacter(character);
        if (oneCharacter && press == Press::AwaitText && pressScan_ != 0) {
            scan = pressScan_;
        }
        keys.push_back(BiosKey{character, scan});
    }
    return keys;
}

uint8_t KeyTranslator::ShiftState(uint16_t sdlMod) const {
    return ShiftStateFromSdl(sdlMod, insertOn_);
}

uint8_t ShiftStateFromSdl(uint16_t sdlMod, bool insertOn) {
    struct Bit {
        uint16_t sdl;
        uint8_t bios;
    };
    static constexpr std::array<Bit, 7> kBits = {{
        {KMOD_RSHIFT, shift::kRightShift},
        {KMOD_LSHIFT, shift::kLeftShift},
        {KMOD_CTRL, shift::kCtrl},
        {KMOD_ALT, shift::kAlt},
        {KMOD_SCROLL, shift::kScrollLock},
        {KMOD_NUM, shift::kNumLock},
        {KMOD_CAPS, shift::kCapsLock},
    }};
    uint8_t state = insertOn ? shift::kInsert : 0;
    for (const Bit& bit : kBits) {
        if ((sdlMod & bit.sdl) != 0) {
            state = static_cast<uint8_t>(state | bit.bios);
        }
    }
    return state;
}

} // namespace qb
