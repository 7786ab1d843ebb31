// A randomised test of the note editor: long sequences of editing keys from fixed seeds go
// through EditNote, as the note screen calls it, with wrap off, at the note screen's margin and
// at a narrow one. After every key the record's invariants must hold: LastLine names the last
// line holding text (or the line Ctrl+N opened below the text), the cursor lies within lines
// 1 ... N and columns 1 ... 256, the view invariant holds, and no line is ever longer than 256
// characters, with wrap on or off, in a full text (Status 2) or not, after a key or after the
// reflow of an Open. A key refused with the bell (one that would have carried a line of a full
// text past 256 characters) leaves the text, the cursor, the view and Changed as they were.
// Every 97 keys the window must show exactly the text.
#include "editing_keys.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"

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

struct RunTotals {
    long keys = 0;
    long status2 = 0;
    long overMarginInFullText = 0; // keys after which a full text had a line over the margin
    long refused = 0;              // keys taken back with the bell
    long openedLines = 0;
    size_t longestLine = 0;

    void Add(const RunTotals& other) {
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

void RunRandomKeys(uint32_t seed, int16_t wrap, int keyCount, RunTotals& totals) {
    EditorRun run(wrap);
    run.SetText({"A short first line.", "",
                 "  An indented paragraph that goes on for a while "
                 "so that it needs more than one line at the narrow margin."});
    run.Open();
    KeySource source(seed * 7919u + static_cast<uint32_t>(wrap));
    const int16_t n = static_cast<int16_t>(run.lines.size() - 1);
    bool openedBelowText = false;
    for (int i = 0; i < keyCount; ++i) {
        const std::string key = source.Next();
        const EditorRecord before = run.record;
        const std::vector<std::string> linesBefore = run.lines;
        const int bellsBefore = run.pc.bells();
        if (key == CharacterKey(control::CtrlN) && before.CursorLine > before.LastLine)
            openedBelowText = true;
        // Sometimes the same arrow waits in the BIOS buffer, so that it moves twice.
        if (key.size() == 2 &&
            (key[1] == static_cast<char>(scan::Up) || key[1] == static_cast<char>(scan::Down) ||
             key[1] == static_cast<char>(scan::Left) || key[1] == static_cast<char>(scan::Right)) &&
            source.Chance(30))
            run.pc.keyboard().Push(BiosKey{0, static_cast<uint8_t>(key[1])});
        run.Step(key);
        ++totals.keys;
        // The bell is the only sign of a refused key: the text stays far from the low-memory
        // mark.
        const bool refused = run.pc.bells() != bellsBefore;
        const std::string where = Describe(seed, wrap, i, key);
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
            for (int row = 0; row < run.record.Rows; ++row)
                ASSERT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << where << ": row " << row;
        }
        // The note screen opens the editor again after each of its commands.
        if (i % 600 == 599) {
            run.Open();
            openedBelowText = false;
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
            if (wrap != 0 && line.size() > static_cast<size_t>(wrap))
                overMargin = true;
            if (wrap == 0) {
                ASSERT_EQ(line.find('\xFF'), std::string::npos) << where << ": hard line end";
            }
        }
        if (overMargin && r.Status == 2)
            ++totals.overMarginInFullText;
        if (i % 97 == 0 || i == keyCount - 1) {
            for (int row = 0; row < r.Rows; ++row)
                ASSERT_EQ(run.ShownRow(row), run.ExpectedRow(row)) << where << ": row " << row;
        }
    }
}

// The runs: seeds 1 ... QUILLBOOK_RANDOM_SEEDS (6 unless set) at each margin of
// QUILLBOOK_RANDOM_MARGINS (a comma-separated list, "0,77,20" unless set). The short run is
// the test suite's; scripts/editor-random-long.sh runs many more.
std::vector<uint32_t> SeedsToRun() {
    long count = 6;
    if (const char* text = std::getenv("QUILLBOOK_RANDOM_SEEDS"))
        count = std::max(1L, std::strtol(text, nullptr, 10));
    std::vector<uint32_t> seeds;
    for (long s = 1; s <= count; ++s)
        seeds.push_back(static_cast<uint32_t>(s));
    return seeds;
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
    const std::vector<uint32_t> seeds = SeedsToRun();
    const std::vector<int16_t> margins = MarginsToRun();
    constexpr int kKeysPerRun = 4000;
    const testing::TestResult& result =
        *testing::UnitTest::GetInstance()->current_test_info()->result();
    RunTotals totals;
    int failedRuns = 0;
    for (const int16_t wrap : margins) {
        RunTotals margin;
        for (const uint32_t seed : seeds) {
            // A run stops at its first broken invariant; the others still run, so that a long
            // run tells how many of them fail.
            const int partsBefore = result.total_part_count();
            RunRandomKeys(seed, wrap, kKeysPerRun, margin);
            if (result.total_part_count() != partsBefore)
                ++failedRuns;
        }
        std::printf("[ random   ] wrap %d: %ld keys; after %ld Status was 2 (text full), after %ld "
                    "a full text had a line over the margin; %ld refused with the bell; longest "
                    "line %zu\n",
                    wrap, margin.keys, margin.status2, margin.overMarginInFullText, margin.refused,
                    margin.longestLine);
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

} // namespace
} // namespace qb
