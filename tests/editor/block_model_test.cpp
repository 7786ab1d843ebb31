// The block rules against a model: random sequences of keys (with and without Shift, digits
// and "." of the keypad and of the main block) and mouse presses, drags and releases go to
// EditNote on the headless machine, and a literal model of the marking, the rectangle, copy,
// cut, paste and buffer printing, written here from the rules alone, predicts what each key or
// mouse action does when the editor reads it. After every one the editor's key, cursor, view,
// lines, block fields, copy buffer, CopyText, marking, Highlight, Changed, Status and bells must
// be the model's. What the editor does with the key afterwards (typing, moving) is its own and
// is taken as it comes; the model only notes whether a movement crossed a line, which makes a
// marking invalid.
//
// Wrap is off, so that cut and paste change lines in ways the model can tell exactly, and the
// array is short (N = 39), so that pastes meet line N and a full text.
#include "bios/key_texts.h"
#include "editor_test_screen.h"
#include "editor_test_text.h"
#include "marking.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qb {
namespace {

using editor_test::EditorRun;
using editor_test::Show;
using Lines = std::vector<std::string>;

constexpr int kN = 39;
constexpr int kRows = 25;
constexpr int kColumns = 78;
constexpr int kTopRow = 4;
constexpr int kLeftColumn = 2;

// ---- The model ------------------------------------------------------------------------------

struct Model {
    // The marking.
    bool marking = false;
    bool fresh = false;
    bool valid = false;
    int anchorLine = 0, anchorColumn = 0, anchorFirstLine = 0, anchorFirstColumn = 0;
    // The copy buffer.
    Lines rows;
    int width = 0;
    int characters = 0;
    bool bufferFull = false;
    std::string copyText;
    // The record's block fields and Highlight.
    int blockTop = 0, blockLeft = 0, blockBottom = 0, blockRight = 0, blockValid = 0;
    int highlight = 0;
    // The mouse: whether the left button is down, and the cell read last.
    int lastRow = 0, lastColumn = 0;
    std::string printed;
};

// What the editor holds when it reads the next key: the text and the record fields the block
// rules read and write.
struct Editor {
    Lines lines; // 0 ... N
    int cursorLine = 1, cursorColumn = 1, firstLine = 1, firstColumn = 1;
    int lastLine = 0;
    int changed = 0;
    int status = 0;
    int pasteRequest = 0;
    int bells = 0;
};

int LastNonEmpty(const Lines& lines) {
    for (int k = kN; k >= 1; --k)
        if (!lines[static_cast<size_t>(k)].empty())
            return k;
    return 0;
}

bool AllBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\0'; });
}

int LeadingBlankCount(const std::string& text) {
    int n = 0;
    while (n < static_cast<int>(text.size()) &&
           (text[static_cast<size_t>(n)] == ' ' || text[static_cast<size_t>(n)] == '\0'))
        ++n;
    return n;
}

