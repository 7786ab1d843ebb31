// The calendar program's program-wide state: the settings read at start-up, the mode, the
// selected date, the day-cell table of the grid drawn last, the main loop's pending command,
// the clock's last-shown time, and the note editor's record and memory. One Datebook exists
// per run; it owns the program's toolkit state and lives until the program ends.
#pragma once

#include "calendar_dates.h"
#include "editor_record.h"
#include "editor_state.h"
#include "toolkit.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// Cells of the month grid: entry i holds the top-left corner and day number of day i + 1;
// entries past the month's last day are 0 (no cell). Entry 42 is never filled.
struct DayCells {
    static constexpr size_t kEntries = 43;
    std::array<int16_t, kEntries> x{};
    std::array<int16_t, kEntries> y{};
    std::array<int16_t, kEntries> day{};
};

// Pacing of a left button held down over the main screen: a held button steps like a held
// key, a first repeat after kFirstRepeatMicros and then one every kRepeatMicros. The main
// loop arms it when it takes a command from a click and disarms it once the button is seen up.
struct HeldClick {
    static constexpr int64_t kFirstRepeatMicros = 500000;
    static constexpr int64_t kRepeatMicros = 100000;
    bool armed = false;
    int64_t dueMicros = 0; // monotonic time from which the held button counts again
    int repeats = 0;       // repeats taken since the press
};

// The function-key table's entries by the note screen's command each one is (entry k is Fk).
inline constexpr size_t kFunctionKeyEntries = 8;
namespace note_key {
inline constexpr size_t kSave = 1;
inline constexpr size_t kClear = 2;
inline constexpr size_t kDelete = 3;
inline constexpr size_t kCopy = 4;
inline constexpr size_t kPaste = 5;
inline constexpr size_t kPrint = 6;
// F7=Dial has the editor copy a marking in progress; the editor then hands back F8, which
// dials the copied text.
inline constexpr size_t kDial = 7;
inline constexpr size_t kDialCopied = 8;
} // namespace note_key

struct Datebook {
    // dataDir: the suite's data folder (Toolkit::dataDir).
    Datebook(Machine& machine, std::string dataDir) : tk(machine, std::move(dataDir)) {}

    Machine& pc() { return tk.pc; }

    Toolkit tk;

    // FONTTYPE.DAT's number: every font load of the program, except the grid's cells (font 1).
    int16_t fontNumber = 1;
    // Put in front of every note file name; empty, so notes live in the current directory.
    std::string notesPrefix;
    // Entry k (1-8): the key text of Fk, keys::F(k); note_key names the entries.
    std::array<std::string, kFunctionKeyEntries + 1> functionKeys;
    // The command line's text, the name as given (CommandLineText): the note file of
    // single-note mode.
    std::string commandLine;
    // 1 in single-note mode, else 0.
    int16_t singleNote = 0;
    // The day the main screen works on; 0, 0, 0 in single-note mode.
    Date selected;
    DayCells cells;
    // The main loop's pending command: "", one character, or a zero byte and a scan code.
    std::string keyText;
    // The time of day (HH:MM:SS) when the clock was last drawn, and the clock's own text.
    std::string lastShownTime;
    std::string clockText;
    // The glyph rows that the clock's cells in the header show, 16 bytes a cell: ShowClock
    // draws only the cells from the first that differs. Empty when the clock's place was
    // drawn anew (DrawMainScreen); whatever else draws over it must empty it too.
    std::vector<uint8_t> clockCells;

    HeldClick heldClick;

    // Where the unsaved text of a note went when the program had to end while editing it (the
    // words told on the standard error), for the message that ends the program.
    std::string rescueMessage;

    // A Print Buffer job waits for the editor's block printing, which the editor does when it
    // reads the F10 placed for it; the job ends when the editor hands F10 back.
    bool bufferPrintOpen = false;

    // The dialer that F7=Dial starts on this program's console: found beside datebook, in the
    // build tree, then along PATH.
    std::string dialerProgram = "callout";

    // The note editor's record and its own memory (copy buffer, CopyText, typing mode). Both
    // outlive every visit of the note screen, so the cursor, the view, the typing mode and
    // the last block carry over from one note to the next.
    EditorRecord editorRecord;
    EditorState editorState;
};

} // namespace qb
