// A randomised test of the note editor: long sequences of editing keys from fixed seeds go
// through EditNote, as the note screen calls it, with wrap off, at the note screen's margin and
// at a narrow one. Among them come block and mouse actions: Shift with the movement keys and
// the keypad digits, Ctrl+Y, Del and Shift+"." on markings, copies, pastes (by key and by
// request), buffer printing, drags in the text, held arrows and tracks, thumb drags, margin
// drags and the wheel. After every key or action the record's invariants must hold: LastLine
// names the last line holding text (or the line Ctrl+N opened below the text), the cursor lies
// within lines 1 ... N and columns 1 ... 256, the view invariant holds, no line is ever longer
// than 256 characters, with wrap on or off, in a full text (Status 2) or not, after a key,
// after a paste or a margin drag, or after the reflow of an Open; the copy buffer holds rows x
// width cells; and once Highlight is 0 no pixel of a marking outline is left on screen. A key
// refused with the bell (one that would have carried a line past 256 characters) leaves the
// text, the cursor, the view and Changed as they were. Every 97 keys the window must show
// exactly the text, unless a marking outline is shown. Beside them, the fixed key and mouse
// sequences that the runs found: a marking right of or below the view.
#include "bios/key_texts.h"
#include "colours.h"
#include "editing_keys.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::EditorRun;
using editor_test::Show;
using Lines = std::vector<std::string>;

enum class KeyKind { Character, Control, Extended };

struct WeightedKey {
    int weight;
    KeyKind kind;
    uint8_t code; // control code or scan code
};

// The editing keys and how often each is pressed.
const WeightedKey kKeys[] = {
    {50, KeyKind::Character, 0},
    {5, KeyKind::Control, control::Enter},
    {6, KeyKind::Control, control::Backspace},
    {2, KeyKind::Control, control::Tab},
    {2, KeyKind::Control, control::CtrlN},
    {2, KeyKind::Control, control::CtrlY},
    {1, KeyKind::Control, control::CtrlP},
    {4, KeyKind::Extended, scan::Del},
    {2, KeyKind::Extended, scan::ShiftTab},
    {4, KeyKind::Extended, scan::Up},
    {4, KeyKind::Extended, scan::Down},
    {4, KeyKind::Extended, scan::Left},
    {4, KeyKind::Extended, scan::Right},
    {1, KeyKind::Extended, scan::CtrlLeft},
    {1, KeyKind::Extended, scan::CtrlRight},
    {1, KeyKind::Extended, scan::Home},
    {2, KeyKind::Extended, scan::End},
    {1, KeyKind::Extended, scan::PgUp},
    {1, KeyKind::Extended, scan::PgDn},
    {1, KeyKind::Extended, scan::CtrlPgUp},
    {1, KeyKind::Extended, scan::CtrlPgDn},
    {1, KeyKind::Extended, scan::Ins},
};

class KeySource {
public:
    explicit KeySource(uint32_t seed) : random_(seed) {
        std::vector<int> weights;
        for (const auto& k : kKeys)
            weights.push_back(k.weight);
        pick_ = std::discrete_distribution<size_t>(weights.begin(), weights.end());
    }

    // The next key; a burst of one long word now and then drives lines to their limit.
    std::string Next() {
        if (burst_ > 0) {
            --burst_;
            return "w";
        }
        const WeightedKey& k = kKeys[pick_(random_)];
        switch (k.kind) {
        case KeyKind::Character:
            return std::string(1, Character());
        case KeyKind::Control:
            return CharacterKey(k.code);
        case KeyKind::Extended:
            return ExtendedKey(k.code);
        }
        return {};
    }

    bool Chance(int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
    }

private:
    char Character() {
        const int r = std::uniform_int_distribution<int>(0, 99)(random_);
        if (r < 16)
            return ' ';
        if (r < 19)
            return '.';
        if (r < 20) {
            burst_ = std::uniform_int_distribution<int>(50, 300)(random_);
            return 'w';
        }
        return static_cast<char>('a' + r % 26);
    }

    std::mt19937 random_;
    std::discrete_distribution<size_t> pick_;
    int burst_ = 0;
};

// The block and mouse actions, each one or more calls of the editor.
enum class Action {
    ShiftMove, // a movement key or keypad digit read with Shift held
    BlockKey,  // Ctrl+Y, Del, Shift+keypad ".", F9, Esc, Shift+Ins, Shift+keypad "0", F10, a letter
    PasteRequest,
    TextDrag,
    HoldVerticalBar,
    HoldHorizontalBar,
    MarginDrag,
    Wheel,
};

