// Small routines both programs share: mouse driver access behind a presence flag, BIOS
// keyboard buffer tricks, the tick counter and tick pauses, DOS file searches and deletion
// that fail quietly (0 results and the file error number, never a message), and the text and
// line-list routines of the note editor. Texts are code page 437 bytes; positions are 1-based;
// truth values are -1 and 0. A routine changes an argument only where it says so.
#pragma once

#include "machine.h"
#include "toolkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// ---- Mouse: while the presence flag is 0 every routine but MouseReset does nothing and
// reports zeros.

// -1 when a mouse driver is installed (it is reset), else 0; sets the presence flag.
int16_t MouseReset(Toolkit& tk);
void MouseShow(Toolkit& tk);
void MouseHide(Toolkit& tk);
// Pointer position in pixels and the button bits (bit 0 left, 1 right, 2 middle).
void MouseState(Toolkit& tk, int16_t& x, int16_t& y, int16_t& buttons);
// For button 1 (left), 2 (right) or 3 (middle): the buttons now down, the presses since the
// last call (the driver's count starts again) and the position of the last press.
void MousePressInfo(Toolkit& tk, int16_t button, int16_t& status, int16_t& count, int16_t& x,
                    int16_t& y);
// The wheel's notches since the last call (positive: rolled towards the user).
int16_t MouseWheel(Toolkit& tk);
// The suite's settings files in the current directory, which both programs read at start-up.
inline constexpr const char* kColourModeFile = "COLORMOD.DAT";
inline constexpr const char* kFontTypeFile = "FONTTYPE.DAT";
// Sets the colour mode from COLORMOD.DAT's first item ("1" when the file is missing) and
// returns FONTTYPE.DAT's first number as the font number (1 when the file is missing).
int16_t ReadSuiteSettings(Toolkit& tk);
// The software pointer's colours: -1 keeps the screen's colour, -2 inverts it.
void MousePointer(Toolkit& tk, int16_t foreground, int16_t background);

// ---- Keyboard buffer.

void FlushKeys(Machine& pc);
// Replaces the buffer's contents by the keys of a key text (a zero byte and the next byte make
// one extended key). Only the first 15 keys fit and are kept; an empty text changes nothing.
void StuffKeys(Machine& pc, const std::string& keys);
// The waiting key left in the buffer (after taking in the host's input, as every key read
// does): 0 for none, its character code, or minus its scan code when the character code is 0.
int16_t KeyPeek(Machine& pc);
// -1 while either Shift key is held, else 0: the shift state as the last input left it.
int16_t ShiftDown(Machine& pc);

// ---- Clock.

// The BIOS tick counter: ticks since midnight, about 18.2 a second.
int32_t TickCount(Machine& pc);
// Waits until the tick counter's low byte has changed n times (between n - 1 and n ticks);
// n <= 0 returns at once. The machine rests between looks; it never spins.
void PauseTicks(Machine& pc, int16_t n);

// ---- Files. An empty name or one longer than 64 characters fails like a missing file.

// -1 when a file matches the name, which may hold wildcards, else 0.
int16_t FileExists(Machine& pc, const std::string& name);
// The number of files matching the pattern; 0 when none (no error) or on a failure.
int16_t CountFiles(Machine& pc, const std::string& pattern);
// For the k-th file matching the pattern in entry 0 (k = 1, 2, ...), the name in the first 12
// bytes of entry k, padded with blanks. Stops at the end of the list; an entry shorter than 12
// bytes stops it with an error.
void ListFiles(Machine& pc, std::vector<std::string>& list);
// Deletes one file (no wildcards); a failure only sets the file error number.
void DeleteFile(Machine& pc, const std::string& name);

// ---- Texts and integers.

int16_t TextLength(const std::string& text);
// Code of the first byte, -1 for an empty text.
int16_t FirstCode(const std::string& text);
// Number of leading bytes that are a space or a zero byte.
int16_t LeadingBlanks(const std::string& text);
// -1 when the text is empty or holds only spaces and zero bytes, else 0.
int16_t IsBlank(const std::string& text);
// a-z to A-Z in place.
void UpperCase(std::string& text);
// The text without leading and trailing spaces and zero bytes.
std::string TrimBlanks(const std::string& text);
// Position of the first byte from `start` on that equals a byte of the set (a-z compared as
// A-Z); 0 when none, when start is outside the text or either text is empty.
int16_t FindFirstOf(int16_t start, const std::string& text, const std::string& set);
// Start of the last occurrence of the pattern ("?" matches any byte) that begins at or before
// the position; position -1, or one that would let the pattern run past the end, searches the
// whole text. 0 when none or the pattern is longer than the text; an empty pattern gives the
// end of the searched range + 1.
int16_t FindBack(int16_t position, const std::string& text, const std::string& pattern);
int16_t MaxOf(int16_t a, int16_t b);
int16_t MinOf(int16_t a, int16_t b);

// ---- Line lists (indexed from 0). A rotation reaching past the list's end does nothing.

// The highest index from n down to 1 whose text is not empty; 0 when none or n = 0.
int16_t LastUsedLine(int16_t n, const std::vector<std::string>& list);
// Entries k+1 ... k+n move to k ... k+n-1 and entry k's text goes to k+n (texts exchanged, not
// copied). n < 1 does nothing.
void RotateUp(std::vector<std::string>& list, int16_t k, int16_t n);
// Entries k ... k+n-1 move to k+1 ... k+n, the spare goes to k and the old text of entry k+n
// becomes the spare. n < 1 does nothing.
void RotateIn(std::vector<std::string>& list, int16_t k, std::string& spare, int16_t n);
// For `rows` entries from k on, the `width` bytes from the start column (blanks past a text's
// end), one row after another into the buffer (grown to rows x width bytes if shorter).
void BlockGet(const std::vector<std::string>& list, int16_t k, int16_t rows, int16_t startColumn,
              int16_t width, std::string& buffer);
// Fills the text, keeping its length, from the buffer at (row - 1) x length; bytes the buffer
// does not have stay as they were.
void BlockRow(int16_t row, std::string& text, const std::string& buffer);

} // namespace qb
