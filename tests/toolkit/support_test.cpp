// Tests of the support routines, one table per family: mouse behind the presence flag,
// keyboard buffer, tick counter and pauses, quiet file searches, texts and line lists.
#include "headless_machine.h"
#include "scratch_directory.h"
#include "support.h"
#include "toolkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

// Each test sets up a small world, calls one routine or a few that belong together, and compares
// the outcome with a table row. Routines that touch the PC get a HeadlessMachine started at this
// fixed time, so input, clock and files are under the test's control; the mouse routines also get
// a Toolkit, which holds the presence flag, while the text and line routines work on plain values.
// Yes and no come back as -1 and 0, and positions in texts count from 1 with 0 for not found. The
// file tests work in a real temporary folder that the machine's file layer is pointed at. Rows
// normally get fresh state, but the DeleteFile rows share one folder and depend on their order.
const LocalTime kStart{1993, 1, 5, 9, 0, 0, 0};

// Failure messages go through here because many texts hold zero bytes or codes above 126, which
// would vanish or garble the output. Those bytes come out in hex, so a zero byte reads \x0.
std::string Show(const std::string& bytes) {
    std::ostringstream out;
    out << '"';
    for (const char c : bytes) {
        // Where char is signed, 0xFF would be -1 and fail the range test the wrong way round in
        // print, as ffffffff; the unsigned copy prints ff.
        const auto b = static_cast<uint8_t>(c);
        if (b < 32 || b > 126)
            out << "\\x" << std::hex << int(b) << std::dec;
        else
            out << c;
    }
    out << '"';
    return out.str();
}

// ---- Mouse ----------------------------------------------------------------------------------