struct RunTotals {
    long actions = 0;
    long marked = 0;        // actions after which a marking was in progress
    long margins = 0;       // margin drags
    long outlineChecks = 0; // looks at the screen after an outline was to be wiped
    long keys = 0;
    long status2 = 0;
    long overMarginInFullText = 0; // keys after which a full text had a line over the margin
    long refused = 0;              // keys taken back with the bell
    long openedLines = 0;
    size_t longestLine = 0;

    void Add(const RunTotals& other) {
        actions += other.actions;
        marked += other.marked;
        margins += other.margins;
        outlineChecks += other.outlineChecks;
        keys += other.keys;
        status2 += other.status2;
        overMarginInFullText += other.overMarginInFullText;
        refused += other.refused;
        openedLines += other.openedLines;
        longestLine = std::max(longestLine, other.longestLine);
    }
};

std::string Describe(uint32_t seed, int16_t wrap, int keyIndex, const std::string& key) {
    std::string text = "seed " + std::to_string(seed) + ", wrap " + std::to_string(wrap) +
                       ", key #" + std::to_string(keyIndex) + " (";
    for (const char c : key)
        text += std::to_string(static_cast<uint8_t>(c)) + " ";
    return text + ")";
}

// Drives the block and mouse actions: keys read by the editor as the note screen passes them,
// and the mouse as a user moves it, one editor call per cycle.
class ActionDriver {
public:
    ActionDriver(EditorRun& run, std::mt19937& random) : run_(run), random_(random) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // The key read with Shift held or not, then processed.
    void Read(const std::string& key, bool shift) { Read(editor_test::KeyOf(key), shift); }
    void Read(BiosKey key, bool shift) {
        run_.pc.keyboard().shiftState = shift ? shift::kLeftShift : uint8_t{0};
        run_.pc.keyboard().Push(key);
        Cycle();
        run_.pc.keyboard().shiftState = 0;
        Cycle();
    }
    // One call: the key handed back last is processed, the next key and the mouse are read.
    void Cycle() { pending_ = run_.Step(pending_); }
    void Finish() {
        while (!pending_.empty())
            Cycle();
    }
    // The pointer over a cell, the left button down or up, then `cycles` calls.
    void Mouse(int row, int column, bool down, int cycles = 1) {
        run_.pc.mouse().MoveTo(editor_test::CellX(column), editor_test::CellY(row));
        run_.pc.mouse().SetButton(0, down);
        for (int i = 0; i < cycles; ++i)
            Cycle();
    }

