// The key tables of a US PC keyboard (what the BIOS stores for each key alone, with Shift, with
// Ctrl and with Alt) indexed by SDL scancode, and the rules that pick a column from the
// modifier state. Codes are those of the enhanced keyboard, with the gray cursor keys, keypad
// Enter and keypad / reading as their keypad twins (character 0 instead of E0h), the way INT 16h
// function 0 reports them.
#include "sdl_key_table.h"

#include "cp437.h"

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

constexpr Code K(int character, int scan) {
    return {static_cast<uint8_t>(character), static_cast<uint8_t>(scan), true};
}
// An extended key: character 0 and a scan code.
constexpr Code X(int scan) {
    return K(0, scan);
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

constexpr KeyRow Letter(SDL_Scancode sdl, char lower, int scan) {
    return {sdl,
            static_cast<uint8_t>(scan),
            KeyKind::Letter,
            K(lower, scan),
            K(lower - 'a' + 'A', scan),
            K(lower - 'a' + 1, scan),
            X(scan)};
}

constexpr KeyRow Text(SDL_Scancode sdl, int scan, char normal, char shifted, Code ctrl, Code alt) {
    return {sdl, static_cast<uint8_t>(scan), KeyKind::Text, K(normal, scan), K(shifted, scan), ctrl,
            alt};
}

constexpr KeyRow Command(SDL_Scancode sdl, int scan, Code normal, Code shift, Code ctrl, Code alt) {
    return {sdl, static_cast<uint8_t>(scan), KeyKind::Command, normal, shift, ctrl, alt};
}

// F1-F10: 59-68 alone, 84-93 with Shift, 94-103 with Ctrl, 104-113 with Alt.
constexpr KeyRow FunctionKey(SDL_Scancode sdl, int index) {
    return Command(sdl, 59 + index, X(59 + index), X(84 + index), X(94 + index), X(104 + index));
}

// A gray cursor key: the same code with or without Shift; Num Lock does not touch it.
constexpr KeyRow Cursor(SDL_Scancode sdl, int scan, int ctrlScan, int altScan) {
    return Command(sdl, scan, X(scan), X(scan), X(ctrlScan), X(altScan));
}

// A keypad digit key: its cursor key, its digit, its Ctrl form (the cursor key's). Alt with
// the digits enters a character code instead, so the Alt column stays empty.
constexpr KeyRow Keypad(SDL_Scancode sdl, int scan, Code cursor, char digit, int ctrlScan) {
    return {sdl, static_cast<uint8_t>(scan), KeyKind::Keypad, cursor, K(digit, scan), X(ctrlScan),
            kNo};
}

constexpr KeyRow KeypadOp(SDL_Scancode sdl, int scan, Code plain, Code ctrl, Code alt) {
    return {sdl, static_cast<uint8_t>(scan), KeyKind::KeypadOp, plain, plain, ctrl, alt};
}

// Text rows come first, the main block before the ISO extra keys, so that the reverse lookup of
// a character finds its US key.
constexpr std::array kKeyTable = {
    Letter(SDL_SCANCODE_A, 'a', 30),
    Letter(SDL_SCANCODE_B, 'b', 48),
    Letter(SDL_SCANCODE_C, 'c', 46),
    Letter(SDL_SCANCODE_D, 'd', 32),
    Letter(SDL_SCANCODE_E, 'e', 18),
    Letter(SDL_SCANCODE_F, 'f', 33),
    Letter(SDL_SCANCODE_G, 'g', 34),
    Letter(SDL_SCANCODE_H, 'h', 35),
    Letter(SDL_SCANCODE_I, 'i', 23),
    Letter(SDL_SCANCODE_J, 'j', 36),
    Letter(SDL_SCANCODE_K, 'k', 37),
    Letter(SDL_SCANCODE_L, 'l', 38),
    Letter(SDL_SCANCODE_M, 'm', 50),
    Letter(SDL_SCANCODE_N, 'n', 49),
    Letter(SDL_SCANCODE_O, 'o', 24),
    Letter(SDL_SCANCODE_P, 'p', 25),
    Letter(SDL_SCANCODE_Q, 'q', 16),
    Letter(SDL_SCANCODE_R, 'r', 19),
    Letter(SDL_SCANCODE_S, 's', 31),
    Letter(SDL_SCANCODE_T, 't', 20),
    Letter(SDL_SCANCODE_U, 'u', 22),
    Letter(SDL_SCANCODE_V, 'v', 47),
    Letter(SDL_SCANCODE_W, 'w', 17),
    Letter(SDL_SCANCODE_X, 'x', 45),
    Letter(SDL_SCANCODE_Y, 'y', 21),
    Letter(SDL_SCANCODE_Z, 'z', 44),

    // Ctrl gives control characters only where ASCII has them (Ctrl+2 is NUL, stored as an
    // extended key); Alt+digits and Alt+- = are 120-131.
    Text(SDL_SCANCODE_1, 2, '1', '!', kNo, X(120)),
    Text(SDL_SCANCODE_2, 3, '2', '@', X(3), X(121)),
    Text(SDL_SCANCODE_3, 4, '3', '#', kNo, X(122)),
    Text(SDL_SCANCODE_4, 5, '4', '$', kNo, X(123)),
    Text(SDL_SCANCODE_5, 6, '5', '%', kNo, X(124)),
    Text(SDL_SCANCODE_6, 7, '6', '^', K(30, 7), X(125)),
    Text(SDL_SCANCODE_7, 8, '7', '&', kNo, X(126)),
    Text(SDL_SCANCODE_8, 9, '8', '*', kNo, X(127)),
    Text(SDL_SCANCODE_9, 10, '9', '(', kNo, X(128)),
    Text(SDL_SCANCODE_0, 11, '0', ')', kNo, X(129)),
    Text(SDL_SCANCODE_MINUS, 12, '-', '_', K(31, 12), X(130)),
    Text(SDL_SCANCODE_EQUALS, 13, '=', '+', kNo, X(131)),
    Text(SDL_SCANCODE_LEFTBRACKET, 26, '[', '{', K(27, 26), X(26)),
    Text(SDL_SCANCODE_RIGHTBRACKET, 27, ']', '}', K(29, 27), X(27)),
    Text(SDL_SCANCODE_BACKSLASH, 43, '\\', '|', K(28, 43), X(43)),
    Text(SDL_SCANCODE_SEMICOLON, 39, ';', ':', kNo, X(39)),
    Text(SDL_SCANCODE_APOSTROPHE, 40, '\'', '"', kNo, X(40)),
    Text(SDL_SCANCODE_GRAVE, 41, '`', '~', kNo, X(41)),
    Text(SDL_SCANCODE_COMMA, 51, ',', '<', kNo, X(51)),
    Text(SDL_SCANCODE_PERIOD, 52, '.', '>', kNo, X(52)),
    Text(SDL_SCANCODE_SLASH, 53, '/', '?', kNo, X(53)),
    Text(SDL_SCANCODE_SPACE, 57, ' ', ' ', K(32, 57), K(32, 57)),
    // The ISO keyboard's extra keys: the one beside Enter is the backslash key's twin, the one
    // beside left Shift has its own scan code.
    Text(SDL_SCANCODE_NONUSHASH, 43, '\\', '|', K(28, 43), X(43)),
    Text(SDL_SCANCODE_NONUSBACKSLASH, 86, '\\', '|', kNo, kNo),

    Command(SDL_SCANCODE_ESCAPE, 1, K(27, 1), K(27, 1), K(27, 1), X(1)),
    Command(SDL_SCANCODE_BACKSPACE, 14, K(8, 14), K(8, 14), K(127, 14), X(14)),
    Command(SDL_SCANCODE_TAB, 15, K(9, 15), X(15), X(148), X(165)),
    Command(SDL_SCANCODE_RETURN, 28, K(13, 28), K(13, 28), K(10, 28), X(28)),

    FunctionKey(SDL_SCANCODE_F1, 0),
    FunctionKey(SDL_SCANCODE_F2, 1),
    FunctionKey(SDL_SCANCODE_F3, 2),
    FunctionKey(SDL_SCANCODE_F4, 3),
    FunctionKey(SDL_SCANCODE_F5, 4),
    FunctionKey(SDL_SCANCODE_F6, 5),
    FunctionKey(SDL_SCANCODE_F7, 6),
    FunctionKey(SDL_SCANCODE_F8, 7),
    FunctionKey(SDL_SCANCODE_F9, 8),
    FunctionKey(SDL_SCANCODE_F10, 9),
    // F11 and F12 make 87 and 88 but read as 133-140.
    Command(SDL_SCANCODE_F11, 87, X(133), X(135), X(137), X(139)),
    Command(SDL_SCANCODE_F12, 88, X(134), X(136), X(138), X(140)),

    Cursor(SDL_SCANCODE_INSERT, 82, 146, 162),
    Cursor(SDL_SCANCODE_HOME, 71, 119, 151),
    Cursor(SDL_SCANCODE_PAGEUP, 73, 132, 153),
    Cursor(SDL_SCANCODE_DELETE, 83, 147, 163),
    Cursor(SDL_SCANCODE_END, 79, 117, 159),
    Cursor(SDL_SCANCODE_PAGEDOWN, 81, 118, 161),
    Cursor(SDL_SCANCODE_LEFT, 75, 115, 155),
    Cursor(SDL_SCANCODE_RIGHT, 77, 116, 157),
    Cursor(SDL_SCANCODE_UP, 72, 141, 152),
    Cursor(SDL_SCANCODE_DOWN, 80, 145, 160),

    Keypad(SDL_SCANCODE_KP_7, 71, X(71), '7', 119),
    Keypad(SDL_SCANCODE_KP_8, 72, X(72), '8', 141),
    Keypad(SDL_SCANCODE_KP_9, 73, X(73), '9', 132),
    Keypad(SDL_SCANCODE_KP_4, 75, X(75), '4', 115),
    Keypad(SDL_SCANCODE_KP_5, 76, kNo, '5', 143), // no cursor key under the 5
    Keypad(SDL_SCANCODE_KP_6, 77, X(77), '6', 116),
    Keypad(SDL_SCANCODE_KP_1, 79, X(79), '1', 117),
    Keypad(SDL_SCANCODE_KP_2, 80, X(80), '2', 145),
    Keypad(SDL_SCANCODE_KP_3, 81, X(81), '3', 118),
    Keypad(SDL_SCANCODE_KP_0, 82, X(82), '0', 146),
    Keypad(SDL_SCANCODE_KP_PERIOD, 83, X(83), '.', 147),

    KeypadOp(SDL_SCANCODE_KP_DIVIDE, 53, K('/', 53), X(149), X(164)),
    KeypadOp(SDL_SCANCODE_KP_MULTIPLY, 55, K('*', 55), X(150), X(55)),
    KeypadOp(SDL_SCANCODE_KP_MINUS, 74, K('-', 74), X(142), X(74)),
    KeypadOp(SDL_SCANCODE_KP_PLUS, 78, K('+', 78), X(144), X(78)),
    KeypadOp(SDL_SCANCODE_KP_ENTER, 28, K(13, 28), K(10, 28), X(166)),
};

constexpr uint8_t kInsScan = 82;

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
    if (code.present && code.character == 0 && code.scan == kInsScan && !ctrl && !alt) {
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