TEST(SupportMouse, EveryRoutineFollowsThePresenceFlag) {
    struct Case {
        const char* name;
        bool installed;
        bool reset; // whether MouseReset is called
        // MouseReset's return value, which must also end up in tk.mousePresent: -1 with a driver,
        // 0 without one.
        int16_t resetResult;
        int16_t x, y, buttons; // MouseState after a move to (100, 50) and a left press
        int16_t presses;       // MousePressInfo count for button 1
        bool visibleAfterShow;
    };
    // The middle row has a driver but no MouseReset, so the flag is still 0 and the routines must
    // answer as if there were no mouse, although the machine's mouse has moved and been pressed.
    static const Case kCases[] = {
        {"no driver", false, true, 0, 0, 0, 0, 0, false},
        {"driver, never reset", true, false, 0, 0, 0, 0, 0, false},
        {"driver", true, true, -1, 100, 50, 1, 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MachineSettings settings = HeadlessSettings();
        settings.mousePresent = c.installed;
        HeadlessMachine pc(kStart, settings);
        Toolkit tk(pc, "");
        if (c.reset) {
            EXPECT_EQ(MouseReset(tk), c.resetResult);
            EXPECT_EQ(tk.mousePresent, c.resetResult);
        }
        pc.MouseMove(100, 50).MouseButton(0, true);
        pc.Poll();
        // No row expects -7, so an output that a routine leaves unset fails the check, even in the
        // rows where 0 is the right answer.
        int16_t x = -7, y = -7, buttons = -7;
        MouseState(tk, x, y, buttons);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(buttons, c.buttons);

        int16_t status = -7, count = -7, px = -7, py = -7;
        // The machine numbers the left button 0, MousePressInfo numbers it 1. The status output is
        // the same button state that MouseState reports, hence the comparison with c.buttons.
        MousePressInfo(tk, 1, status, count, px, py);
        EXPECT_EQ(status, c.buttons);
        EXPECT_EQ(count, c.presses);
        EXPECT_EQ(px, c.x);
        EXPECT_EQ(py, c.y);
        // There was no new press between the two calls, so this one shows what reading the count
        // changes and what it leaves alone.
        MousePressInfo(tk, 1, status, count, px, py);
        EXPECT_EQ(count, 0) << "the driver's count starts again";
        EXPECT_EQ(px, c.x) << "the last press's position stays";

        // Without the flag MouseShow must leave the pointer hidden, and the MouseHide that follows
        // must be harmless there too.
        MouseShow(tk);
        EXPECT_EQ(pc.mouse().Visible(), c.visibleAfterShow);
        MouseHide(tk);
        EXPECT_FALSE(pc.mouse().Visible());
    }
}

// A program that watches only the mouse, as a hold-to-repeat loop does, sees the button go
// down and up: reading the mouse keeps the driver live, as the PC's interrupt does.
TEST(SupportMouse, StateFollowsTheMouseWithoutKeyReads) {
    HeadlessMachine pc(kStart);
    Toolkit tk(pc, "");
    // The loops below wait for button changes that MouseState reports only once the flag is set,
    // so there is no point in going on without it.
    ASSERT_EQ(MouseReset(tk), -1);
    // The press comes at 100000 microseconds and is held for 300000, so the release falls at
    // 400000. The loops contain nothing but MouseState, so it is those calls that must bring the
    // clock to both moments.
    pc.At(100000).Click(50, 60, 300000);
    int16_t x = 0, y = 0, buttons = 0;
    // One limit covers both loops. It turns a mouse that never changes into a failed expectation
    // instead of a test that hangs.
    int rounds = 0;
    do {
        MouseState(tk, x, y, buttons);
    } while (buttons != 1 && ++rounds < 100000);
    const int64_t downAt = pc.nowMicros();
    do {
        MouseState(tk, x, y, buttons);
    } while (buttons == 1 && ++rounds < 100000);
    // The exact times show that the loops saw the press and the release at the moment they
    // happened, not at some later read.
    EXPECT_EQ(downAt, 100000);
    EXPECT_EQ(pc.nowMicros(), 400000);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    // The same question for the keyboard: the shift key goes down 1000 microseconds ahead, and
    // polling ShiftDown alone must get the clock there.
    pc.At(pc.nowMicros() + 1000).Shift(shift::kLeftShift);
    rounds = 0;
    while (ShiftDown(pc) == 0 && ++rounds < 100000) {
    }
    EXPECT_LT(rounds, 100000);
}

TEST(SupportMouse, PressInfoNumbersButtonsFromOneAndPointerTakesItsColours) {
    HeadlessMachine pc(kStart);
    Toolkit tk(pc, "");
    ASSERT_EQ(MouseReset(tk), -1);
    // Machine button 1 is pressed and released, button 0 is pressed and stays down. In
    // MousePressInfo's numbering that is one press each for buttons 2 and 1 and none for 3, while
    // the status is 1 whichever button is asked about.
    pc.MouseMove(10, 20).MouseButton(1, true).MouseButton(1, false).MouseButton(0, true);
    pc.Poll();
    struct Case {
        int16_t button;
        int16_t count;
    };
    static const Case kCases[] = {{1, 1}, {2, 1}, {3, 0}};
    for (const Case& c : kCases) {
        int16_t status = 0, count = 0, x = 0, y = 0;
        MousePressInfo(tk, c.button, status, count, x, y);
        EXPECT_EQ(count, c.count) << "button " << c.button;
        EXPECT_EQ(status, 1) << "button " << c.button << ": the left button is down";
    }
    MousePointer(tk, -2, -1);
    EXPECT_EQ(pc.mouse().pointerForeground(), -2);
    EXPECT_EQ(pc.mouse().pointerBackground(), -1);
}

// ---- Keyboard -------------------------------------------------------------------------------

std::vector<BiosKey> Drain(BiosKeyboard& keyboard) {
    // Pop yields an empty optional once the buffer is empty, which ends the loop. The keys come
    // out in reading order and the buffer is left empty.
    std::vector<BiosKey> keys;
    while (auto key = keyboard.Pop())
        keys.push_back(*key);
    return keys;
}

// In the stuffed text an ordinary byte is one key, and a zero byte joins the byte after it to form
// an extended key. So "a\0;b" gives three keys: a, the extended key with scan code 59 (the code of
// ';'), and b. An empty text is the exception to replacing: the keys typed before stay.
TEST(SupportKeyboard, StuffKeysReplacesTheBuffer) {
    struct Case {
        const char* name;
        std::string stuffed;
        std::vector<BiosKey> keys; // what the buffer then holds; typed "xy" came before
    };
    const std::string alphabet = "abcdefghijklmnopqrst";
    // The buffer holds 15 keys. Of the 20 letters a to o get in and the rest are dropped, with no
    // earlier key pushed out.
    std::vector<BiosKey> first15;
    for (size_t i = 0; i < 15; ++i)
        first15.push_back({static_cast<uint8_t>(alphabet[i]), 0});
    std::string sixteenF1;
    // The explicit length 2 is needed, since a literal starting with a zero byte would otherwise
    // make an empty string. The result is 32 bytes for 16 keys, which shows that the limit counts
    // keys and not bytes.
    for (int i = 0; i < 16; ++i)
        sixteenF1 += std::string("\0;", 2);
    const std::vector<Case> cases = {
        {"F9 alone", std::string("\0C", 2), {{0, 67}}},
        {"empty text keeps the typed keys", "", {{'x', 0}, {'y', 0}}},
        {"plain and extended keys", std::string("a\0;b", 4), {{'a', 0}, {0, 59}, {'b', 0}}},
        {"a dangling zero byte is dropped", std::string("ab\0", 3), {{'a', 0}, {'b', 0}}},
        {"twenty keys keep the first fifteen", alphabet, first15},
        {"sixteen F1 keep fifteen", sixteenF1, std::vector<BiosKey>(15, BiosKey{0, 59})},
    };
    for (const Case& c : cases) {
        HeadlessMachine pc(kStart);
        // Two keys typed beforehand tell replacing from appending: they may be found afterwards
        // only in the row with the empty text.
        pc.keyboard().Push({'x', 0});
        pc.keyboard().Push({'y', 0});
        StuffKeys(pc, c.stuffed);
        EXPECT_EQ(Drain(pc.keyboard()), c.keys) << c.name << ": " << Show(c.stuffed);
    }
    HeadlessMachine pc(kStart);
    pc.keyboard().Push({'x', 0});
    FlushKeys(pc);
    EXPECT_EQ(pc.keyboard().Count(), 0) << "FlushKeys";
}

// KeyPeek folds a key into one number: the character code if there is one, otherwise the scan code
// made negative, and 0 for an empty buffer. {'a', 30} gives 97 and {0, 59} gives -59. Code 0x80
// must give 128, because a signed reading would make it look like an extended key.
TEST(SupportKeyboard, KeyPeekAndShiftDown) {
    struct PeekCase {
        std::optional<BiosKey> waiting;
        int16_t result;
    };
    static const PeekCase kPeeks[] = {
        {std::nullopt, 0},     {BiosKey{'a', 30}, 97}, {BiosKey{0, 59}, -59},
        {BiosKey{0, 80}, -80}, {BiosKey{13, 28}, 13},  {BiosKey{0x80, 0}, 128},
    };
    for (const PeekCase& c : kPeeks) {
        HeadlessMachine pc(kStart);
        if (c.waiting)
            pc.keyboard().Push(*c.waiting);
        EXPECT_EQ(KeyPeek(pc), c.result);
        EXPECT_EQ(pc.keyboard().Count(), c.waiting ? 1 : 0) << "the key stays";
    }
    struct ShiftCase {
        uint8_t state;
        int16_t result;
    };
    // Either shift key is enough and both together still give -1, not a sum. Ctrl, Alt, Caps Lock,
    // Insert and Num Lock share the state byte and must not count.
    static const ShiftCase kShifts[] = {
        {0, 0},
        {shift::kRightShift, -1},
        {shift::kLeftShift, -1},
        {shift::kLeftShift | shift::kRightShift, -1},
        {shift::kCtrl | shift::kAlt | shift::kCapsLock | shift::kInsert, 0},
        {shift::kNumLock | shift::kLeftShift, -1},
    };
    for (const ShiftCase& c : kShifts) {
        HeadlessMachine pc(kStart);
        pc.keyboard().shiftState = c.state;
        EXPECT_EQ(ShiftDown(pc), c.result) << "shift state " << int(c.state);
    }
}

// ---- Clock ------------------------------------------------------------------------------------

TEST(SupportClock, PauseTicksWaitsBetweenNMinusOneAndNTicks) {
    struct Case {
        int32_t startMicros; // offset into a tick when the pause begins
        int16_t n;
    };
    // The starts at different points inside a tick make the first counter change come sooner or
    // later after the pause begins. Counts of 0 and below must not wait at all.
    static const Case kCases[] = {
        {0, 1},  {0, 2},      {30000, 1}, {54000, 1},  {12345, 18},
        {0, 40}, {50000, 60}, {0, 0},     {20000, -3},
    };
    // The PC's timer runs at 1193180 Hz and ticks once per 65536 counts, so a tick lasts about
    // 54925 microseconds, roughly 18.2 ticks a second.
    constexpr double kMicrosPerTick = 65536.0 * 1e6 / 1193180.0;
    for (const Case& c : kCases) {
        LocalTime start = kStart;
        start.microsecond = c.startMicros;
        HeadlessMachine pc(start);
        const int32_t before = TickCount(pc);
        EXPECT_EQ(static_cast<uint32_t>(before), pc.TickCount());
        // A tick read is itself a service point that lets the clock run a step: the pause's
        // own time is taken between the reads.
        const int64_t t0 = pc.nowMicros();
        PauseTicks(pc, c.n);
        const int64_t t1 = pc.nowMicros();
        const int32_t after = TickCount(pc);
        const double waitedTicks = static_cast<double>(t1 - t0) / kMicrosPerTick;
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " from " << c.startMicros << " us");
        if (c.n <= 0) {
            EXPECT_EQ(t1, t0) << "returns at once";
            // The bounds below are meant for a pause that really waits; for n = 0 the counter
            // check would also be exposed to the clock step of the second tick read.
            continue;
        }
        EXPECT_EQ(after - before, c.n) << "the counter changed n times";
        // The pause ends on the n-th counter change, and the first may come almost at once because
        // the pause begins partway through a tick. For n = 2 the wait therefore lies between 1 and
        // 2.05 ticks, about 54925 to 112597 microseconds.
        EXPECT_GE(waitedTicks, c.n - 1);
        EXPECT_LE(waitedTicks, c.n + 0.05) << "at most n ticks and a step";
    }
}

