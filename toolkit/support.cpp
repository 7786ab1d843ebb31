// Mouse, keyboard, clock, file, text and line-list support routines.
#include "support.h"

#include "dos/text_file.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace qb {

namespace {

// The width of a name in a DOS listing (8.3 plus the dot).
constexpr size_t kListedNameBytes = 12;

bool IsBlankByte(char c) {
    return c == ' ' || c == '\0';
}

// Only the 26 unaccented letters change; bytes above 127, accented letters among them, come back
// as they are. One byte gives one byte, so positions found in an upper-cased copy hold for the
// original text.
char UpperByte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The name as DOS sees it. DOS is handed a zero-terminated copy of at most 64 characters, so
// a text longer than that (zero bytes included) never reaches it: it becomes the empty name,
// which every file routine treats as a missing file. In a name that fits, a zero byte ends
// it, as the terminator would.
std::string_view DosName(const std::string& name) {
    if (name.size() > kMaxDosNameLength)
        return {};
    // The result points into the caller's string and owns nothing, so it may be used only while
    // that string lives and is unchanged.
    const std::string_view view(name);
    // Without a zero byte, find gives npos and substr then takes the whole name.
    return view.substr(0, view.find('\0'));
}

// Caps a length or count at 32767. A plain cast would turn 40000 into -25536, which callers would
// take for a negative length.
int16_t Clamp16(size_t n) {
    return static_cast<int16_t>(std::min<size_t>(n, std::numeric_limits<int16_t>::max()));
}

} // namespace

// ---- Mouse ----------------------------------------------------------------------------------

int16_t MouseReset(Toolkit& tk) {
    MouseDriver& mouse = tk.pc.mouse();
    if (!mouse.installed) {
        tk.mousePresent = 0;
        return 0;
    }
    // The driver is reset before the flag is set; from here on the other mouse routines look only
    // at the flag and no longer ask whether a driver is installed.
    mouse.Reset();
    tk.mousePresent = -1;
    return -1;
}

void MouseShow(Toolkit& tk) {
    if (tk.mousePresent != 0)
        tk.pc.mouse().Show();
}

void MouseHide(Toolkit& tk) {
    if (tk.mousePresent != 0)
        tk.pc.mouse().Hide();
}

void MouseState(Toolkit& tk, int16_t& x, int16_t& y, int16_t& buttons) {
    // Cleared before the flag is tested, so the early return leaves zeros and not the caller's old
    // values.
    x = 0;
    y = 0;
    buttons = 0;
    if (tk.mousePresent == 0)
        return;
    // Input is taken in first, so that the state read next includes what has just arrived.
    tk.pc.Poll();
    uint16_t bits = 0;
    tk.pc.mouse().State(x, y, bits);
    buttons = static_cast<int16_t>(bits & 0x07);
}

void MousePressInfo(Toolkit& tk, int16_t button, int16_t& status, int16_t& count, int16_t& x,
                    int16_t& y) {
    status = 0;
    count = 0;
    x = 0;
    y = 0;
    if (tk.mousePresent == 0)
        return;
    tk.pc.Poll();
    // The driver numbers its buttons from 0 (left).
    const MousePress press = tk.pc.mouse().PressInfo(button - 1);
    status = static_cast<int16_t>(press.buttons & 0x07);
    count = static_cast<int16_t>(press.count);
    x = press.x;
    y = press.y;
}

int16_t MouseWheel(Toolkit& tk) {
    if (tk.mousePresent == 0)
        return 0;
    tk.pc.Poll();
    return tk.pc.mouse().TakeWheel();
}

int16_t ReadSuiteSettings(Toolkit& tk) {
    Machine& pc = tk.pc;
    // The default goes in first and stays when the file is missing. It also replaces a mode set
    // earlier, so a second call does not keep the old one.
    tk.colourMode = "1";
    if (FileExists(pc, kColourModeFile) != 0) {
        TextFile file;
        file.Open(pc.files(), kColourModeFile, TextFile::Mode::Read);
        tk.colourMode = file.ReadField();
        file.Close();
    }
    int16_t fontNumber = 1;
    if (FileExists(pc, kFontTypeFile) != 0) {
        TextFile file;
        file.Open(pc.files(), kFontTypeFile, TextFile::Mode::Read);
        fontNumber = file.ReadNumber();
        file.Close();
    }
    return fontNumber;
}

void MousePointer(Toolkit& tk, int16_t foreground, int16_t background) {
    if (tk.mousePresent != 0)
        tk.pc.mouse().SetPointer(foreground, background);
}

// ---- Keyboard -------------------------------------------------------------------------------

void FlushKeys(Machine& pc) {
    pc.FlushKeys();
}

void StuffKeys(Machine& pc, const std::string& keys) {
    pc.StuffKeys(keys);
}

// The sign tells the two kinds of key apart: the letter A gives 65, while the Up arrow, character
// 0 and scan code 72, gives -72. The key is not consumed, so repeated calls report the same one
// until something reads or flushes it.
int16_t KeyPeek(Machine& pc) {
    const std::optional<BiosKey> key = pc.PeekKey();
    if (!key)
        return 0;
    if (key->character != 0)
        return key->character;
    return static_cast<int16_t>(-key->scan);
}