    void Run(Action action) {
        const EditorRecord& r = run_.record;
        static const uint8_t kMoves[] = {scan::End,      scan::Down,     scan::PgDn, scan::Left,
                                         scan::Right,    scan::Home,     scan::Up,   scan::PgUp,
                                         scan::CtrlLeft, scan::CtrlRight};
        switch (action) {
        case Action::ShiftMove:
            if (Pick(5) == 0)
                Read(keys::Keypad(static_cast<char>('1' + Pick(9))), true);
            else
                Read(ExtendedKey(kMoves[Pick(10)]), true);
            break;
        case Action::BlockKey: {
            static const struct {
                std::string key;
                bool shift;
            } kBlockKeys[] = {{keys::CtrlY, false}, {keys::Del, false},   {".", true},
                              {keys::F(9), false},  {keys::Esc, false},   {keys::Ins, true},
                              {"0", true},          {keys::F(10), false}, {"q", false},
                              {keys::Down, false}};
            const auto& k = kBlockKeys[Pick(static_cast<int>(std::size(kBlockKeys)))];
            // Shift with "." and "0" cuts and pastes from the keypad only.
            if (k.key == "." || k.key == "0")
                Read(keys::Keypad(k.key[0]), k.shift);
            else
                Read(k.key, k.shift);
            break;
        }
        case Action::PasteRequest:
            run_.record.PasteRequest = -1;
            Cycle();
            break;
        case Action::TextDrag: {
            Mouse(r.TopRow + Pick(r.Rows), r.LeftColumn + Pick(r.Columns), true);
            for (int moves = Pick(5); moves > 0; --moves) {
                // Now and then beyond the text area, where the view scrolls.
                const int row = Pick(8) == 0 ? (Pick(2) == 0 ? r.TopRow - 1 : r.TopRow + r.Rows)
                                             : r.TopRow + Pick(r.Rows);
                const int column =
                    Pick(8) == 0 ? (Pick(2) == 0 ? r.LeftColumn - 1 : r.LeftColumn + r.Columns)
                                 : r.LeftColumn + Pick(r.Columns);
                Mouse(row, column, true, 1 + Pick(30));
            }
            Mouse(run_.record.MouseRow, run_.record.MouseColumn, false);
            break;
        }
        case Action::HoldVerticalBar: {
            const int right = r.LeftColumn + r.Columns;
            const int thumb = r.TopRow + run_.state.verticalThumb + 1;
            const int row = Pick(3) == 0 ? thumb : r.TopRow + Pick(r.Rows);
            Mouse(row, right, true);
            if (row == thumb)
                Mouse(r.TopRow + Pick(r.Rows), right, true, 1 + Pick(5));
            else
                Mouse(row, right, true, 1 + Pick(100));
            Mouse(run_.record.MouseRow, right, false);
            break;
        }
        case Action::HoldHorizontalBar: {
            const int bottom = r.TopRow + r.Rows;
            const int thumb = r.LeftColumn + run_.state.horizontalThumb + 9;
            const int column = Pick(3) == 0 ? thumb : r.LeftColumn + Pick(r.Columns);
            Mouse(bottom, column, true);
            if (column == thumb)
                Mouse(bottom, 1 + Pick(80), true, 1 + Pick(5));
            else
                Mouse(bottom, column, true, 1 + Pick(60));
            Mouse(bottom, run_.record.MouseColumn, false);
            break;
        }
        case Action::MarginDrag: {
            const int mark = r.LeftColumn + r.WrapColumn - r.FirstColumn;
            if (r.WrapColumn == 0 || r.WrapColumn < r.FirstColumn ||
                r.WrapColumn >= r.FirstColumn + r.Columns)
                break;
            Mouse(r.TopRow - 1, mark, true);
            Mouse(r.TopRow - 1, 1 + Pick(80), true);
            Mouse(r.TopRow - 1, run_.record.MouseColumn, false);
            ++margins;
            break;
        }
        case Action::Wheel:
            run_.pc.mouse().AddWheel(Pick(7) - 3);
            Cycle();
            break;
        }
        Finish();
    }

    long margins = 0;

private:
    EditorRun& run_;
    std::mt19937& random_;
    std::string pending_;
};

Action PickAction(ActionDriver& driver) {
    static const struct {
        int weight;
        Action action;
    } kActions[] = {
        {30, Action::ShiftMove}, {25, Action::BlockKey},       {3, Action::PasteRequest},
        {10, Action::TextDrag},  {6, Action::HoldVerticalBar}, {4, Action::HoldHorizontalBar},
        {3, Action::MarginDrag}, {3, Action::Wheel},
    };
    int total = 0;
    for (const auto& a : kActions)
        total += a.weight;
    int r = driver.Pick(total);
    for (const auto& a : kActions) {
        if (r < a.weight)
            return a.action;
        r -= a.weight;
    }
    return Action::ShiftMove;
}

