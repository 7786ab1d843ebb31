// Tests of the SDL-to-BIOS key translation: the key tables (command keys, Ctrl and Alt forms,
// function keys, cursor block, keypad with Num Lock and Shift), the US fallback for hosts
// without text events, typed text in code page 437, the pairing of key and text events so
// that a press gives one key, Alt+keypad codes, the insert toggle and the shift-state byte.
// Only SDL's structs are used; SDL is never initialised. The codes stand here as numbers: they
// are the check on the key names the table is built from.
#include "desktop/sdl_key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// The scancode (the key's position) and the keycode (the label the host's layout gives it) are set
// apart, so a case can make them disagree, as on QWERTZ where position Y carries the label z.
// Value-initialisation leaves the struct's remaining field at zero.
SDL_Keysym Keysym(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

// Keys are compared as text, so a failed check prints readable codes: Enter becomes "(13,28)",
// character first, then scan code. std::to_string promotes the bytes to int and therefore writes
// numbers, not characters.
std::string Describe(const std::optional<BiosKey>& key) {
    if (!key) {
        return "none";
    }
    return "(" + std::to_string(key->character) + "," + std::to_string(key->scan) + ")";
}

// Joins the keys in order without a separator, so a missing, extra or swapped key changes the
// text. An empty list gives the same "none" as an empty optional.
std::string Describe(const std::vector<BiosKey>& keys) {
    std::string text;
    for (const BiosKey& key : keys) {
        text += Describe(std::optional<BiosKey>(key));
    }
    return text.empty() ? "none" : text;
}

// Takes ints so that the tables can mix character literals and plain numbers. The casts drop
// anything above 255 without a word: a mistyped 286 would be checked as 30.
std::optional<BiosKey> Key(int character, int scan) {
    return BiosKey{static_cast<uint8_t>(character), static_cast<uint8_t>(scan)};
}
// An extended key: character 0 tells a program to look at the scan code instead. Ctrl+2, whose
// character really is NUL, has the same shape and is written Ext(3).
std::optional<BiosKey> Ext(int scan) {
    return Key(0, scan);
}
// Stands for a press that yields no key from KeyDown, either because the key has no code or
// because its text event is to supply it. The tables don't tell these two apart; the event
// sequences fed through Feed do.
const std::optional<BiosKey> kNone;

// These constants name the left-hand keys; the right-hand ones get rows of their own.
constexpr uint16_t kShift = KMOD_LSHIFT;
constexpr uint16_t kCtrl = KMOD_LCTRL;
// This has to be the left Alt: together with Ctrl it must give the Alt form, while Ctrl with the
// right Alt is how some hosts report AltGr and must leave the key to the text event.
constexpr uint16_t kAlt = KMOD_LALT;
constexpr uint16_t kNum = KMOD_NUM;

// One press and what KeyDown returns for it at once. A key that arrives later, from a text event
// or from releasing Alt, does not show up here.
struct KeyDownCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    std::optional<BiosKey> expected;
};

// Every row gets a new translator, because a press leaves state behind: text to swallow, digits of
// an Alt code, the insert toggle. The rows can therefore be reordered or removed freely. The
// textInput argument tells the translator whether the host sends text events, and so whether a
// plain letter is left to them.
void CheckKeyDown(const std::vector<KeyDownCase>& cases, bool textInput) {
    for (const KeyDownCase& c : cases) {
        KeyTranslator translator;
        translator.textInput = textInput;
        EXPECT_EQ(Describe(translator.KeyDown(Keysym(c.scancode, c.sym, c.mod))),
                  Describe(c.expected))
            << c.name << " (scancode " << c.scancode << ", sym " << c.sym << ", mod 0x" << std::hex
            << c.mod << std::dec << ", text input " << textInput << ")";
    }
}