// ---- Files ------------------------------------------------------------------------------------

class SupportFiles : public ::testing::Test {
protected:
    SupportFiles() : pc(kStart) {
        std::filesystem::create_directories(dir / "SUB.NOT");
        std::filesystem::create_directories(dir / "empty");
        for (const char* name : {"JAN593.NOT", "FEB1093.NOT", "notes.txt", "README"})
            std::ofstream(dir / name) << "x";
        std::ofstream(dir / kName64) << "x";
        std::ofstream(dir / (kName64 + "B")) << "x";
        pc.files() = DosFiles(dir.string());
    }
    const std::string kName64 = std::string(60, 'A') + ".DAT";

    // The name, a zero byte and filler up to `length` bytes: DOS reads the name up to the
    // zero, but the length limit counts the whole text.
    static std::string ZeroTailed(const std::string& name, size_t length) {
        std::string text = name + '\0';
        text.resize(length, 'x');
        return text;
    }
    testing::ScratchDirectory scratch;
    std::filesystem::path dir = scratch.path();
    HeadlessMachine pc;
};

// Letter case is ignored, wildcards are allowed, and folders don't count. The 64-byte name is
// found although it is no DOS name, and the zero-tailed pair differs in one filler byte: 64 bytes
// are looked up, 65 give 0.
TEST_F(SupportFiles, FileExists) {
    struct Case {
        std::string name;
        int16_t result;
    };
    const std::vector<Case> cases = {
        {"JAN593.NOT", -1},
        {"jan593.not", -1},
        {"*.NOT", -1},
        {"FEB????.NOT", -1},
        {"*.XYZ", 0},
        {"MAR193.NOT", 0},
        {"SUB.NOT", 0},
        {"", 0},
        {kName64, -1},
        {kName64 + "B", 0},
        {"empty/*.*", 0},
        {"nodir/JAN593.NOT", 0},
        {ZeroTailed("JAN593.NOT", 64), -1},
        {ZeroTailed("JAN593.NOT", 65), 0},
        {ZeroTailed("*.NOT", 65), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileExists(pc, c.name), c.result) << Show(c.name) << " (" << c.name.size() << ")";
}

// An existing folder with no match is a count of 0 without an error; a folder that doesn't exist
// is a count of 0 with one. The error state is what tells the two apart.
TEST_F(SupportFiles, CountFiles) {
    struct Case {
        std::string pattern;
        int16_t count;
        bool error;
    };
    const std::vector<Case> cases = {
        {"*.NOT", 2, false},
        {"*.not", 2, false},
        {"*.*", 4, false}, // the two 60-letter names are no DOS names: never listed
        {"*.XYZ", 0, false},
        {"empty/*.NOT", 0, false},
        {"JAN593.NOT", 1, false},
        {"nodir/*.NOT", 0, true},
        {"", 0, false},
        {ZeroTailed("*.NOT", 64), 2, false},
        {ZeroTailed("*.NOT", 65), 0, false}, // too long: as if nothing matched
    };
    for (const Case& c : cases) {
        // An old error is planted first, so the rows without an error prove that CountFiles clears
        // it, also for the empty and the overlong pattern.
        pc.files().SetFileError(kDosGeneralFailure);
        EXPECT_EQ(CountFiles(pc, c.pattern), c.count) << Show(c.pattern);
        EXPECT_EQ(pc.files().fileError() != 0, c.error) << Show(c.pattern);
    }
}

// Entry 0 holds the pattern and the names go into the entries from 1 on. A name overwrites the
// first 12 bytes, padded with blanks, and anything behind them stays. An entry shorter than 12
// bytes ends the listing with an error, while running out of entries or of names ends it without
// one.
TEST_F(SupportFiles, ListFiles) {
    // 12 bytes hold the longest DOS name: 8 letters, the dot and 3 more.
    const std::string blanks(12, ' ');
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> after; // "?" marks a name whose order DOS decides
        bool error;
    };
    const std::vector<Case> cases = {
        {"two names into blank entries",
         {"*.NOT", blanks, blanks, blanks},
         {"*.NOT", "?", "?", blanks},
         false},
        {"longer entries keep their tail",
         {"JAN593.NOT", blanks + "tail"},
         {"JAN593.NOT", "JAN593.NOT  tail"},
         false},
        {"a short entry stops it", {"*.NOT", blanks, "short"}, {"*.NOT", "?", "short"}, true},
        {"the list's end stops it", {"*.NOT", blanks}, {"*.NOT", "?"}, false},
        {"no match stores nothing", {"*.XYZ", blanks}, {"*.XYZ", blanks}, false},
        {"a pattern of 65 bytes stores nothing",
         {ZeroTailed("*.NOT", 65), blanks},
         {ZeroTailed("*.NOT", 65), blanks},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> list = c.list;
        pc.files().SetFileError(0);
        ListFiles(pc, list);
        ASSERT_EQ(list.size(), c.after.size());
        for (size_t k = 0; k < list.size(); ++k) {
            if (c.after[k] == "?")
                EXPECT_TRUE(list[k] == "JAN593.NOT  " || list[k] == "FEB1093.NOT ")
                    << "entry " << k << ": " << Show(list[k]);
            else
                EXPECT_EQ(list[k], c.after[k]) << "entry " << k;
        }
        EXPECT_EQ(pc.files().fileError() != 0, c.error);
    }
    // The "?" entries accept either name, so the table would also pass if one name were stored
    // twice; this check rules that out.
    std::vector<std::string> both = {"*.NOT", blanks, blanks};
    ListFiles(pc, both);
    EXPECT_NE(both[1], both[2]) << "one name per entry";
}

// DeleteFile takes one plain name: a pattern, an empty text, a missing file and a text of 65 bytes
// all set the error and remove nothing.
TEST_F(SupportFiles, DeleteFile) {
    struct Case {
        std::string name;
        bool error;
        const char* file; // the file looked at afterwards
        bool gone;
    };
    // The rows run in order on one folder. The fifth deletes JAN593.NOT, so the same request in
    // the sixth finds nothing and must report an error, with the file still gone.
    const std::vector<Case> cases = {
        {"*.NOT", true, "JAN593.NOT", false},
        {"MAR193.NOT", true, "JAN593.NOT", false},
        {"", true, "JAN593.NOT", false},
        {ZeroTailed("jan593.not", 65), true, "JAN593.NOT", false},
        {"jan593.not", false, "JAN593.NOT", true},
        {"JAN593.NOT", true, "JAN593.NOT", true},
        // The zero byte ends the name DOS sees: what follows it is no pattern.
        {ZeroTailed("readme", 7) + "*.*", false, "README", true},
    };
    for (const Case& c : cases) {
        pc.files().SetFileError(0);
        DeleteFile(pc, c.name);
        EXPECT_EQ(pc.files().fileError() != 0, c.error) << Show(c.name);
        EXPECT_EQ(!std::filesystem::exists(dir / c.file), c.gone) << Show(c.name);
        EXPECT_TRUE(std::filesystem::exists(dir / "FEB1093.NOT")) << Show(c.name);
    }
}

// The erase screen's routines in a folder of host names that are no DOS names: only DOS names
// are counted and listed, in upper case, one for names that differ only in case, and deleting
// a listed name removes that one file.
TEST(SupportFileNames, OnlyDosNamesAreListedAndEachDeletesItsOwnFile) {
    const testing::ScratchDirectory scratch;
    const std::filesystem::path dir = scratch.path();
    for (const char* name : {"LongFileName.NOT", "readme.notes.NOT", "readme.notes", "jan593.not",
                             "DUP.NOT", "dup.not", "a b.NOT", ".hidden.NOT"})
        std::ofstream(dir / name) << name;
    HeadlessMachine pc(kStart);
    pc.files() = DosFiles(dir.string());
    const std::string blanks(12, ' ');
    EXPECT_EQ(CountFiles(pc, "*.NOT"), 2);
    std::vector<std::string> list = {"*.NOT", blanks, blanks};
    ListFiles(pc, list);
    EXPECT_EQ(list, (std::vector<std::string>{"*.NOT", "DUP.NOT     ", "JAN593.NOT  "}));

    const auto remaining = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    DeleteFile(pc, "DUP.NOT");
    DeleteFile(pc, "JAN593.NOT");
    EXPECT_EQ(pc.files().fileError(), 0);
    EXPECT_EQ(remaining(),
              (std::vector<std::string>{".hidden.NOT", "LongFileName.NOT", "a b.NOT", "dup.not",
                                        "readme.notes", "readme.notes.NOT"}));
    // The twin left is listed under the same name, and goes the same way.
    EXPECT_EQ(CountFiles(pc, "*.NOT"), 1);
    DeleteFile(pc, "DUP.NOT");
    EXPECT_EQ(CountFiles(pc, "*.NOT"), 0);
    EXPECT_EQ(std::ifstream(dir / "readme.notes").get(), 'r') << "never touched";
}

// ---- Texts and integers ---------------------------------------------------------------------

TEST(SupportText, LengthFirstCodeLeadingBlanksAndIsBlank) {
    struct Case {
        std::string text;
        int16_t length, firstCode, leading, blank;
    };
    // Zero bytes count as blanks just like spaces, but a tab is text. The empty text is blank and
    // has first code -1, which no real byte can give, as \xFF yields 255. Zero bytes count in the
    // length too, so " \0x" has length 3 and two leading blanks.
    const std::vector<Case> cases = {
        {"", 0, -1, 0, -1},
        {" ", 1, 32, 1, -1},
        {std::string("\0 \0", 3), 3, 0, 3, -1},
        {"  ab ", 5, 32, 2, 0},
        {"x", 1, 120, 0, 0},
        {"\xFF", 1, 255, 0, 0},
        {std::string(" \0x", 3), 3, 32, 2, 0},
        {"\t", 1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextLength(c.text), c.length) << Show(c.text);
        EXPECT_EQ(FirstCode(c.text), c.firstCode) << Show(c.text);
        EXPECT_EQ(LeadingBlanks(c.text), c.leading) << Show(c.text);
        EXPECT_EQ(IsBlank(c.text), c.blank) << Show(c.text);
    }
}

TEST(SupportText, UpperCaseAndTrimBlanks) {
    struct Case {
        std::string text, upper, trimmed;
    };
    // Only a to z change: codes above 127 stay, and so do the characters next to the letter
    // ranges, such as ` and {. Trimming takes spaces and zero bytes from both ends, in any mix,
    // and leaves inner blanks alone.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"abc xyz", "ABC XYZ", "abc xyz"},
        {"  MiXeD 123 ", "  MIXED 123 ", "MiXeD 123"},
        {"\x82t\xE9", "\x82T\xE9", "\x82t\xE9"},
        {std::string("\0 a \0", 5), std::string("\0 A \0", 5), "a"},
        {"   ", "   ", ""},
        {"{|}~`@[", "{|}~`@[", "{|}~`@["},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        UpperCase(text);
        EXPECT_EQ(text, c.upper) << Show(c.text);
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << Show(c.text);
    }
}