// With `blockActions` a quarter of the keys are block or mouse actions instead.
void RunRandomKeys(uint32_t seed, int16_t wrap, int keyCount, RunTotals& totals,
                   bool blockActions) {
    // Buffer printing goes to a file of its own.
    testing::ScratchDirectory dir;
    MachineSettings settings = HeadlessSettings();
    settings.lpt1 = "file:" + (dir / "LPT1.TXT");
    EditorRun run(wrap, 160, settings);
    run.SetText({"A short first line.", "",
                 "  An indented paragraph that goes on for a while "
                 "so that it needs more than one line at the narrow margin."});
    run.Open();
    KeySource source(seed * 7919u + static_cast<uint32_t>(wrap));
    std::mt19937 actionRandom(seed * 104729u + static_cast<uint32_t>(wrap));
    ActionDriver driver(run, actionRandom);
    const int16_t n = static_cast<int16_t>(run.lines.size() - 1);
    bool openedBelowText = false;
    bool outlineShown = false; // since the last look at the screen
    for (int i = 0; i < keyCount; ++i) {
        const bool blockAction = blockActions && source.Chance(25);
        const std::string key = blockAction ? std::string() : source.Next();
        const EditorRecord before = run.record;
        const std::vector<std::string> linesBefore = run.lines;
        const int bellsBefore = run.pc.bells();
        if (key == CharacterKey(control::CtrlN) && before.CursorLine > before.LastLine)
            openedBelowText = true;
        int actionNumber = -1;
        if (blockAction) {
            const Action action = PickAction(driver);
            actionNumber = static_cast<int>(action);
            driver.Run(action);
            ++totals.actions;
            // A block key recounts LastLine: the line Ctrl+N opened no longer counts.
            if (run.record.LastLine == LastUsedLine(n, run.lines))
                openedBelowText = false;
        } else {
            // Sometimes the same arrow waits in the BIOS buffer, so that it moves twice.
            if (key.size() == 2 &&
                (key[1] == static_cast<char>(scan::Up) || key[1] == static_cast<char>(scan::Down) ||
                 key[1] == static_cast<char>(scan::Left) ||
                 key[1] == static_cast<char>(scan::Right)) &&
                source.Chance(30))
                run.pc.keyboard().Push(BiosKey{0, static_cast<uint8_t>(key[1])});
            run.Step(key);
            ++totals.keys;
        }
        const bool outlineMayShow = run.record.Highlight != 0;
        outlineShown = outlineShown || outlineMayShow;
        totals.marked += run.state.marking.active ? 1 : 0;
        // The bell is the only sign of a refused key: the text stays far from the low-memory
        // mark.
        const bool refused = run.pc.bells() != bellsBefore;
        const std::string where =
            Describe(seed, wrap, i, key) +
            (actionNumber >= 0 ? ", block action " + std::to_string(actionNumber) : "");
        if (refused) {
            ++totals.refused;
            ASSERT_NE(run.record.Status, 1) << where << ": the bell of low memory";
            for (size_t k = 1; k < run.lines.size(); ++k)
                ASSERT_EQ(Show({run.lines[k]}), Show({linesBefore[k]}))
                    << where << ": a refused key changed line " << k;
            ASSERT_EQ(run.record.CursorLine, before.CursorLine) << where;
            ASSERT_EQ(run.record.CursorColumn, before.CursorColumn) << where;
            ASSERT_EQ(run.record.FirstLine, before.FirstLine) << where;
            ASSERT_EQ(run.record.FirstColumn, before.FirstColumn) << where;
            ASSERT_EQ(run.record.Changed, before.Changed) << where;
            // What the key drew before it was taken back is gone again.
            for (int row = 0; row < run.record.Rows && !outlineMayShow; ++row)
                ASSERT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << where << ": row " << row;
        }
        // The note screen opens the editor again after each of its commands.
        if (i % 600 == 599) {
            run.Open();
            openedBelowText = false;
        }

        // The copy buffer holds its rows x width cells; the block fields describe it.
        const CopyBuffer& buffer = run.state.copyBuffer;
        ASSERT_EQ(buffer.cells.size(), static_cast<size_t>(buffer.rows) *
                                           static_cast<size_t>(std::max<int16_t>(buffer.width, 0)))
            << where;
        ASSERT_LE(buffer.characters, static_cast<int32_t>(buffer.cells.size())) << where;
        if (run.record.BufferFull != 0) {
            ASSERT_GE(buffer.rows, 1) << where;
        }
        // Once Highlight is 0 the outline is gone, every pixel of it.
        if (!outlineMayShow && outlineShown) {
            ASSERT_FALSE(editor_test::AnyPixelOfColour(run.pc.vga(), colours::kBrightCyan))
                << where << ": an outline pixel is left";
            outlineShown = false;
            ++totals.outlineChecks;
        }

        const EditorRecord& r = run.record;
        int16_t lastUsed = 0;
        for (int16_t k = n; k >= 1; --k) {
            if (!run.lines[static_cast<size_t>(k)].empty()) {
                lastUsed = k;
                break;
            }
        }
        ASSERT_GE(r.LastLine, lastUsed) << where << ": text beyond LastLine";
        if (r.LastLine != lastUsed) {
            ASSERT_TRUE(openedBelowText)
                << where << ": LastLine " << r.LastLine << ", last line with text " << lastUsed;
            ++totals.openedLines;
        }
        ASSERT_GE(r.CursorLine, 1) << where;
        ASSERT_LE(r.CursorLine, n) << where;
        ASSERT_GE(r.CursorColumn, 1) << where;
        ASSERT_LE(r.CursorColumn, 256) << where;
        ASSERT_GE(r.FirstLine, 1) << where;
        ASSERT_LE(r.FirstLine, n - r.Rows + 1) << where << ": view invariant";
        ASSERT_GE(r.FirstColumn, 1) << where << ": view invariant";
        if (r.Status == 2)
            ++totals.status2;
        bool overMargin = false;
        for (int16_t k = 1; k <= n; ++k) {
            const std::string& line = run.lines[static_cast<size_t>(k)];
            totals.longestLine = std::max(totals.longestLine, line.size());
            ASSERT_LE(line.size(), 256u)
                << where << ": line " << k << ", Status " << r.Status << ", LastLine " << r.LastLine
                << ", after an Open: " << (i % 600 == 599);
            if (wrap != 0 && line.size() > static_cast<size_t>(r.WrapColumn))
                overMargin = true;
            if (wrap == 0) {
                ASSERT_EQ(line.find('\xFF'), std::string::npos) << where << ": hard line end";
            }
        }
        if (overMargin && r.Status == 2)
            ++totals.overMarginInFullText;
        if ((i % 97 == 0 || i == keyCount - 1) && !outlineMayShow) {
            for (int row = 0; row < r.Rows; ++row)
                ASSERT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << where << ": row " << row;
        }
    }
    totals.margins += driver.margins;
}