void DropTrailingSpaces(std::string& text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// The rectangle between anchor and cursor: the cursor's column left out right of the anchor.
struct Rect {
    int top, left, bottom, right;
};
Rect Marked(const Model& m, const Editor& e) {
    return {std::min(e.cursorLine, m.anchorLine), std::min(e.cursorColumn, m.anchorColumn),
            std::max(e.cursorLine, m.anchorLine), std::max(e.cursorColumn - 1, m.anchorColumn)};
}

void Copy(Model& m, const Editor& e, const Rect& r, bool valid) {
    m.blockTop = r.top;
    m.blockLeft = r.left;
    m.blockBottom = r.bottom;
    m.blockRight = r.right;
    m.blockValid = valid ? -1 : 0;
    if (!valid)
        return;
    m.width = r.right - r.left + 1;
    m.rows.clear();
    m.characters = 0;
    for (int k = r.top; k <= r.bottom; ++k) {
        const std::string& line = e.lines[static_cast<size_t>(k)];
        std::string row;
        for (int c = r.left; c <= r.right; ++c) {
            if (c <= static_cast<int>(line.size())) {
                row += line[static_cast<size_t>(c - 1)];
                ++m.characters;
            } else {
                row += ' ';
            }
        }
        m.rows.push_back(row);
    }
    const std::string& top = e.lines[static_cast<size_t>(r.top)];
    m.copyText = r.left <= static_cast<int>(top.size())
                     ? top.substr(static_cast<size_t>(r.left - 1), static_cast<size_t>(m.width))
                     : "";
    m.bufferFull = true;
}

void Cut(Model& m, Editor& e) {
    if (m.blockValid != 0) {
        for (int k = m.blockTop; k <= m.blockBottom; ++k) {
            std::string& line = e.lines[static_cast<size_t>(k)];
            if (m.blockLeft <= static_cast<int>(line.size()))
                line.erase(static_cast<size_t>(m.blockLeft - 1),
                           static_cast<size_t>(m.blockRight - m.blockLeft + 1));
            DropTrailingSpaces(line);
        }
    }
    e.lastLine = LastNonEmpty(e.lines);
    e.cursorLine = m.blockTop;
    e.cursorColumn = m.blockLeft;
    e.firstLine = std::clamp(std::min(m.anchorFirstLine, e.cursorLine), 1, kN - kRows + 1);
    e.firstColumn = std::min(m.anchorFirstColumn, e.cursorColumn);
    e.changed = -1;
}

// A new empty line at t: beyond the text it just is line t; within it the lines from t move
// down, which a text that already reaches line N cannot do.
bool InsertEmptyLine(Editor& e, int t) {
    if (t > e.lastLine) {
        e.lines[static_cast<size_t>(t)].clear();
        e.lastLine = t;
        return true;
    }
    if (e.lastLine >= kN)
        return false;
    for (int k = e.lastLine + 1; k > t; --k)
        e.lines[static_cast<size_t>(k)] = e.lines[static_cast<size_t>(k - 1)];
    e.lines[static_cast<size_t>(t)].clear();
    ++e.lastLine;
    return true;
}

void Paste(Model& m, Editor& e) {
    e.pasteRequest = 0;
    if (m.blockTop == 0)
        return; // (the string space never runs short here)
    if (m.blockValid != 0 && !m.rows.empty()) {
        const Editor before = e;
        const int column = e.cursorColumn;
        if (m.rows.size() > 1) {
            for (int i = 1; i <= static_cast<int>(m.rows.size()); ++i) {
                const int t = e.cursorLine + i - 1;
                if (t >= kN)
                    break;
                bool overwrite = false;
                std::string* line = &e.lines[static_cast<size_t>(t)];
                if (column <= static_cast<int>(line->size())) {
                    if (column + m.width - 1 > LeadingBlankCount(*line)) {
                        if (!InsertEmptyLine(e, t)) {
                            e.status = 2;
                            break;
                        }
                        line = &e.lines[static_cast<size_t>(t)];
                    } else {
                        overwrite = true;
                    }
                }
                const std::string& row = m.rows[static_cast<size_t>(i - 1)];
                if (!AllBlank(row)) {
                    if (overwrite) {
                        for (size_t j = 0; j < row.size(); ++j)
                            (*line)[static_cast<size_t>(column - 1) + j] = row[j];
                    } else {
                        line->resize(static_cast<size_t>(column - 1), ' ');
                        *line += row;
                        DropTrailingSpaces(*line);
                    }
                }
                e.lastLine = std::max(e.lastLine, t);
            }
        } else {
            std::string& line = e.lines[static_cast<size_t>(e.cursorLine)];
            if (static_cast<int>(line.size()) < column - 1)
                line.resize(static_cast<size_t>(column - 1), ' ');
            line.insert(static_cast<size_t>(column - 1), m.rows[0]);
            DropTrailingSpaces(line);
        }
        e.lastLine = LastNonEmpty(e.lines);
        // No line may pass 256 characters: such a paste is taken back with the bell.
        const bool tooLong = std::any_of(e.lines.begin(), e.lines.end(),
                                         [](const std::string& l) { return l.size() > 256; });
        if (tooLong) {
            const int status = e.status;
            e = before;
            e.status = status;
            e.pasteRequest = 0;
            ++e.bells;
            return;
        }
    }
    e.changed = -1;
}

void Print(Model& m) {
    auto line = [&](const std::string& text) { m.printed += text + "\r\n"; };
    for (const std::string& row : m.rows)
        line(row);
    line(std::string(75, '-'));
    line("quillbook OPAL v5.0.0    Calendar/Notepad Print Utility");
    line("");
}

bool IsKey(const std::string& key, uint8_t scanCode) {
    return key == ExtendedKey(scanCode);
}

bool IsMarkingMove(const std::string& key) {
    for (const uint8_t s : {scan::End, scan::Down, scan::PgDn, scan::Left, scan::Right, scan::Home,
                            scan::Up, scan::PgUp, scan::CtrlLeft, scan::CtrlRight})
        if (IsKey(key, s))
            return true;
    return false;
}

// What one read does: the mouse first, then the block keys.
enum class MouseEvent { None, Press, Move, Release };

// `keypad`: a character key read with its keypad scan code, not the main block's.
std::string ModelRead(Model& m, Editor& e, std::string key, bool shift, bool keypad,
                      MouseEvent mouse, int row, int column) {
    // The status update before the read wipes an outline left by a marking that ended.
    if (!m.marking)
        m.highlight = 0;
    // The mouse.
    Editor markedAt = e; // the cursor the marked block reaches
    if (mouse == MouseEvent::Press) {
        e.cursorLine = std::min(row - kTopRow + e.firstLine, kN);
        e.cursorColumn = column - kLeftColumn + e.firstColumn;
        if (m.marking) {
            key = kMarkingClickKey;
        } else {
            key = kMouseKey;
            m.anchorLine = e.cursorLine;
            m.anchorColumn = e.cursorColumn;
            m.anchorFirstLine = e.firstLine;
            m.anchorFirstColumn = e.firstColumn;
        }
    } else if (mouse == MouseEvent::Move && (row != m.lastRow || column != m.lastColumn)) {
        if (!m.marking) {
            m.marking = true;
            m.fresh = true;
            m.highlight = -1;
        }
        e.cursorLine = std::clamp(row - kTopRow + e.firstLine, e.firstLine,
                                  std::min(e.firstLine + kRows - 1, kN));
        e.cursorColumn = std::clamp(column - kLeftColumn + e.firstColumn, e.firstColumn,
                                    e.firstColumn + kColumns - 1);
        key = kMouseKey;
    }
    if (mouse != MouseEvent::None) {
        m.lastRow = row;
        m.lastColumn = column;
    }

    // Shift with a keypad digit is its cursor key; the main block's digits are typed.
    static const std::pair<char, uint8_t> kDigits[] = {
        {'1', scan::End},   {'2', scan::Down}, {'3', scan::PgDn}, {'4', scan::Left},
        {'6', scan::Right}, {'7', scan::Home}, {'8', scan::Up},   {'9', scan::PgUp}};
    if (shift && keypad && key.size() == 1)
        for (const auto& [digit, scanCode] : kDigits)
            if (key[0] == digit)
                key = ExtendedKey(scanCode);
    const bool shiftMove = shift && IsMarkingMove(key);
    if (shiftMove && !m.marking) {
        m.marking = true;
        m.fresh = true;
        m.highlight = -1;
        m.anchorLine = e.cursorLine;
        m.anchorColumn = e.cursorColumn;
        m.anchorFirstLine = e.firstLine;
        m.anchorFirstColumn = e.firstColumn;
    }
    if (key == keys::CtrlY) {
        const std::string& line = e.lines[static_cast<size_t>(e.cursorLine)];
        m.valid = true;
        Copy(m, e, {e.cursorLine, 1, e.cursorLine, static_cast<int>(line.size())}, true);
        m.marking = false;
    } else if (m.marking && (!shiftMove || e.pasteRequest != 0)) {
        if (key == keys::Esc) {
            m.marking = false;
            key = kHandledKey;
        } else if (!(key.empty() || key == kMouseKey || key == keys::F(1)) || e.pasteRequest != 0) {
            // A click in the text copies the block marked before it moved the cursor.
            Copy(m, e, Marked(m, key == kMarkingClickKey ? markedAt : e), m.valid);
            if (key == keys::Del || (shift && keypad && key == ".")) {
                Cut(m, e);
                key = kHandledKey;
            }
            m.marking = false;
        }
    }
    if (!m.marking) {
        if (key == keys::F(10) && m.bufferFull)
            Print(m);
        if (e.pasteRequest != 0 || (shift && (key == keys::Ins || (keypad && key == "0")))) {
            Paste(m, e);
            key = kHandledKey;
        }
    }
    return key;
}

// ---- The run ----------------------------------------------------------------------------------

Editor Observe(const EditorRun& run) {
    Editor e;
    e.lines = run.lines;
    e.cursorLine = run.record.CursorLine;
    e.cursorColumn = run.record.CursorColumn;
    e.firstLine = run.record.FirstLine;
    e.firstColumn = run.record.FirstColumn;
    e.lastLine = run.record.LastLine;
    e.changed = run.record.Changed;
    e.status = run.record.Status;
    e.pasteRequest = run.record.PasteRequest;
    e.bells = run.pc.bells();
    return e;
}

Lines BufferRows(const CopyBuffer& b) {
    Lines rows;
    for (int16_t i = 0; i < b.rows; ++i)
        rows.push_back(
            b.cells.substr(static_cast<size_t>(i * b.width), static_cast<size_t>(b.width)));
    return rows;
}

struct Totals {
    long reads = 0, copies = 0, cuts = 0, pastes = 0, invalid = 0, drags = 0, clicks = 0,
         prints = 0, status2 = 0, refused = 0;
};

void RunModel(uint32_t seed, int steps, Totals& totals) {
    testing::ScratchDirectory dir;
    MachineSettings settings = HeadlessSettings();
    settings.lpt1 = "file:" + (dir / "LPT1.TXT");
    EditorRun run(0, kN + 1, settings);
    std::mt19937 random(seed);
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Lines text;
    for (int k = 1; k <= 30; ++k)
        text.push_back(k % 5 == 0 ? ""
                                  : editor_test::Words(static_cast<size_t>(pick(90)) + 1,
                                                       static_cast<char>('a' + k % 26)));
    text[7] = "      " + text[7]; // leading blanks for pastes to fill
    run.SetText(text);
    run.Open();

    static const uint8_t kMoves[] = {scan::End,      scan::Down,     scan::PgDn, scan::Left,
                                     scan::Right,    scan::Home,     scan::Up,   scan::PgUp,
                                     scan::CtrlLeft, scan::CtrlRight};
    Model m;
    bool buttonDown = false;
    for (int i = 0; i < steps; ++i) {
        // The event of this read.
        std::string key;
        bool shift = false;
        bool keypad = false; // a digit, "." or "0" of the keypad, not of the main block
        MouseEvent mouse = MouseEvent::None;
        int row = 0, column = 0;
        const int r = pick(100);
        if (r < 12) {
            mouse = buttonDown ? (chance(30) ? MouseEvent::Release : MouseEvent::Move)
                               : MouseEvent::Press;
            row = kTopRow + pick(kRows);
            column = kLeftColumn + pick(kColumns);
        } else if (r < 45) {
            key = ExtendedKey(kMoves[pick(10)]);
            shift = chance(70);
        } else if (r < 50) {
            key = std::string(1, static_cast<char>('1' + pick(9)));
            shift = chance(80);
            keypad = chance(70);
        } else if (r < 62) {
            key = std::string(1, static_cast<char>('a' + pick(26)));
            shift = chance(20);
        } else {
            static const std::string kOthers[] = {
                keys::Del,  ".",         keys::Esc, keys::F(1), keys::F(9),  keys::F(10),
                keys::F(2), keys::CtrlY, keys::Ins, "0",        keys::Enter, keys::Backspace,
                " ",        keys::CtrlY};
            key = kOthers[pick(static_cast<int>(std::size(kOthers)))];
            shift = chance(key == keys::Ins || key == "0" || key == "." ? 70 : 20);
            keypad = (key == "0" || key == ".") && chance(70);
        }
        if (mouse == MouseEvent::Release) {
            row = m.lastRow;
            column = m.lastColumn;
        }
        if (mouse == MouseEvent::None && chance(3))
            run.record.PasteRequest = -1;

        // The model's prediction.
        Editor expected = Observe(run);
        const int bellsBefore = expected.bells;
        const Model before = m;
        const std::string expectedKey =
            ModelRead(m, expected, key, shift, keypad, mouse, row, column);

        // The editor reads the event.
        run.pc.keyboard().shiftState = shift ? shift::kLeftShift : uint8_t{0};
        if (!key.empty())
            run.pc.keyboard().Push(keypad ? keys::Keypad(key[0]) : editor_test::KeyOf(key));
        if (mouse != MouseEvent::None) {
            run.pc.mouse().MoveTo(editor_test::CellX(column), editor_test::CellY(row));
            if (mouse == MouseEvent::Press)
                run.pc.mouse().SetButton(0, true);
            if (mouse == MouseEvent::Release)
                run.pc.mouse().SetButton(0, false);
            buttonDown = mouse != MouseEvent::Release;
        }
        const std::string got = run.Step("");
        run.pc.keyboard().shiftState = 0;
        ++totals.reads;

        const std::string where = "seed " + std::to_string(seed) + ", read #" + std::to_string(i) +
                                  " key " + Show({key}) + (keypad ? " of the keypad" : "") +
                                  (shift ? " with Shift" : "") + ", mouse " +
                                  std::to_string(static_cast<int>(mouse)) + " at " +
                                  std::to_string(row) + ":" + std::to_string(column);
        const EditorRecord& rec = run.record;
        ASSERT_EQ(Show({got}), Show({expectedKey})) << where;
        ASSERT_EQ(rec.CursorLine, expected.cursorLine) << where;
        ASSERT_EQ(rec.CursorColumn, expected.cursorColumn) << where;
        ASSERT_EQ(rec.FirstLine, expected.firstLine) << where;
        ASSERT_EQ(rec.FirstColumn, expected.firstColumn) << where;
        for (int k = 1; k <= kN; ++k)
            ASSERT_EQ(Show({run.lines[static_cast<size_t>(k)]}),
                      Show({expected.lines[static_cast<size_t>(k)]}))
                << where << ": line " << k;
        ASSERT_EQ(rec.LastLine, expected.lastLine) << where;
        ASSERT_EQ(rec.Changed, expected.changed) << where;
        ASSERT_EQ(rec.Status, expected.status) << where;
        ASSERT_EQ(rec.PasteRequest, 0) << where;
        ASSERT_EQ(run.pc.bells(), expected.bells) << where;
        ASSERT_EQ(rec.BlockTop, m.blockTop) << where;
        ASSERT_EQ(rec.BlockLeft, m.blockLeft) << where;
        ASSERT_EQ(rec.BlockBottom, m.blockBottom) << where;
        ASSERT_EQ(rec.BlockRight, m.blockRight) << where;
        ASSERT_EQ(rec.BlockValid, m.blockValid) << where;
        ASSERT_EQ(rec.BufferFull, m.bufferFull ? -1 : 0) << where;
        ASSERT_EQ(Show(BufferRows(run.state.copyBuffer)), Show(m.rows)) << where;
        ASSERT_EQ(run.state.copyBuffer.characters, m.characters) << where;
        ASSERT_EQ(run.state.CopyText, m.copyText) << where;
        ASSERT_EQ(run.state.marking.active, m.marking) << where;
        ASSERT_EQ(rec.Highlight, m.highlight) << where;

        totals.copies += rec.BlockTop != before.blockTop || m.rows != before.rows ? 1 : 0;
        totals.invalid += m.blockValid == 0 && before.blockValid != 0 ? 1 : 0;
        totals.cuts += expectedKey == kHandledKey && key == keys::Del ? 1 : 0;
        totals.pastes += expected.changed == -1 && got == kHandledKey && key != keys::Del ? 1 : 0;
        totals.drags += mouse == MouseEvent::Move ? 1 : 0;
        totals.clicks += got == kMarkingClickKey ? 1 : 0;
        totals.prints += got == keys::F(10) && m.bufferFull ? 1 : 0;
        totals.status2 += expected.status == 2 ? 1 : 0;
        totals.refused += expected.bells > bellsBefore ? 1 : 0;

        // The editor processes the key it handed back; nothing more waits.
        const int16_t lineBefore = rec.CursorLine;
        const std::string next = run.Step(got);
        ASSERT_EQ(next, "") << where << ": the processing call read a key";
        const bool crossing = IsKey(got, scan::Left) || IsKey(got, scan::Right) ||
                              IsKey(got, scan::CtrlLeft) || IsKey(got, scan::CtrlRight);
        if (crossing && run.record.CursorLine != lineBefore)
            m.valid = false; // a movement that went to another line
        if (!got.empty() && m.marking && m.fresh) {
            m.valid = true; // the first outline
            m.fresh = false;
        }
        if (!m.marking)
            m.highlight = 0;
        ASSERT_EQ(run.record.Highlight, m.highlight) << where << ", after processing";
        ASSERT_EQ(run.state.marking.active, m.marking) << where << ", after processing";
        // The note screen's record is left alone between calls; Status is only ever raised.
        run.record.Status = 0;
    }
    run.pc.printer().Finish();
    EXPECT_EQ(testing::ReadBytes(dir / "LPT1.TXT"), m.printed) << "seed " << seed;
}

TEST(BlockModelTest, RandomKeysAndMouseActionsFollowTheRules) {
    Totals totals;
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        RunModel(seed, 2000, totals);
        if (HasFatalFailure())
            return;
    }
    std::printf("[ model    ] %ld reads: %ld copies (%ld invalid), %ld cuts, %ld pastes, %ld drag "
                "moves, %ld marking clicks, %ld prints, %ld with Status 2, %ld refused\n",
                totals.reads, totals.copies, totals.invalid, totals.cuts, totals.pastes,
                totals.drags, totals.clicks, totals.prints, totals.status2, totals.refused);
    // The sequences reach every rule this test is about.
    EXPECT_GT(totals.copies, 100);
    EXPECT_GT(totals.invalid, 0);
    EXPECT_GT(totals.cuts, 20);
    EXPECT_GT(totals.pastes, 20);
    EXPECT_GT(totals.clicks, 10);
    EXPECT_GT(totals.prints, 5);
}

} // namespace
} // namespace qb
