// What every print path of the calendar shares: the printer-ready test, the direct printer
// writer, the status windows shown while printing, the page frame of a printed note and the
// counted line output with its page gap, and the two small texts that turn a note file name
// into its printed date. Output is lines of code page 437 text on LPT1, each ended by CR LF;
// no form feed is ever sent.
//
// A print command is one print job (PrintJob): it names the job for the spooler, sends its
// lines, and ends it, so that the destination gets one job per command. Once a line fails to
// reach the printer, the rest of the job is dropped and the command tells the user.
#pragma once

#include "datebook.h"

#include <cstdint>
#include <string>

namespace qb {

// Every print path prints on LPT1.
inline constexpr int16_t kLpt1 = 1;

// The page frame: a separator line of 75 hyphens, the trailer line under every printed note,
// a page of 61 counted lines and the gap between pages (a separator, 8 empty lines, a
// separator), none of whose lines are counted.
inline const std::string kSeparatorLine(75, '-');
inline constexpr const char* kTrailerLine =
    "quillbook OPAL v5.0.0   Calendar/Notepad Print Utility";
inline constexpr int16_t kPageLines = 61;
inline constexpr int kPageGapEmptyLines = 8;

// The texts of the status windows, blanks as they stand.
inline constexpr const char* kPrintingNoteText = "Printing Note.           Please Wait !!";
inline constexpr const char* kNotReadyText = "Printer is not ready. Please correct !!";
inline constexpr const char* kNoNotesText = " No Notes Were Found For This Date !!";
// How long the not-ready and no-notes windows stay before the print is abandoned.
inline constexpr int16_t kPrintMessageTicks = 60;
// The window that says where the first print of a run went when `lpt1 = auto` chose the file,
// and how long it stays.
inline constexpr const char* kPrintedToFileText = "Printed To File LPT1.TXT";
inline constexpr int16_t kPrintedToFileTicks = 40;

// -1 when printer 1 (LPT1) is ready, 0 when not: a blank and then a backspace are printed
// through the BIOS printer service, and each must come back with a good status (busy and
// acknowledge do not count). One attempt per character, no waiting. A spooler behind LPT1 is
// not printed on: the state of its destination is asked instead, and must be good. There is
// no other printer: any other number reads not ready.
int16_t PrinterReady(Machine& pc, int16_t printer);

// Sends every character of the text through the BIOS printer service, each asked for a
// second time when the first attempt fails. `status` becomes -1 when all went out (also for
// an empty text), otherwise the number of characters sent before the one that failed twice.
void PrinterWrite(Machine& pc, int16_t printer, const std::string& text, int16_t& status);

// The part of a path after its last backslash; a path without one unchanged.
std::string NoteBaseName(const std::string& path);

// The date of a daily note file name: its first three characters, a blank, the day (one
// character when the name has 10 characters or fewer, else two), ", " and the two characters
// after the day. JAN593.NOT gives "JAN 5, 93", DEC2593.NOT "DEC 25, 93".
std::string NoteDateText(const std::string& fileName);

// The two places of the status window: over the main screen's calendar (date and range
// prints) and over the note screen's editor (Print All, Print Buffer).
enum class StatusPlace { MainScreen, NoteScreen };

// Draws the status window with its one line of text; it stays until the caller's screen
// redraws.
void ShowPrintStatus(Toolkit& tk, StatusPlace place, const std::string& text);

// The not-ready window for kPrintMessageTicks.
void ReportPrinterNotReady(Toolkit& tk, StatusPlace place);
// The printed-to-file window for kPrintedToFileTicks.
void ShowPrintedToFile(Toolkit& tk, StatusPlace place);
// The printed-to-file window, once in a run: when `lpt1 = auto` has sent output to its file
// (PrinterPort::TakeAutoFileNotice).
void ReportPrintedToFile(Toolkit& tk, StatusPlace place);

// One print command's job on LPT1. Made with the job's title, which the spooler shows; ended
// by End, or when it goes. A line that does not reach the printer fails the job: every later
// line is dropped.
class PrintJob {
public:
    PrintJob(Machine& pc, std::string title);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The printer-ready test, as a part of this job.
    bool Ready();
    // Prints the text and CR LF; false once the job has failed.
    bool Line(const std::string& text);
    // The bytes as they are, through PrinterWrite; a character that fails twice fails the job.
    void Write(const std::string& text);
    bool failed() const { return failed_; }

    // Ends the job; returns whether all of it reached the printer.
    bool End();
    // Leaves the job open for someone else to go on with and end (the editor's buffer
    // printing after Print Buffer).
    void HandOver();

private:
    Machine& pc_;
    std::string title_;
    bool failed_ = false;
    bool ended_ = false;
};

// Ends a print command's job and says how it went: the not-ready window when part of it did
// not reach the printer, else the printed-to-file window (ReportPrintedToFile).
void EndPrintCommand(Toolkit& tk, StatusPlace place, PrintJob& job);

// Prints the text as one line of the job and counts it; after every kPageLines counted lines
// (the counter then stands above kPageLines) the page gap follows and the counter starts
// again at 1.
void PrintCountedLine(PrintJob& job, const std::string& text, int16_t& counter);

// Prints one existing note file in the note block layout, every line counted: three empty
// lines, "Note Posted For: " and the note's date, a separator, the file's lines as stored (a
// line ends at CR LF, a lone LF or a lone CR; a final end-of-file mark is not text), a
// separator and the trailer line. With `pollEsc` one key is read after each line is read and
// before it is printed: Esc ends the block at once (its closing lines are not printed) and
// makes it return true; other keys are dropped. A file that cannot be read ends the program
// (FatalError).
bool PrintNoteBlock(Machine& pc, PrintJob& job, const std::string& file, int16_t& counter,
                    bool pollEsc);

} // namespace qb