int16_t ShiftDown(Machine& pc) {
    pc.Poll();
    return (pc.keyboard().shiftState & (shift::kLeftShift | shift::kRightShift)) ? -1 : 0;
}

// ---- Clock ----------------------------------------------------------------------------------

int32_t TickCount(Machine& pc) {
    return static_cast<int32_t>(pc.TickCount());
}

void PauseTicks(Machine& pc, int16_t n) {
    // A loop on the tick counter alone: the machine rests between its reads until the next
    // tick, so the pause costs one wake-up a tick.
    if (n <= 0)
        return;
    int changes = 0;
    // The low byte is enough because the loop tests for a difference, not for a larger value: the
    // step from 255 to 0 counts as one change, and so does the counter's return to zero at
    // midnight. Ticks that pass together between two reads count once.
    uint8_t last = static_cast<uint8_t>(pc.TickCount());
    while (changes < n) {
        const auto now = static_cast<uint8_t>(pc.TickCount());
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

// ---- Files ----------------------------------------------------------------------------------

int16_t FileExists(Machine& pc, const std::string& name) {
    return pc.files().FileExists(DosName(name)) ? -1 : 0;
}

// Walks the whole search and counts the matches. Running out of matches is the normal end and
// clears the error number; a different failure discards the count so far, so 0 with an error set
// means failure and 0 without one means no match.
int16_t CountFiles(Machine& pc, const std::string& pattern) {
    DosFiles& files = pc.files();
    FileSearch search;
    int16_t result = files.FindFirst(DosName(pattern), search);
    size_t count = 0;
    while (result == kDosOk) {
        ++count;
        result = files.FindNext(search);
    }
    if (result == kDosFileNotFound || result == kDosNoMoreFiles) {
        files.SetFileError(kDosOk);
        return Clamp16(count);
    }
    files.SetFileError(result);
    return 0;
}

void ListFiles(Machine& pc, std::vector<std::string>& list) {
    if (list.empty())
        return;
    DosFiles& files = pc.files();
    FileSearch search;
    int16_t result = files.FindFirst(DosName(list[0]), search);
    // Entry 0 holds the pattern, so the names start at entry 1.
    for (size_t k = 1; result == kDosOk; ++k) {
        // Entries past the list's end are never written: the caller counted first.
        if (k >= list.size())
            break;
        std::string& entry = list[k];
        // The copy below writes 12 bytes into the entry without growing it, so a shorter entry
        // would be overrun. Names stored before this point stay in the list.
        if (entry.size() < kListedNameBytes) {
            files.SetFileError(kDosGeneralFailure);
            return;
        }
        std::string name = search.name.substr(0, kListedNameBytes);
        // A.TXT gets seven blanks behind it. Bytes of the entry past the twelfth keep their old
        // contents.
        name.resize(kListedNameBytes, ' ');
        std::copy(name.begin(), name.end(), entry.begin());
        result = files.FindNext(search);
    }
    // Leaving the loop because the list is full also ends here, with the result still kDosOk, so a
    // list too short for all matches reports no error.
    files.SetFileError(result == kDosNoMoreFiles || result == kDosFileNotFound ? kDosOk : result);
}

void DeleteFile(Machine& pc, const std::string& name) {
    DosFiles& files = pc.files();
    // The wildcard test sees the name as cut at its zero byte, so a star or question mark behind
    // that byte does not block the delete.
    const std::string_view dosName = DosName(name);
    // The delete service takes one file name; a pattern names no file.
    if (HasWildcards(dosName)) {
        files.SetFileError(kDosFileNotFound);
        return;
    }
    files.Delete(dosName);
}

// ---- Texts and integers -----------------------------------------------------------------------

int16_t TextLength(const std::string& text) {
    return Clamp16(text.size());
}

int16_t FirstCode(const std::string& text) {
    // The step through uint8_t keeps codes 128 to 255 positive: byte E4 hex gives 228, not -28.
    // That leaves -1 to mean an empty text alone.
    return text.empty() ? int16_t{-1} : static_cast<int16_t>(static_cast<uint8_t>(text[0]));
}

int16_t LeadingBlanks(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankByte);
    return Clamp16(static_cast<size_t>(first - text.begin()));
}

int16_t IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), IsBlankByte) ? -1 : 0;
}

void UpperCase(std::string& text) {
    for (char& c : text)
        c = UpperByte(c);
}

std::string TrimBlanks(const std::string& text) {
    // In a text of blanks only, the forward search stops at the end and the backward one at the
    // beginning, so first is not below last and the result is empty. For " ab " they stand at
    // offsets 1 and 3, which gives "ab".
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankByte);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankByte).base();
    return first < last ? std::string(first, last) : std::string();
}

