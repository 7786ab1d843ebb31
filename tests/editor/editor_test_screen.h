// Test helpers for the note editor on a headless machine: a run that owns the machine, the
// toolkit, the editor's state, a 160-entry line array and the record as the note screen sets
// it, and a decoder that reads text cells back from display memory.
#pragma once

#include "editor_record.h"
#include "editor_state.h"
#include "headless_machine.h"
#include "note_editor.h"
#include "support.h"
#include "toolkit.h"
#include "video/system_fonts.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qb::editor_test {

// The character of the text cell (row, column), both 1-based, drawn in fg on bg; -1 when the
// cell holds any other colour or a pattern that is no glyph of the system set. Codes that
// share a glyph (0, 32 and 255 are all blank) read as the printable one.
inline int CellCode(const Vga& vga, int row, int column, int fg, int bg) {
    static const std::map<std::array<uint8_t, 16>, int> kGlyphs = [] {
        std::map<std::array<uint8_t, 16>, int> glyphs;
        auto add = [&glyphs](int code) {
            std::array<uint8_t, 16> g{};
            for (int r = 0; r < 16; ++r)
                g[static_cast<size_t>(r)] = kSystemFont8x16[static_cast<size_t>(code * 16 + r)];
            glyphs.emplace(g, code);
        };
        for (int code = 32; code < 127; ++code)
            add(code);
        for (int code = 0; code < 256; ++code)
            add(code);
        return glyphs;
    }();
    std::array<uint8_t, 16> g{};
    for (int r = 0; r < 16; ++r) {
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            const uint8_t colour = vga.Pixel(8 * (column - 1) + k, 16 * (row - 1) + r);
            if (colour == fg && fg != bg)
                bits = static_cast<uint8_t>(bits | (0x80 >> k));
            else if (colour != bg)
                return -1;
        }
        g[static_cast<size_t>(r)] = bits;
    }
    const auto found = kGlyphs.find(g);
    return found == kGlyphs.end() ? -1 : found->second;
}

// `count` cells from (row, column) as text; a cell that does not decode reads as '#'.
inline std::string CellsText(const Vga& vga, int row, int column, int count, int fg, int bg) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int code = CellCode(vga, row, column + i, fg, bg);
        text += code < 0 ? '#' : static_cast<char>(code);
    }
    return text;
}

// True when every pixel of the cell has the colour.
inline bool CellIs(const Vga& vga, int row, int column, uint8_t colour) {
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
            if (vga.Pixel(8 * (column - 1) + k, 16 * (row - 1) + r) != colour)
                return false;
    return true;
}

// The BIOS key of a key text: one character, or a zero byte and a scan code.
inline BiosKey KeyOf(const std::string& keyText) {
    if (keyText.size() == 2 && keyText[0] == '\0')
        return BiosKey{0, static_cast<uint8_t>(keyText[1])};
    return BiosKey{keyText.empty() ? uint8_t{0} : static_cast<uint8_t>(keyText[0]), 0};
}

// The pixel at the middle of a text cell (row, column), both 1-based.
inline int CellX(int column) {
    return 8 * (column - 1) + 4;
}
inline int CellY(int row) {
    return 16 * (row - 1) + 8;
}

// Whether any pixel of the screen has the colour (read from the four planes at once).
inline bool AnyPixelOfColour(const Vga& vga, uint8_t colour) {
    for (int i = 0; i < Vga::kPlaneBytes; ++i) {
        uint8_t match = 0xFF;
        for (int p = 0; p < 4; ++p) {
            const uint8_t bits = vga.plane(p)[static_cast<size_t>(i)];
            match &= ((colour >> p) & 1) != 0 ? bits : static_cast<uint8_t>(~bits);
        }
        if (match != 0)
            return true;
    }
    return false;
}

struct EditorRun {
    explicit EditorRun(int16_t wrapColumn = 77, size_t lineCount = 160,
                       MachineSettings settings = HeadlessSettings())
        : pc(LocalTime{1993, 1, 5, 9, 0, 0, 0}, std::move(settings)),
          tk(pc, QUILLBOOK_TEST_DATA_DIR), lines(lineCount) {
        pc.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
        record = NoteWindowRecord();
        record.WrapColumn = wrapColumn;
        MouseReset(tk);
    }

    void SetText(const std::vector<std::string>& text) {
        for (auto& line : lines)
            line.clear();
        for (size_t i = 0; i < text.size(); ++i)
            lines[i + 1] = text[i];
    }

    // Lines 1 ... LastLine.
    std::vector<std::string> Text() const {
        return std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + record.LastLine);
    }

    void Call(EditAction a) {
        action = a;
        EditNote(tk, state, lines, key, action, record);
    }
    void Open() {
        key.clear();
        Call(EditAction::Open);
    }
    // One Step with the key given; returns the key the editor read next.
    std::string Step(const std::string& k) {
        key = k;
        Call(EditAction::Step);
        return key;
    }
    void Steps(const std::vector<std::string>& keys) {
        for (const std::string& k : keys)
            Step(k);
    }

    // A key as the note screen passes keys on: read by the editor from the BIOS buffer with
    // Shift held or not (so that the marking and block keys see it), then processed by the
    // next call. Returns the key as the editor handed it back after reading it.
    std::string Press(const std::string& keyText, bool shift = false) {
        return Press(KeyOf(keyText), shift);
    }
    // The same for a key given with its scan code (a keypad digit's, keys::Keypad).
    std::string Press(BiosKey biosKey, bool shift = false) {
        pc.keyboard().shiftState = shift ? shift::kLeftShift : uint8_t{0};
        pc.keyboard().Push(biosKey);
        const std::string handedBack = Step(key);
        pc.keyboard().shiftState = 0;
        Step(handedBack);
        return handedBack;
    }
    std::string ShiftPress(const std::string& keyText) { return Press(keyText, true); }

    // The pointer moved to the middle of the text cell (row, column) with the left button down
    // or up, then one call: the editor reads the mouse. Returns the key handed back, which the
    // next call processes.
    std::string Mouse(int row, int column, bool down) {
        pc.mouse().MoveTo(CellX(column), CellY(row));
        pc.mouse().SetButton(0, down);
        return Step(key);
    }
    // One more call with the key handed back last: it is processed, and the mouse read again.
    std::string Settle() { return Step(key); }

    // The window's text row (0-based) as the screen shows it.
    std::string ShownRow(int row) {
        return CellsText(pc.vga(), record.TopRow + row, record.LeftColumn, record.Columns, 7, 0);
    }
    // The same row as the text says it should look.
    std::string ExpectedRow(int row) const {
        std::string text;
        const size_t line = static_cast<size_t>(record.FirstLine + row);
        if (line < lines.size() && record.FirstColumn - 1 < static_cast<int>(lines[line].size()))
            text = lines[line].substr(static_cast<size_t>(record.FirstColumn - 1),
                                      static_cast<size_t>(record.Columns));
        text.resize(static_cast<size_t>(record.Columns), ' ');
        for (char& c : text) {
            if (c == '\0' || c == '\xFF')
                c = ' '; // blank glyphs read back as blanks
        }
        return text;
    }

    HeadlessMachine pc;
    Toolkit tk;
    EditorState state;
    std::vector<std::string> lines;
    EditorRecord record;
    std::string key;
    EditAction action = EditAction::Open;
};

} // namespace qb::editor_test