// The runs: the seeds of QUILLBOOK_RANDOM_SEEDS ("N" for 1 ... N, or "FIRST-LAST") at each
// margin of QUILLBOOK_RANDOM_MARGINS (a comma-separated list, "0,77,20" unless set), each
// variant with seeds of its own unless set. The short run is the test suite's;
// scripts/editor-random-long.sh runs many more.
std::vector<uint32_t> SeedsToRun(uint32_t unsetFirst, uint32_t unsetLast) {
    long first = unsetFirst;
    long last = unsetLast;
    if (const char* text = std::getenv("QUILLBOOK_RANDOM_SEEDS")) {
        char* end = nullptr;
        last = std::strtol(text, &end, 10);
        first = 1;
        if (*end == '-') {
            first = last;
            last = std::strtol(end + 1, nullptr, 10);
        }
        first = std::max(1L, first);
        last = std::max(first, last);
    }
    std::vector<uint32_t> seeds;
    for (long s = first; s <= last; ++s)
        seeds.push_back(static_cast<uint32_t>(s));
    return seeds;
}

// "seeds 4, 17" of the runs that failed, or "".
std::string FailedSeeds(const std::vector<uint32_t>& failed) {
    std::string text;
    for (const uint32_t seed : failed)
        text += (text.empty() ? "; failed seeds " : ", ") + std::to_string(seed);
    return text;
}

std::vector<int16_t> MarginsToRun() {
    std::string text = "0,77,20";
    if (const char* set = std::getenv("QUILLBOOK_RANDOM_MARGINS"))
        text = set;
    std::vector<int16_t> margins;
    size_t at = 0;
    while (at < text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        margins.push_back(static_cast<int16_t>(std::stoi(text.substr(at, comma - at))));
        at = comma + 1;
    }
    return margins;
}

TEST(EditorRandomTest, LongRandomKeySequencesKeepTheInvariants) {
    const std::vector<uint32_t> seeds = SeedsToRun(1, 6);
    const std::vector<int16_t> margins = MarginsToRun();
    constexpr int kKeysPerRun = 4000;
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    RunTotals totals;
    int failedRuns = 0;
    for (const int16_t wrap : margins) {
        RunTotals margin;
        std::vector<uint32_t> failed;
        for (const uint32_t seed : seeds) {
            // A run stops at its first broken invariant; the others still run, so that a long
            // run tells how many of them fail.
            const int partsBefore = result.total_part_count();
            RunRandomKeys(seed, wrap, kKeysPerRun, margin, false);
            if (result.total_part_count() != partsBefore)
                failed.push_back(seed);
        }
        failedRuns += static_cast<int>(failed.size());
        std::printf("[ random   ] wrap %d: %ld keys; after %ld Status was 2 (text full), after %ld "
                    "a full text had a line over the margin; %ld refused with the bell; longest "
                    "line %zu%s\n",
                    wrap, margin.keys, margin.status2, margin.overMarginInFullText, margin.refused,
                    margin.longestLine, FailedSeeds(failed).c_str());
        if (wrap != 0 && failedRuns == 0) {
            // The seeds fill the text, so the full-text carries this test is about do happen.
            EXPECT_GT(margin.overMarginInFullText, 0) << "wrap " << wrap;
            EXPECT_GT(margin.refused, 0) << "wrap " << wrap;
        }
        totals.Add(margin);
    }
    std::printf("[ random   ] %ld keys, invariants checked after each; %ld refused with the bell, "
                "after %ld the Ctrl+N line counted as the last; %d of %zu runs failed\n",
                totals.keys, totals.refused, totals.openedLines, failedRuns,
                seeds.size() * margins.size());
    EXPECT_EQ(failedRuns, 0);
    if (failedRuns == 0) {
        EXPECT_EQ(totals.keys, static_cast<long>(seeds.size() * margins.size() * kKeysPerRun));
    }
}

