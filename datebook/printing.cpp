// The printer-ready test, the direct writer, the status windows, the page frame and the note
// block.
#include "printing.h"

#include "bios/key_texts.h"
#include "dos/dos_text.h"
#include "host/program_end.h"
#include "support.h"
#include "windows.h"

#include <optional>
#include <string>
#include <utility>

namespace qb {

namespace {

// One character through the BIOS printer service of the printer; its status good.
bool PutChar(Machine& pc, int16_t printer, char c) {
    // Any other printer number fails here before the BIOS is called. This is what makes
    // PrinterReady give 0 and PrinterWrite stop with status 0 for it.
    if (printer != kLpt1) {
        return false;
    }
    return PrinterStatusGood(pc.printer().PrintChar(static_cast<uint8_t>(c)));
}

struct StatusWindow {
    Rect rect;
    int16_t textX;
};

constexpr StatusWindow kMainScreenStatus{{65, 170, 400, 230}, 79};
constexpr StatusWindow kNoteScreenStatus{{185, 170, 520, 230}, 199};
constexpr int16_t kStatusTextY = 192;
// The width of one character of the status text.
constexpr int16_t kStatusCharWidth = 8;

} // namespace

int16_t PrinterReady(Machine& pc, int16_t printer) {
    if (printer != kLpt1) {
        return 0;
    }
    // A spooler is asked for its destination's state: the test's two characters would start
    // every job it prints.
    if (const std::optional<uint8_t> state = pc.printer().ReadyState()) {
        return PrinterStatusGood(*state) ? -1 : 0;
    }
    if (!PutChar(pc, printer, ' ')) {
        return 0;
    }
    if (!PutChar(pc, printer, '\b')) {
        return 0;
    }
    return -1;
}

void PrinterWrite(Machine& pc, int16_t printer, const std::string& text, int16_t& status) {
    status = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // The second call runs just when the first has failed, so a good character goes out once.
        if (!PutChar(pc, printer, text[i]) && !PutChar(pc, printer, text[i])) {
            // The index equals the count already sent: "ABC" failing at C gives 2. A status of 0
            // therefore means the first character failed, not success.
            status = static_cast<int16_t>(i);
            return;
        }
    }
}

std::string NoteBaseName(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NoteDateText(const std::string& fileName) {
    // Counts the extension and expects no folder: JAN593.NOT has 10 characters and a one-digit
    // day, DEC2593.NOT has 11 and two.
    const size_t width = fileName.size() <= 10 ? 1 : 2;
    const auto part = [&fileName](size_t from, size_t count) {
        // A name too short for a part gives an empty text; substr would throw for a start past the
        // end.
        return from < fileName.size() ? fileName.substr(from, count) : std::string();
    };
    return part(0, 3) + " " + part(3, width) + ", " + part(3 + width, 2);
}

void ShowPrintStatus(Toolkit& tk, StatusPlace place, const std::string& text) {
    const StatusWindow& w =
        place == StatusPlace::MainScreen ? kMainScreenStatus : kNoteScreenStatus;
    DrawWindow(tk, w.rect, looks::kRedMessage);
    DrawText(tk, text, w.textX, kStatusTextY, 2, colours::kBrightRed, 8, 0, 0);
}

void ReportPrinterNotReady(Toolkit& tk, StatusPlace place) {
    ShowPrintStatus(tk, place, kNotReadyText);
    PauseTicks(tk.pc, kPrintMessageTicks);
}

void ShowPrintedToFile(Toolkit& tk, StatusPlace place) {
    // The shorter text stands in the middle of the window the other status texts fill.
    const StatusWindow& w =
        place == StatusPlace::MainScreen ? kMainScreenStatus : kNoteScreenStatus;
    const auto width =
        static_cast<int16_t>(std::char_traits<char>::length(kPrintedToFileText) * kStatusCharWidth);
    DrawWindow(tk, w.rect, looks::kRedMessage);
    DrawText(tk, kPrintedToFileText,
             static_cast<int16_t>(w.rect.x1 + (w.rect.x2 - w.rect.x1 - width) / 2), kStatusTextY, 2,
             colours::kBrightRed, 8, 0, 0);
    PauseTicks(tk.pc, kPrintedToFileTicks);
}

void ReportPrintedToFile(Toolkit& tk, StatusPlace place) {
    if (tk.pc.printer().TakeAutoFileNotice()) {
        ShowPrintedToFile(tk, place);
    }
}

void EndPrintCommand(Toolkit& tk, StatusPlace place, PrintJob& job) {
    if (!job.End()) {
        ReportPrinterNotReady(tk, place);
        return;
    }
    ReportPrintedToFile(tk, place);
}

PrintJob::PrintJob(Machine& pc, std::string title) : pc_(pc), title_(std::move(title)) {
    // Uses the member, as the parameter has been moved from.
    pc_.printer().TitleJob(title_);
}

PrintJob::~PrintJob() {
    // Covers early returns and exceptions. After End or HandOver the job must not be ended here a
    // second time.
    if (!ended_) {
        pc_.printer().EndJob();
    }
}

bool PrintJob::Ready() {
    const bool ready = PrinterReady(pc_, kLpt1) != 0;
    // Failure sticks: a later test that passes does not revive the job.
    failed_ = failed_ || !ready;
    return ready;
}

bool PrintJob::Line(const std::string& text) {
    if (failed_) {
        return false;
    }
    failed_ = !pc_.printer().PrintLine(text);
    return !failed_;
}

void PrintJob::Write(const std::string& text) {
    if (failed_) {
        return;
    }
    int16_t status = -1;
    PrinterWrite(pc_, kLpt1, text, status);
    failed_ = status != -1;
}

bool PrintJob::End() {
    ended_ = true;
    // Called for a failed job too, so that it is closed; the earlier failure still decides the
    // result.
    const bool delivered = pc_.printer().EndJob();
    failed_ = failed_ || !delivered;
    return !failed_;
}

void PrintJob::HandOver() {
    ended_ = true;
}

void PrintCountedLine(PrintJob& job, const std::string& text, int16_t& counter) {
    job.Line(text);
    ++counter;
    // The counter is the number of the next line. Starting from 1 it reaches 62 after the 61st
    // line, and the gap follows. The gap goes straight to job.Line, so its ten lines are not
    // counted.
    if (counter > kPageLines) {
        job.Line(kSeparatorLine);
        for (int i = 0; i < kPageGapEmptyLines; ++i) {
            job.Line("");
        }
        job.Line(kSeparatorLine);
        counter = 1;
    }
}

bool PrintNoteBlock(Machine& pc, PrintJob& job, const std::string& file, int16_t& counter,
                    bool pollEsc) {
    for (int i = 0; i < 3; ++i) {
        PrintCountedLine(job, "", counter);
    }
    PrintCountedLine(job, "Note Posted For: " + NoteDateText(NoteBaseName(file)), counter);
    PrintCountedLine(job, kSeparatorLine, counter);
    const FileContents contents = pc.files().ReadWholeFile(file);
    if (contents.found && !contents.status.ok()) {
        throw FatalError("Cannot read " + file + ": " + contents.status.Reason());
    }
    const DosLines split = SplitDosLines(contents.bytes);
    for (const std::string& line : split.lines) {
        if (pollEsc && pc.ReadKey() == keys::Esc) {
            return true;
        }
        if (job.failed()) {
            return false;
        }
        PrintCountedLine(job, line, counter);
    }
    PrintCountedLine(job, kSeparatorLine, counter);
    PrintCountedLine(job, kTrailerLine, counter);
    return false;
}

} // namespace qb