// The result is a position in the whole text, not counted from the start. From 3 in "a1b2" the b
// is skipped and the 2 found at 4. The start itself is included, letter case is ignored, and a
// start below 1 or past the end gives 0.
TEST(SupportText, FindFirstOf) {
    struct Case {
        int16_t start;
        std::string text, set;
        int16_t position;
    };
    const std::vector<Case> cases = {
        {1, "E", "1234567890.^ed+-/ ", 1},
        {1, "abc", "C", 3},
        {1, "ABC", "c", 3},
        {2, "a1b2", "0123456789", 2},
        {3, "a1b2", "0123456789", 4},
        {5, "a1b2", "0123456789", 0},
        {0, "a1b2", "0123456789", 0},
        {-1, "a1b2", "0123456789", 0},
        {1, "", "x", 0},
        {1, "x", "", 0},
        {1, "hello", "xyz", 0},
        {4, "hello", "l", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFirstOf(c.start, c.text, c.set), c.position)
            << c.start << ", " << Show(c.text) << ", " << Show(c.set);
}

// The position is the highest place where a match may start, and -1 means the whole text. In
// "abcdabxd" the pattern "b?d" fits at 2 and 6, so position 4 gives 2 and position 6 gives 6. From
// 7 the three characters would need a ninth, so the whole text is searched and 6 comes back. The ?
// stands for any one character.
TEST(SupportText, FindBack) {
    struct Case {
        int16_t position;
        std::string text, pattern;
        int16_t start;
    };
    const std::vector<Case> cases = {
        {-1, "abcdabxd", "b?d", 6},
        {4, "abcdabxd", "b?d", 2},
        {6, "abcdabxd", "b?d", 6},
        {7, "abcdabxd", "b?d", 6}, // would run past the end: whole text
        {1, "abcdabxd", "b?d", 0},
        {-1, "one two three", " ", 8},
        {6, "one two three", " ", 4},
        {4, "one two three", " ", 4},
        {3, "one two three", " ", 0},
        {-1, "abc", "ABC", 0}, // case counts
        {-1, "ab", "abc", 0},  // longer than the text
        {-1, "abc", "", 4},    // empty pattern: end of the range + 1
        {2, "abc", "", 2},
        {-1, "???", "?", 3},
        {-1, "", "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindBack(c.position, c.text, c.pattern), c.start)
            << c.position << ", " << Show(c.text) << ", " << Show(c.pattern);
}

TEST(SupportText, MaxOfAndMinOf) {
    struct Case {
        int16_t a, b, max, min;
    };
    // The last row spans the full 16-bit range, where a comparison by 16-bit subtraction would
    // overflow.
    static const Case kCases[] = {
        {1, 2, 2, 1}, {2, 1, 2, 1}, {-5, 3, 3, -5}, {7, 7, 7, 7}, {-32768, 32767, 32767, -32768},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MaxOf(c.a, c.b), c.max) << c.a << ", " << c.b;
        EXPECT_EQ(MinOf(c.a, c.b), c.min) << c.a << ", " << c.b;
    }
}

// ---- Line lists -------------------------------------------------------------------------------

TEST(SupportLines, LastUsedLine) {
    struct Case {
        const char* name;
        int16_t n;
        std::vector<std::string> list;
        int16_t index;
    };
    // Eleven entries, so that n = 10 reaches the last one, index 10.
    const std::vector<std::string> tenEmpty(11);
    // Entries 1 to n are searched for the highest one that isn't empty, with n cut to the list's
    // end. A line holding one space counts as used, although IsBlank would call it blank.
    const std::vector<Case> cases = {
        {"all empty", 10, tenEmpty, 0},
        {"n = 0", 0, {"", "a", "b"}, 0},
        {"entry 0 does not count", 2, {"zero", "", ""}, 0},
        {"highest non-empty", 5, {"", "a", "", "c", "", ""}, 3},
        {"blanks are text", 3, {"", "", "", " "}, 3},
        {"above n is not looked at", 2, {"", "a", "", "c"}, 1},
        {"n past the end", 99, {"", "a", "b"}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastUsedLine(c.n, c.list), c.index) << c.name;
}

TEST(SupportLines, RotateUpAndRotateIn) {
    const std::vector<std::string> lines = {"0", "1", "2", "3", "4", "5"};
    struct UpCase {
        int16_t k, n;
        std::vector<std::string> after;
    };
    // The rotation covers the n + 1 entries k to k + n: entry k moves to the end and the others
    // move down by one. With k = 1 and n = 3, entry 1 lands at index 4. If n is below 1 or k + n
    // passes the last index, as 3 + 3 does here, the list stays as it was.
    const std::vector<UpCase> ups = {
        {1, 3, {"0", "2", "3", "4", "1", "5"}},
        {0, 5, {"1", "2", "3", "4", "5", "0"}},
        {4, 1, {"0", "1", "2", "3", "5", "4"}},
        {2, 0, lines},
        {2, -1, lines},
        {3, 3, lines}, // past the end
    };
    for (const UpCase& c : ups) {
        std::vector<std::string> list = lines;
        RotateUp(list, c.k, c.n);
        EXPECT_EQ(list, c.after) << "RotateUp " << c.k << ", " << c.n;
    }
    struct InCase {
        int16_t k, n;
        std::vector<std::string> after;
        std::string spare;
    };
    // The spare enters at k, the entries from k move up by one, and the one pushed out of k + n
    // becomes the new spare, so no line is lost. When the range is refused, the spare must keep
    // its text as well.
    const std::vector<InCase> ins = {
        {1, 3, {"0", "new", "1", "2", "3", "5"}, "4"},
        {0, 5, {"new", "0", "1", "2", "3", "4"}, "5"},
        {4, 1, {"0", "1", "2", "3", "new", "4"}, "5"},
        {2, 0, lines, "new"},
        {1, -2, lines, "new"},
        {1, 5, lines, "new"}, // past the end
    };
    for (const InCase& c : ins) {
        std::vector<std::string> list = lines;
        std::string spare = "new";
        RotateIn(list, c.k, spare, c.n);
        EXPECT_EQ(list, c.after) << "RotateIn " << c.k << ", " << c.n;
        EXPECT_EQ(spare, c.spare) << "RotateIn " << c.k << ", " << c.n;
    }
}

TEST(SupportLines, BlockGetAndBlockRow) {
    const std::vector<std::string> lines = {"zero", "first line", "ab", "", "fourth line here"};
    struct Case {
        int16_t k, rows, startColumn, width;
        std::string buffer;
    };
    // The block is cut from `rows` entries starting at k, `width` characters from startColumn, and
    // the pieces are joined without separators. Short lines are filled with blanks: "first line"
    // and "ab" at width 5 give "first" and "ab   ".
    const std::vector<Case> cases = {
        {1, 2, 1, 5, "firstab   "},
        {1, 4, 3, 4,
         "rst     "
         "    urth"},
        {2, 1, 2, 3, "b  "},
        {4, 1, 8, 9, "line here"},
        {4, 2, 15, 3,
         "re "
         "   "}, // an entry past the list's end is blank
        {0, 1, 250, 6, "      "},
    };
    for (const Case& c : cases) {
        // The caller sizes the buffer to rows times width beforehand. The # filler exposes any
        // byte that BlockGet fails to overwrite, blanks included.
        std::string buffer(static_cast<size_t>(c.rows) * c.width, '#');
        BlockGet(lines, c.k, c.rows, c.startColumn, c.width, buffer);
        EXPECT_EQ(buffer, c.buffer)
            << c.k << ", " << c.rows << ", " << c.startColumn << ", " << c.width;
    }
    struct RowCase {
        int16_t row;
        std::string text, buffer, after;
    };
    // The text's own length is the row width, so row r starts (r - 1) times that length into the
    // buffer. At width 4, row 2 is "efgh" and row 3 starts at the last letter, i, leaving the
    // other three characters of the text untouched.
    const std::vector<RowCase> rows = {
        {1, "xxx", "abcdefghi", "abc"},
        {2, "xxx", "abcdefghi", "def"},
        {3, "xxx", "abcdefghi", "ghi"},
        {2, "xxxx", "abcdefghi", "efgh"},
        {3, "xxxx", "abcdefghi", "ixxx"}, // only what the buffer holds
        {1, "", "abc", ""},
    };
    for (const RowCase& c : rows) {
        std::string text = c.text;
        BlockRow(c.row, text, c.buffer);
        EXPECT_EQ(text, c.after) << "row " << c.row << " of " << Show(c.buffer);
    }
}

} // namespace
} // namespace qb