int16_t FindFirstOf(int16_t start, const std::string& text, const std::string& set) {
    if (text.empty() || set.empty() || start < 1 || static_cast<size_t>(start) > text.size())
        return 0;
    // Upper-casing works in place, so it is done on a copy; the text's bytes are converted one at
    // a time as they are compared.
    std::string upperSet = set;
    UpperCase(upperSet);
    for (size_t i = static_cast<size_t>(start) - 1; i < text.size(); ++i) {
        if (upperSet.find(UpperByte(text[i])) != std::string::npos)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t FindBack(int16_t position, const std::string& text, const std::string& pattern) {
    // Signed 64-bit lengths keep the sums below from overflowing 16 bits and let the start
    // position go down to 0 or below without wrapping.
    const int64_t textLength = static_cast<int64_t>(text.size());
    const int64_t patternLength = static_cast<int64_t>(pattern.size());
    if (patternLength > textLength)
        return 0;
    // The last start the search may report.
    int64_t lastStart = position;
    // For "ab" in "abcab", position 5 would need a sixth byte, so the search starts at 5 - 2 + 1 =
    // 4 and matches there. Position 3 fits, and the search steps down from 3 to the match at 1.
    if (position == -1 || position + patternLength - 1 > textLength)
        lastStart = textLength - patternLength + 1;
    // An empty pattern matches at once: with -1 and five bytes of text the result is 6, with
    // position 3 it is 3. A negative start gives 0.
    if (patternLength == 0)
        return static_cast<int16_t>(std::max<int64_t>(lastStart, 0));
    for (int64_t s = lastStart; s >= 1; --s) {
        bool match = true;
        for (int64_t i = 0; i < patternLength && match; ++i) {
            const char p = pattern[static_cast<size_t>(i)];
            match = p == '?' || p == text[static_cast<size_t>(s - 1 + i)];
        }
        if (match)
            return static_cast<int16_t>(s);
    }
    return 0;
}

int16_t MaxOf(int16_t a, int16_t b) {
    return std::max(a, b);
}

int16_t MinOf(int16_t a, int16_t b) {
    return std::min(a, b);
}

// ---- Line lists -------------------------------------------------------------------------------

int16_t LastUsedLine(int16_t n, const std::vector<std::string>& list) {
    if (list.empty())
        return 0;
    // The start is held to the last index the list has, so n may exceed its size. Entry 0 is not
    // looked at.
    for (int i = std::min<int>(n, static_cast<int>(list.size()) - 1); i >= 1; --i) {
        if (!list[static_cast<size_t>(i)].empty())
            return static_cast<int16_t>(i);
    }
    return 0;
}

void RotateUp(std::vector<std::string>& list, int16_t k, int16_t n) {
    // The rotation touches n + 1 entries, the last at index k + n, which must therefore lie inside
    // the list.
    if (n < 1 || k < 0 || static_cast<size_t>(k) + n >= list.size())
        return;
    const auto first = list.begin() + k;
    // With A, B, C from entry k on and n = 2, the order becomes B, C, A.
    std::rotate(first, first + 1, first + n + 1);
}

void RotateIn(std::vector<std::string>& list, int16_t k, std::string& spare, int16_t n) {
    if (n < 1 || k < 0 || static_cast<size_t>(k) + n >= list.size())
        return;
    const auto first = list.begin() + k;
    // With A, B, C from entry k on and n = 2, this gives C, A, B; the swap then puts the spare in
    // C's place and hands C back through the spare.
    std::rotate(first, first + n, first + n + 1); // entry k+n comes to k
    std::swap(list[static_cast<size_t>(k)], spare);
}

void BlockGet(const std::vector<std::string>& list, int16_t k, int16_t rows, int16_t startColumn,
              int16_t width, std::string& buffer) {
    if (rows < 1 || width < 1 || startColumn < 1 || k < 0)
        return;
    const size_t total = static_cast<size_t>(rows) * static_cast<size_t>(width);
    // A longer buffer is not shortened, so bytes past rows x width keep their old contents.
    if (buffer.size() < total)
        buffer.resize(total, ' ');
    for (int r = 0; r < rows; ++r) {
        const size_t index = static_cast<size_t>(k) + static_cast<size_t>(r);
        // Entries past the list's end read as this empty line and give a row of blanks. It is
        // declared outside the choice below so that the reference stays valid for the whole row.
        const std::string empty;
        const std::string& line = index < list.size() ? list[index] : empty;
        for (int c = 0; c < width; ++c) {
            const size_t column = static_cast<size_t>(startColumn) - 1 + static_cast<size_t>(c);
            // Rows lie end to end without separators: with width 10, row 2 and column 3, both
            // counted from 0, go to byte 23.
            buffer[static_cast<size_t>(r) * width + c] = column < line.size() ? line[column] : ' ';
        }
    }
}

void BlockRow(int16_t row, std::string& text, const std::string& buffer) {
    if (row < 1 || text.empty())
        return;
    // The text's length serves as the row width, so it must equal the width BlockGet was given or
    // the rows come out shifted. With ten bytes, row 3 starts at byte 20.
    const size_t start = static_cast<size_t>(row - 1) * text.size();
    for (size_t i = 0; i < text.size() && start + i < buffer.size(); ++i)
        text[i] = buffer[start + i];
}

} // namespace qb