// What the random runs found, as fixed sequences: a thumb can leave the cursor beyond the view.
// The horizontal thumb dragged past the end of its track puts it right of the view (the view
// stops at the margin); the vertical thumb, still drawn where it stood before a paste made
// the text longer, puts it below. A marking started there lies wholly outside the view. While
// it goes on nothing of an outline may lie on the bars or below the text rows, and once it
// ends no pixel of one may stay; the text and the vertical bar show as they should.
TEST(EditorOutlineTest, AMarkingBeyondTheViewLeavesNothingBehind) {
    enum class Beyond { Right, Below };
    struct Case {
        const char* what;
        Beyond beyond;
        std::vector<std::string> shiftKeys; // the first starts the marking
        std::string endKey;                 // "" for a click in the text
    };
    const Case kCases[] = {
        {"right: Esc ends it", Beyond::Right, {keys::Down}, keys::Esc},
        {"right: a letter copies it and is typed", Beyond::Right, {keys::Down}, "x"},
        {"right: Del cuts it", Beyond::Right, {keys::Down}, keys::Del},
        {"right: a click in the text copies it", Beyond::Right, {keys::Down}, ""},
        {"right: Shift+Right brings it into view",
         Beyond::Right,
         {keys::Down, keys::Right},
         keys::Esc},
        {"right: Shift+Down keeps it there", Beyond::Right, {keys::Down, keys::Down}, ""},
        {"below: Esc ends it", Beyond::Below, {keys::PgUp}, keys::Esc},
        {"below: a letter copies it and is typed", Beyond::Below, {keys::PgUp}, "x"},
        {"below: a click in the text copies it", Beyond::Below, {keys::PgUp}, ""},
        {"below: Shift+Up keeps it there", Beyond::Below, {keys::PgUp, keys::Up}, keys::Esc},
    };
    for (const Case& c : kCases) {
        EditorRun run(77);
        Lines text;
        for (int i = 1; i <= 40; ++i)
            text.push_back("line " + std::to_string(i));
        run.SetText(text);
        run.Open();
        if (c.beyond == Beyond::Right) {
            run.record.CursorLine = 9; // away from the vertical thumb
            run.Step("");
            // The thumb from column 11 to column 80: cursor column 80, the view 1-78.
            run.Mouse(29, 11, true);
            run.Mouse(29, 80, true);
            run.Mouse(29, 80, false);
            run.Settle();
            ASSERT_EQ(run.record.FirstColumn, 1) << c.what;
            ASSERT_EQ(run.record.CursorColumn, 80) << c.what << ": right of the view";
        } else {
            // Column 1 of lines 1-30 copied and pasted at line 30: 70 lines, the cursor and
            // the thumb (row 21, for line 30 of 40) where they were.
            for (int i = 0; i < 29; ++i)
                run.Press(keys::Down, true);
            run.Press(keys::F(9));
            run.Press(keys::Ins, true);
            ASSERT_EQ(run.record.LastLine, 70) << c.what;
            ASSERT_EQ(run.record.CursorLine, 30) << c.what;
            ASSERT_EQ(run.record.FirstLine, 6) << c.what;
            // The thumb one row up: line 48, the view 6-30.
            run.Mouse(21, 80, true);
            run.Mouse(20, 80, true);
            run.Mouse(20, 80, false);
            run.Settle();
            ASSERT_EQ(run.record.FirstLine, 6) << c.what;
            ASSERT_EQ(run.record.CursorLine, 48) << c.what << ": below the view";
        }
        for (const std::string& k : c.shiftKeys)
            run.Press(k, true);
        ASSERT_TRUE(run.state.marking.active) << c.what;
        const Vga& vga = run.pc.vga();
        // The text rows end at pixel row 447; the vertical bar starts at pixel column 632,
        // where the right edge of a marking that reaches the last text column lies.
        int beyondWindow = 0;
        for (int y = 0; y < Vga::kHeight; ++y)
            for (int x = 0; x < Vga::kWidth; ++x)
                beyondWindow += (x > 632 || y > 447) && vga.Pixel(x, y) == colours::kBrightCyan;
        EXPECT_EQ(beyondWindow, 0) << c.what << ": outline pixels beyond the window";
        if (c.endKey.empty()) {
            run.Mouse(6, 10, true);
            run.Mouse(6, 10, false);
            run.Settle();
        } else {
            run.Press(c.endKey);
        }
        ASSERT_FALSE(run.state.marking.active) << c.what;
        EXPECT_EQ(run.record.Highlight, 0) << c.what;
        EXPECT_FALSE(editor_test::AnyPixelOfColour(vga, colours::kBrightCyan))
            << c.what << ": outline pixels left";
        for (int row = 0; row < run.record.Rows; ++row)
            EXPECT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << c.what << ": row " << row;
        const int thumbRow = 4 + run.state.verticalThumb + 1;
        for (int row = 4; row <= 28; ++row) {
            const bool arrowOrThumb = row == 4 || row == 28 || row == thumbRow;
            const int code = row == 4 ? 24 : row == 28 ? 25 : row == thumbRow ? 8 : 176;
            EXPECT_EQ(
                editor_test::CellCode(vga, row, 80, arrowOrThumb ? 1 : 3, arrowOrThumb ? 3 : 0),
                code)
                << c.what << ": the vertical bar on row " << row;
        }
    }
}