// A modifier changes the character and leaves the scan code alone: Enter is (13,28), with Ctrl
// (10,28), with Alt (0,28). Locks must not disturb these keys, and a modifier pressed by itself
// must give nothing.
TEST(KeyTranslatorTest, CommandKeys) {
    CheckKeyDown(
        {
            {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, Key(13, 28)},
            {"Shift+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kShift, Key(13, 28)},
            {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kCtrl, Key(10, 28)},
            {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, Ext(28)},
            {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, Key(27, 1)},
            {"Alt+Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kAlt, Ext(1)},
            {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, Key(8, 14)},
            {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kCtrl, Key(127, 14)},
            {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, Key(9, 15)},
            {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, kShift, Ext(15)},
            {"right Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, Ext(15)},
            {"Tab with Num Lock", SDL_SCANCODE_TAB, SDLK_TAB, kNum, Key(9, 15)},
            {"left Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, kNone},
            {"Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, kAlt, kNone},
            {"Num Lock key", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, kNum, kNone},
            {"a key the PC lacks", SDL_SCANCODE_AUDIOMUTE, SDLK_AUDIOMUTE, 0, kNone},
        },
        true);
}

// Ctrl with a letter follows the label: the Y position labelled z gives 26, z's place in the
// alphabet, with 44, the scan code of the US Z key, not 21 of the key pressed. Only when the
// keycode is unknown does the position decide. Alt with a digit goes by position, so the AZERTY
// key labelled & still gives 120. The rows that expect nothing for plain, shifted and AltGr
// presses guard against a second key when the text event follows.
TEST(KeyTranslatorTest, CtrlAndAltWithTextKeys) {
    CheckKeyDown(
        {
            {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, kCtrl, Key(1, 30)},
            {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, kCtrl, Key(26, 44)},
            {"Ctrl+Shift+C", SDL_SCANCODE_C, SDLK_c, kCtrl | kShift, Key(3, 46)},
            {"right Ctrl+Y", SDL_SCANCODE_Y, SDLK_y, KMOD_RCTRL, Key(25, 21)},
            {"Ctrl+Z by label on QWERTZ", SDL_SCANCODE_Y, SDLK_z, kCtrl, Key(26, 44)},
            {"Ctrl+letter with no keycode uses the position", SDL_SCANCODE_Q, SDLK_UNKNOWN, kCtrl,
             Key(17, 16)},
            {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, kCtrl, Key(27, 26)},
            {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, kCtrl, Key(29, 27)},
            {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, kCtrl, Key(28, 43)},
            {"Ctrl+-", SDL_SCANCODE_MINUS, SDLK_MINUS, kCtrl, Key(31, 12)},
            {"Ctrl+6", SDL_SCANCODE_6, SDLK_6, kCtrl, Key(30, 7)},
            {"Ctrl+2 is NUL", SDL_SCANCODE_2, SDLK_2, kCtrl, Ext(3)},
            {"Ctrl+1 has no code", SDL_SCANCODE_1, SDLK_1, kCtrl, kNone},
            {"Ctrl+Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kCtrl, Key(32, 57)},
            {"Alt+Q", SDL_SCANCODE_Q, SDLK_q, kAlt, Ext(16)},
            {"Alt+P", SDL_SCANCODE_P, SDLK_p, kAlt, Ext(25)},
            {"Alt+A", SDL_SCANCODE_A, SDLK_a, kAlt, Ext(30)},
            {"Alt+M", SDL_SCANCODE_M, SDLK_m, kAlt, Ext(50)},
            {"right Alt+X", SDL_SCANCODE_X, SDLK_x, KMOD_RALT, Ext(45)},
            {"Alt+Shift+F", SDL_SCANCODE_F, SDLK_f, kAlt | kShift, Ext(33)},
            {"Ctrl+Alt+D gives the Alt form", SDL_SCANCODE_D, SDLK_d, kAlt | kCtrl, Ext(32)},
            {"Alt+1", SDL_SCANCODE_1, SDLK_1, kAlt, Ext(120)},
            {"Alt+5", SDL_SCANCODE_5, SDLK_5, kAlt, Ext(124)},
            {"Alt+9", SDL_SCANCODE_9, SDLK_9, kAlt, Ext(128)},
            {"Alt+0", SDL_SCANCODE_0, SDLK_0, kAlt, Ext(129)},
            {"Alt+-", SDL_SCANCODE_MINUS, SDLK_MINUS, kAlt, Ext(130)},
            {"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, kAlt, Ext(131)},
            {"Alt+1 on AZERTY (label &) by position", SDL_SCANCODE_1, SDLK_AMPERSAND, kAlt,
             Ext(120)},
            {"Alt+Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kAlt, Key(32, 57)},
            {"AltGr (mode key) leaves the text to the text event", SDL_SCANCODE_Q, SDLK_q,
             KMOD_MODE, kNone},
            {"AltGr as Ctrl+right Alt leaves the text to the text event", SDL_SCANCODE_Q, SDLK_q,
             KMOD_LCTRL | KMOD_RALT, kNone},
            {"plain letter is text", SDL_SCANCODE_A, SDLK_a, 0, kNone},
            {"Shift+letter is text", SDL_SCANCODE_A, SDLK_a, kShift, kNone},
            {"digit is text", SDL_SCANCODE_1, SDLK_1, kNum, kNone},
            {"space is text", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, kNone},
        },
        true);
}

TEST(KeyTranslatorTest, FunctionKeys) {
    // The scan codes of one key's extended forms, by the modifier held.
    struct Row {
        SDL_Scancode scancode;
        int plain, shift, ctrl, alt;
    };
    // From F1 to F10 each column counts up with the key number n: 58+n plain, 83+n with Shift,
    // 93+n with Ctrl, 103+n with Alt, so F5 is 63, 88, 98, 108. F11 and F12 fall outside that run
    // and go up by 2 per column from 133 and 134, which is why both are listed.
    const std::vector<Row> rows = {
        {SDL_SCANCODE_F1, 59, 84, 94, 104},     {SDL_SCANCODE_F2, 60, 85, 95, 105},
        {SDL_SCANCODE_F5, 63, 88, 98, 108},     {SDL_SCANCODE_F9, 67, 92, 102, 112},
        {SDL_SCANCODE_F10, 68, 93, 103, 113},   {SDL_SCANCODE_F11, 133, 135, 137, 139},
        {SDL_SCANCODE_F12, 134, 136, 138, 140},
    };
    std::vector<KeyDownCase> cases;
    for (const Row& r : rows) {
        // SDL derives a function key's keycode from its scancode by setting a mask bit, so the
        // macro gives the value a real event would carry.
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(r.scancode);
        cases.push_back({"F key", r.scancode, sym, 0, Ext(r.plain)});
        cases.push_back({"Shift+F key", r.scancode, sym, kShift, Ext(r.shift)});
        cases.push_back({"Ctrl+F key", r.scancode, sym, kCtrl, Ext(r.ctrl)});
        cases.push_back({"Alt+F key", r.scancode, sym, kAlt, Ext(r.alt)});
        // With two modifiers down one of them wins, Alt before Ctrl before Shift: F1 with Ctrl and
        // Shift is 94, not 84, and with Alt and Ctrl it is 104, not 94.
        cases.push_back({"Ctrl+Shift+F key is Ctrl", r.scancode, sym, kCtrl | kShift, Ext(r.ctrl)});
        cases.push_back({"Alt+Ctrl+F key is Alt", r.scancode, sym, kAlt | kCtrl, Ext(r.alt)});
    }
    CheckKeyDown(cases, true);
}

// The separate cursor keys ignore both Num Lock and Shift, unlike the keypad keys that share their
// scan codes. Up is (0,72) in all four of those states and changes only with Ctrl, to 141, or Alt,
// to 152.
TEST(KeyTranslatorTest, CursorBlock) {
    struct Row {
        SDL_Scancode scancode;
        int plain, ctrl, alt;
    };
    // The gaps in the plain column, 74, 76 and 78, are the keypad's minus, 5 and plus. The Alt
    // column is the plain one plus 80, as in 71 to 151; the Ctrl column follows no such step and
    // has to be checked number by number.
    const std::vector<Row> rows = {
        {SDL_SCANCODE_HOME, 71, 119, 151},   {SDL_SCANCODE_UP, 72, 141, 152},
        {SDL_SCANCODE_PAGEUP, 73, 132, 153}, {SDL_SCANCODE_LEFT, 75, 115, 155},
        {SDL_SCANCODE_RIGHT, 77, 116, 157},  {SDL_SCANCODE_END, 79, 117, 159},
        {SDL_SCANCODE_DOWN, 80, 145, 160},   {SDL_SCANCODE_PAGEDOWN, 81, 118, 161},
        {SDL_SCANCODE_INSERT, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 147, 163},
    };
    std::vector<KeyDownCase> cases;
    for (const Row& r : rows) {
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(r.scancode);
        cases.push_back({"gray key", r.scancode, sym, 0, Ext(r.plain)});
        cases.push_back({"gray key, Shift", r.scancode, sym, kShift, Ext(r.plain)});
        cases.push_back({"gray key, Num Lock", r.scancode, sym, kNum, Ext(r.plain)});
        // On the keypad this pair of modifiers would switch between digit and cursor key; here the
        // code must stay the plain one.
        cases.push_back(
            {"gray key, Num Lock and Shift", r.scancode, sym, kNum | kShift, Ext(r.plain)});
        cases.push_back({"Ctrl+gray key", r.scancode, sym, kCtrl, Ext(r.ctrl)});
        cases.push_back({"Alt+gray key", r.scancode, sym, kAlt, Ext(r.alt)});
    }
    CheckKeyDown(cases, true);
}

// A keypad key is a digit when exactly one of Num Lock and Shift is on, and a cursor key when both
// or neither are. Ctrl overrides the two and gives its own code whatever Num Lock says.
TEST(KeyTranslatorTest, KeypadFollowsNumLockAndShift) {
    struct Row {
        SDL_Scancode scancode;
        char digit;
        int scan;
        // Optional because the 5 in the middle has no cursor meaning: with Num Lock off it yields
        // nothing, though Ctrl still gives it code 143.
        std::optional<BiosKey> cursor;
        int ctrl;
    };
    const std::vector<Row> rows = {
        {SDL_SCANCODE_KP_7, '7', 71, Ext(71), 119},      {SDL_SCANCODE_KP_8, '8', 72, Ext(72), 141},
        {SDL_SCANCODE_KP_9, '9', 73, Ext(73), 132},      {SDL_SCANCODE_KP_4, '4', 75, Ext(75), 115},
        {SDL_SCANCODE_KP_5, '5', 76, kNone, 143},        {SDL_SCANCODE_KP_6, '6', 77, Ext(77), 116},
        {SDL_SCANCODE_KP_1, '1', 79, Ext(79), 117},      {SDL_SCANCODE_KP_2, '2', 80, Ext(80), 145},
        {SDL_SCANCODE_KP_3, '3', 81, Ext(81), 118},      {SDL_SCANCODE_KP_0, '0', 82, Ext(82), 146},
        {SDL_SCANCODE_KP_PERIOD, '.', 83, Ext(83), 147},
    };
    std::vector<KeyDownCase> cases;
    for (const Row& r : rows) {
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(r.scancode);
        // Digit and cursor key share the scan code and differ in the character: the 7 key is
        // (55,71) as a digit and (0,71) as Home.
        const auto digit = Key(r.digit, r.scan);
        cases.push_back({"keypad, Num Lock on: digit", r.scancode, sym, kNum, digit});
        cases.push_back({"keypad, Num Lock off: cursor key", r.scancode, sym, 0, r.cursor});
        cases.push_back({"keypad, Num Lock off, Shift: digit", r.scancode, sym, kShift, digit});
        cases.push_back(
            {"keypad, Num Lock off, right Shift: digit", r.scancode, sym, KMOD_RSHIFT, digit});
        // Shift reverses Num Lock and does not simply force digits, so with both on the cursor key
        // comes back.
        cases.push_back(
            {"keypad, Num Lock on, Shift: cursor key", r.scancode, sym, kNum | kShift, r.cursor});
        cases.push_back({"Ctrl+keypad, Num Lock off", r.scancode, sym, kCtrl, Ext(r.ctrl)});
        cases.push_back({"Ctrl+keypad, Num Lock on", r.scancode, sym, kCtrl | kNum, Ext(r.ctrl)});
        // Caps Lock must not be taken for Shift here; if it were, it would cancel Num Lock and
        // turn the digit into a cursor key.
        cases.push_back(
            {"keypad, Num Lock and Caps Lock", r.scancode, sym, kNum | KMOD_CAPS, digit});
    }
    // The operators keep their character whatever Num Lock and Shift say, and keypad Enter gives
    // the same codes as the main one. A digit with Alt returns nothing because it is collected
    // into a character code that appears when Alt is released; OnePressGivesOneKey follows that to
    // its end.
    const std::vector<KeyDownCase> operators = {
        {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, Key('+', 78)},
        {"keypad + with Num Lock and Shift", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNum | kShift,
         Key('+', 78)},
        {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kNum, Key('-', 74)},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, Key('*', 55)},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, kNum, Key('/', 53)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, Key(13, 28)},
        {"keypad Enter, Num Lock", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNum, Key(13, 28)},
        {"Ctrl+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kCtrl, Key(10, 28)},
        {"Ctrl+keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kCtrl, Ext(142)},
        {"Alt+keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kAlt, Ext(78)},
        {"Alt+keypad digit gives nothing at once", SDL_SCANCODE_KP_1, SDLK_KP_1, kAlt | kNum,
         kNone},
    };
    cases.insert(cases.end(), operators.begin(), operators.end());
    CheckKeyDown(cases, true);
}

// With no text events to wait for, KeyDown has to return the character itself, from the US layout.
// Caps Lock swaps the case of letters alone and Shift swaps it back, so both together give a small
// a, while 1 with Caps Lock stays 1 and needs Shift to become an exclamation mark.
TEST(KeyTranslatorTest, UsLayoutWithoutTextEvents) {
    CheckKeyDown(
        {
            {"a", SDL_SCANCODE_A, SDLK_a, 0, Key('a', 30)},
            {"Shift+a", SDL_SCANCODE_A, SDLK_a, kShift, Key('A', 30)},
            {"Caps Lock+a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, Key('A', 30)},
            {"Caps Lock+Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | kShift, Key('a', 30)},
            {"z", SDL_SCANCODE_Z, SDLK_z, kNum, Key('z', 44)},
            {"1", SDL_SCANCODE_1, SDLK_1, 0, Key('1', 2)},
            {"Shift+1", SDL_SCANCODE_1, SDLK_1, kShift, Key('!', 2)},
            {"Caps Lock does not shift digits", SDL_SCANCODE_1, SDLK_1, KMOD_CAPS, Key('1', 2)},
            {"Shift+2", SDL_SCANCODE_2, SDLK_2, kShift, Key('@', 3)},
            {"Shift+0", SDL_SCANCODE_0, SDLK_0, kShift, Key(')', 11)},
            {"=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, Key('=', 13)},
            {"Shift+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, kShift, Key('+', 13)},
            {"Shift+'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, kShift, Key('"', 40)},
            {";", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, Key(';', 39)},
            {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, Key('`', 41)},
            {"Shift+`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, kShift, Key('~', 41)},
            {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, kShift, Key('?', 53)},
            {"Shift+,", SDL_SCANCODE_COMMA, SDLK_COMMA, kShift, Key('<', 51)},
            {"Shift+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, kShift, Key('|', 43)},
            {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, Key(' ', 57)},
            {"ISO key beside left Shift", SDL_SCANCODE_NONUSBACKSLASH, SDLK_BACKSLASH, 0,
             Key('\\', 86)},
            {"Ctrl+a is still Ctrl", SDL_SCANCODE_A, SDLK_a, kCtrl | KMOD_CAPS, Key(1, 30)},
            {"Enter is the same", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, Key(13, 28)},
            {"keypad is the same", SDL_SCANCODE_KP_3, SDLK_KP_3, kNum, Key('3', 81)},
        },
        false);

    // The other half of the same rule: KeyDown has already given the letter in this mode, so a
    // text event that comes all the same must add nothing.
    KeyTranslator translator;
    translator.textInput = false;
    EXPECT_EQ(Describe(translator.TextInput("a")), "none")
        << "without text input the text events must not type a second key";
}

// Typed text only ever gives codes 32-254 except 127; what the code page lacks is dropped.
TEST(KeyTranslatorTest, TextInputInCodePage437) {
    // The expected keys are a list because a single text event can carry several characters, or
    // none that can be typed.
    struct Case {
        const char* text;
        std::vector<BiosKey> expected;
    };
    // ASCII characters carry the scan code of their US key, as in (97,30) for a, while letters
    // from the code page's upper half carry 0, as in (130,0) for é. A character that can't be
    // typed is skipped without ending the text: a, é, €, b gives three keys. The string literal is
    // split before the b because b is a hex digit and would otherwise be read as part of the
    // escape in front of it.
    const std::vector<Case> cases = {
        {"a", {{'a', 30}}},
        {"A", {{'A', 30}}},
        {"!", {{'!', 2}}},
        {"~", {{'~', 41}}},
        {" ", {{' ', 57}}},
        {"\xc3\xa9", {{130, 0}}}, // é
        {"\xc2\xa3", {{156, 0}}}, // £
        {"\xc3\xb1", {{164, 0}}}, // ñ
        {"\xe2\x82\xac", {}},     // € is not in the code page
        {"\xe3\x81\x82", {}},     // neither is あ
        {"\xf0\x9f\x98\x80", {}}, // nor an emoji
        {"a\xc3\xa9\xe2\x82\xac"
         "b",
         {{'a', 30}, {130, 0}, {'b', 48}}},
        {"", {}},
        // The code page's pictures of control codes are text, never the control keys they
        // share a code with.
        {"\xe2\x86\x90", {}},      // ← is code 27 (Esc)
        {"\xe2\x86\x92", {}},      // → 26 (Ctrl+Z)
        {"\xe2\x86\x93", {}},      // ↓ 25 (Ctrl+Y, which deletes a line)
        {"\xe2\x99\xaa", {}},      // ♪ 13 (Enter)
        {"\xe2\x97\x98", {}},      // ◘ 8 (Backspace)
        {"\xe2\x97\x8b", {}},      // ○ 9 (Tab)
        {"\xc2\xa7", {}},          // § 21 (Ctrl+U)
        {"\xe2\x8c\x82", {}},      // ⌂ 127
        {"\xc2\xa0", {{' ', 57}}}, // a no-break space types a blank, not 255
        {"x\xe2\x86\x93y\xc2\xa0z", {{'x', 45}, {'y', 21}, {' ', 57}, {'z', 44}}},
        {"\xc3\xbf", {{152, 0}}}, // ÿ, the code page's last letter
    };
    for (const Case& c : cases) {
        // No key down comes first, so the scan codes here are found from the characters alone.
        // After a real press the pressed key's scan code is used instead: é typed on the E key
        // carries 18, not 0. The member textInput is left at its default, which has to be on for
        // these cases to yield keys.
        KeyTranslator translator;
        EXPECT_EQ(Describe(translator.TextInput(c.text)), Describe(c.expected))
            << "text \"" << c.text << "\"";
    }
}

// One host event: a key down (optionally an auto-repeat), a key up or a text event.
struct Event {
    enum class Kind { Down, Repeat, Up, Text } kind;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    // The modifiers as the host reports them with the event. For a released Alt they no longer
    // include that key: 0 means no Alt is left, and KMOD_RALT means the right one is still held,
    // so a keypad code has to wait.
    uint16_t mod = 0;
    // UTF-8, read by Feed for Text events only.
    const char* text = "";
};

Event Down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0) {
    return {Event::Kind::Down, scancode, sym, mod, ""};
}
// Differs from Down in its kind alone, which Feed hands to KeyDown as the auto-repeat flag.
// Without that flag a held Ins would count as several presses.
Event Repeat(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0) {
    return {Event::Kind::Repeat, scancode, sym, mod, ""};
}
Event Up(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0) {
    return {Event::Kind::Up, scancode, sym, mod, ""};
}
// A text event names no key, so the translator can take the scan code only from the key down it
// saw before.
Event Text(const char* text) {
    return {Event::Kind::Text, {}, {}, 0, text};
}

// Plays the events in order and collects the keys in the order a program would receive them. The
// translator belongs to the caller, so its state carries from event to event and can be examined
// afterwards, as the insert toggle test does.
std::vector<BiosKey> Feed(KeyTranslator& translator, const std::vector<Event>& events) {
    std::vector<BiosKey> keys;
    for (const Event& e : events) {
        // Declared inside the loop so that it starts empty for each event; otherwise an event that
        // gives nothing would add the previous key again.
        std::optional<BiosKey> key;
        switch (e.kind) {
        case Event::Kind::Down:
        case Event::Kind::Repeat:
            key =
                translator.KeyDown(Keysym(e.scancode, e.sym, e.mod), e.kind == Event::Kind::Repeat);
            break;
        case Event::Kind::Up:
            // In these cases a key up yields a key only when it lets go of the last Alt after
            // keypad digits.
            key = translator.KeyUp(Keysym(e.scancode, e.sym, e.mod));
            break;
        case Event::Kind::Text:
            // Text can give several keys, so they are added here directly, and the single key
            // below stays empty for this event.
            for (const BiosKey& k : translator.TextInput(e.text)) {
                keys.push_back(k);
            }
            break;
        }
        if (key) {
            keys.push_back(*key);
        }
    }
    return keys;
}

TEST(KeyTranslatorTest, OnePressGivesOneKey) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<BiosKey> expected;
    };
    const std::vector<Case> cases = {
        {"letter: the text event gives it, with the key's scan code",
         {Down(SDL_SCANCODE_Q, SDLK_q), Text("q")},
         {{'q', 16}}},
        {"keypad digit with Num Lock: its text is swallowed",
         {Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kNum), Text("1")},
         {{'1', 79}}},
        {"keypad operator: its text is swallowed",
         {Down(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), Text("+")},
         {{'+', 78}}},
        {"Alt+letter: a text event some hosts send is swallowed",
         {Down(SDL_SCANCODE_Q, SDLK_q, kAlt), Text("q")},
         {{0, 16}}},
        {"Ctrl+1 gives nothing, not even its text",
         {Down(SDL_SCANCODE_1, SDLK_1, kCtrl), Text("1")},
         {}},
        {"key repeat of a letter gives a key per repeat",
         {Down(SDL_SCANCODE_A, SDLK_a), Text("a"), Repeat(SDL_SCANCODE_A, SDLK_a), Text("a")},
         {{'a', 30}, {'a', 30}}},
        {"keypad digit then a main-row digit",
         {Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kNum), Down(SDL_SCANCODE_1, SDLK_1, kNum), Text("1")},
         {{'1', 79}, {'1', 2}}},
        {"AZERTY: Shift+& types 1 with the digit row's code; with Num Lock, Shift+keypad 1 is End",
         {Down(SDL_SCANCODE_1, SDLK_AMPERSAND, kShift), Text("1"),
          Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kShift | kNum)},
         {{'1', 2}, {0, 79}}},
        {"AZERTY: Shift+; types . with its own key's code, Shift+keypad . with the keypad's",
         {Down(SDL_SCANCODE_COMMA, SDLK_SEMICOLON, kShift), Text("."),
          Down(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kShift)},
         {{'.', 51}, {'.', 83}}},
        {"dead key then e: the composed letter carries the E key's scan code",
         {Down(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE), Down(SDL_SCANCODE_E, SDLK_e),
          Text("\xc3\xa9")},
         {{130, 18}}},
        {"QWERTZ: z typed on the Y key keeps that key's scan code",
         {Down(SDL_SCANCODE_Y, SDLK_z), Text("z")},
         {{'z', 21}}},
        {"AltGr+q typing @ on a German layout",
         {Down(SDL_SCANCODE_Q, SDLK_q, KMOD_MODE), Text("@")},
         {{'@', 16}}},
        {"text of several characters (an input method) is not swallowed",
         {Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Text("ab")},
         {{13, 28}, {'a', 30}, {'b', 48}}},
        {"Alt+keypad 1 3 0 then Alt up gives code 130",
         {Down(SDL_SCANCODE_LALT, SDLK_LALT, kAlt), Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kAlt),
          Down(SDL_SCANCODE_KP_3, SDLK_KP_3, kAlt), Down(SDL_SCANCODE_KP_0, SDLK_KP_0, kAlt),
          Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{130, 0}}},
        {"Alt+keypad code with Num Lock off, Alt key repeating meanwhile",
         {Down(SDL_SCANCODE_KP_2, SDLK_KP_2, kAlt), Repeat(SDL_SCANCODE_LALT, SDLK_LALT, kAlt),
          Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kAlt), Down(SDL_SCANCODE_KP_9, SDLK_KP_9, kAlt),
          Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{219, 0}}},
        {"Alt+keypad code counts modulo 256",
         {Down(SDL_SCANCODE_KP_3, SDLK_KP_3, kAlt), Down(SDL_SCANCODE_KP_2, SDLK_KP_2, kAlt),
          Down(SDL_SCANCODE_KP_1, SDLK_KP_1, kAlt), Up(SDL_SCANCODE_RALT, SDLK_RALT, 0)},
         {{65, 0}}},
        {"Alt+keypad 0 alone gives nothing",
         {Down(SDL_SCANCODE_KP_0, SDLK_KP_0, kAlt), Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {}},
        {"another key ends the Alt+keypad entry",
         {Down(SDL_SCANCODE_KP_6, SDLK_KP_6, kAlt), Down(SDL_SCANCODE_A, SDLK_a, kAlt),
          Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{0, 30}}},
        {"the code waits until both Alt keys are up",
         {Down(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LALT | KMOD_RALT),
          Down(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_LALT | KMOD_RALT),
          Up(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_RALT), Text("x"),
          Up(SDL_SCANCODE_RALT, SDLK_RALT, 0)},
         {{'x', 45}, {65, 0}}},
        {"Alt+keypad 2 7 gives Esc: only typed text is kept from control codes",
         {Down(SDL_SCANCODE_KP_2, SDLK_KP_2, kAlt), Down(SDL_SCANCODE_KP_7, SDLK_KP_7, kAlt),
          Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{27, 0}}},
        {"Alt+keypad 2 5 5 gives code 255",
         {Down(SDL_SCANCODE_KP_2, SDLK_KP_2, kAlt), Down(SDL_SCANCODE_KP_5, SDLK_KP_5, kAlt),
          Down(SDL_SCANCODE_KP_5, SDLK_KP_5, kAlt), Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{255, 0}}},
        {"Ctrl+P then Ctrl+A: both control keys reach the program",
         {Down(SDL_SCANCODE_P, SDLK_p, kCtrl), Down(SDL_SCANCODE_A, SDLK_a, kCtrl)},
         {{16, 25}, {1, 30}}},
        {"AltGr+Z on a German layout types an arrow, which is dropped",
         {Down(SDL_SCANCODE_Y, SDLK_z, KMOD_MODE), Text("\xe2\x86\x90")},
         {}},
        {"releasing Alt without keypad digits gives nothing",
         {Down(SDL_SCANCODE_F, SDLK_f, kAlt), Up(SDL_SCANCODE_LALT, SDLK_LALT, 0)},
         {{0, 33}}},
        {"held Ins does not repeat",
         {Down(SDL_SCANCODE_INSERT, SDLK_INSERT), Repeat(SDL_SCANCODE_INSERT, SDLK_INSERT),
          Repeat(SDL_SCANCODE_INSERT, SDLK_INSERT)},
         {{0, 82}}},
        {"held Down arrow repeats",
         {Down(SDL_SCANCODE_DOWN, SDLK_DOWN), Repeat(SDL_SCANCODE_DOWN, SDLK_DOWN)},
         {{0, 80}, {0, 80}}},
    };
    for (const Case& c : cases) {
        KeyTranslator translator;
        EXPECT_EQ(Describe(Feed(translator, c.events)), Describe(c.expected)) << c.name;
    }
}

// Only a press that acts as plain Ins, the one with code (0,82), flips the toggle; the Ctrl and
// Alt forms and a keypad 0 typed as a digit leave it alone. Two Down events with no Up between
// them count as two presses: the repeat flag, not the release, tells a held key from a new press.
TEST(KeyTranslatorTest, InsToggleFollowsTheFirstPressOnly) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool insertOn;
    };
    const std::vector<Case> cases = {
        {"one press", {Down(SDL_SCANCODE_INSERT, SDLK_INSERT)}, true},
        {"two presses",
         {Down(SDL_SCANCODE_INSERT, SDLK_INSERT), Down(SDL_SCANCODE_INSERT, SDLK_INSERT)},
         false},
        {"a press held with repeats",
         {Down(SDL_SCANCODE_INSERT, SDLK_INSERT), Repeat(SDL_SCANCODE_INSERT, SDLK_INSERT),
          Repeat(SDL_SCANCODE_INSERT, SDLK_INSERT)},
         true},
        {"keypad 0 as Ins (Num Lock off)", {Down(SDL_SCANCODE_KP_0, SDLK_KP_0)}, true},
        {"keypad 0 as a digit (Num Lock on)", {Down(SDL_SCANCODE_KP_0, SDLK_KP_0, kNum)}, false},
        {"keypad 0 with Num Lock and Shift is Ins",
         {Down(SDL_SCANCODE_KP_0, SDLK_KP_0, kNum | kShift)},
         true},
        {"Ctrl+Ins does not toggle", {Down(SDL_SCANCODE_INSERT, SDLK_INSERT, kCtrl)}, false},
        {"Alt+Ins does not toggle", {Down(SDL_SCANCODE_INSERT, SDLK_INSERT, kAlt)}, false},
    };
    for (const Case& c : cases) {
        KeyTranslator translator;
        // The keys are ignored here; what counts is the state the events leave in the translator.
        Feed(translator, c.events);
        EXPECT_EQ(translator.insertOn(), c.insertOn) << c.name;
        // With no modifiers passed in, the insert bit is the only one that may be set, so the
        // whole byte can be compared.
        EXPECT_EQ(translator.ShiftState(0), c.insertOn ? shift::kInsert : 0) << c.name;
    }
}

// The two Shift keys have a bit each, while left and right Ctrl share one and so do the two Alt
// keys. The GUI and mode keys have no bit and must leave the byte at 0.
TEST(KeyTranslatorTest, ShiftStateByte) {
    struct Case {
        uint16_t mod;
        bool insertOn;
        uint8_t expected;
    };
    // The last row adds up its bits: right Shift 0x01, Ctrl 0x04, Alt 0x08, Num Lock 0x20, Caps
    // Lock 0x40 and insert 0x80 make 0xED.
    const std::vector<Case> cases = {
        {KMOD_NONE, false, 0x00},
        {KMOD_RSHIFT, false, 0x01},
        {KMOD_LSHIFT, false, 0x02},
        {KMOD_LSHIFT | KMOD_RSHIFT, false, 0x03},
        {KMOD_LCTRL, false, 0x04},
        {KMOD_RCTRL, false, 0x04},
        {KMOD_LALT, false, 0x08},
        {KMOD_RALT, false, 0x08},
        {KMOD_SCROLL, false, 0x10},
        {KMOD_NUM, false, 0x20},
        {KMOD_CAPS, false, 0x40},
        {KMOD_NONE, true, 0x80},
        {KMOD_LGUI | KMOD_MODE, false, 0x00},
        {KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT | KMOD_NUM | KMOD_CAPS, true, 0xED},
    };
    for (const Case& c : cases) {
        // Both sides are widened to int because a failed check on byte values would print them as
        // characters.
        EXPECT_EQ(int{ShiftStateFromSdl(c.mod, c.insertOn)}, int{c.expected})
            << "mod 0x" << std::hex << c.mod << " insert " << c.insertOn;
    }
}

} // namespace
} // namespace qb