// The same with block and mouse actions among the keys, one test per margin (seeds 11 ... 13
// unless set).
class EditorRandomBlocksTest : public ::testing::TestWithParam<int16_t> {};

TEST_P(EditorRandomBlocksTest, BlockAndMouseActionsKeepTheInvariants) {
    const std::vector<uint32_t> seeds = SeedsToRun(11, 13);
    constexpr int kKeysPerRun = 4000;
    const int16_t wrap = GetParam();
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    RunTotals totals;
    std::vector<uint32_t> failed;
    for (const uint32_t seed : seeds) {
        const int partsBefore = result.total_part_count();
        RunRandomKeys(seed, wrap, kKeysPerRun, totals, true);
        if (result.total_part_count() != partsBefore)
            failed.push_back(seed);
    }
    std::printf("[ random   ] wrap %d: %ld keys and %ld block or mouse actions (%ld margin drags); "
                "a marking in progress after %ld; %ld looks for outline pixels left; after %ld "
                "Status was 2; %ld refused with the bell; longest line %zu; %zu of %zu runs "
                "failed%s\n",
                wrap, totals.keys, totals.actions, totals.margins, totals.marked,
                totals.outlineChecks, totals.status2, totals.refused, totals.longestLine,
                failed.size(), seeds.size(), FailedSeeds(failed).c_str());
    EXPECT_TRUE(failed.empty());
    if (!failed.empty())
        return;
    EXPECT_EQ(totals.keys + totals.actions, static_cast<long>(seeds.size()) * kKeysPerRun);
    // The suite's seeds do mark, wipe outlines and drag the margin mark where it shows in the
    // window scrolled to column 1. A long run counts only its failed runs: one seed may drag
    // the margin twice in its 4,000 keys.
    if (std::getenv("QUILLBOOK_RANDOM_SEEDS") == nullptr) {
        EXPECT_GT(totals.marked, 1000);
        EXPECT_GT(totals.outlineChecks, 100);
        if (wrap != 0 && wrap < NoteWindowRecord().Columns) {
            EXPECT_GT(totals.margins, 20);
        }
    }
}

// The margins of QUILLBOOK_RANDOM_MARGINS, as the plain variant runs.
INSTANTIATE_TEST_SUITE_P(Margins, EditorRandomBlocksTest, ::testing::ValuesIn(MarginsToRun()),
                         [](const ::testing::TestParamInfo<int16_t>& param) {
                             return "Wrap" + std::to_string(param.param);
                         });

} // namespace
} // namespace qb
