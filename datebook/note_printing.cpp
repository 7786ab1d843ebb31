// The note screen's print choice, Print All and Print Buffer.
#include "note_printing.h"

#include "bios/key_texts.h"
#include "note_bar.h"
#include "printing.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <array>
#include <string_view>

namespace qb {

using namespace colours;

namespace {

// The editor's command to print its copy buffer.
const std::string kPrintBufferKey = keys::F(10);

// A choice: its key, its box (also its mouse area), its letter in bright red and its text in
// white beside it, and, chosen, both together at the letter's place.
struct Choice {
    std::string_view key;
    Rect rect;
    WindowLook look;
    Caption letter;
    Caption text;
    Caption chosen;
};

// Each key must be one that ends the loop in NotePrintChoice, since a click puts it in place of
// the typed key. The empty text of the Esc row makes DrawChoice skip it.
const std::array<Choice, 3> kChoices = {{
    {"A",
     {360, 70, 506, 99},
     WithFrame(looks::kGreyButton, kWhite),
     {"A", 369, 81, 1, kBrightRed, 8},
     {">- Print All", 377, 81, 1, kWhite, 8},
     {"A>- Print All", 369, 81, 1, kWhite, 8}},
    {"B",
     {360, 100, 506, 129},
     WithFrame(looks::kGreyButton, kWhite),
     {"B", 369, 111, 1, kBrightRed, 8},
     {">- Print Buffer", 377, 111, 1, kWhite, 8},
     {"B>- Print Buffer", 369, 111, 1, kWhite, 8}},
    {"\x1B",
     {360, 130, 506, 160},
     WithFrame(looks::kRedButton, kBrightRed),
     {"Esc", 369, 141, 1, kBrightRed, 8},
     {"", 0, 0, 1, kWhite, 8},
     {"Esc", 369, 141, 1, kBrightRed, 8}},
}};

// The choices' boxes are the window's mouse areas, and their keys its choices.
const std::array<KeyArea, kChoices.size()> kChoiceAreas = KeyAreasOf(kChoices);

// Positions in kChoices; a change in the order of the table has to be made here too.
constexpr size_t kPrintAllChoice = 0;
constexpr size_t kPrintBufferChoice = 1;
constexpr size_t kEscChoice = 2;

constexpr Rect kChoiceFrame{340, 50, 526, 180};
constexpr Rect kChoicePanel{350, 60, 516, 170};

void DrawChoice(Datebook& db, const Choice& choice, bool chosen) {
    if (chosen) {
        DrawWindow(db.tk, choice.rect, Pressed(choice.look));
        DrawText(db.tk, choice.chosen, 1);
        return;
    }
    DrawWindow(db.tk, choice.rect, choice.look);
    DrawText(db.tk, choice.letter, 0);
    if (!choice.text.text.empty()) {
        DrawText(db.tk, choice.text, 0);
    }
}

// The header both prints begin with: three empty lines and the "Note Posted: " line (an
// empty line in single-note mode).
void PrintHeader(Datebook& db, PrintJob& job, const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        job.Line("");
    }
    job.Line(db.singleNote != 0 ? std::string() : "Note Posted: " + name);
}

// Unlike the printed header, the job's title carries the name in single-note mode as well.
std::string JobTitle(const std::string& name) {
    return "Note Posted: " + name;
}

} // namespace

void NotePrintChoice(Datebook& db, const std::string& name, const NoteLines& lines) {
    Toolkit& tk = db.tk;
    DrawNoteButton(db, NoteButton::Print, true);
    DrawWindow(tk, kChoiceFrame, looks::kRedMessage);
    DrawWindow(tk, kChoicePanel, looks::BlackPanel(kBlue));
    for (const Choice& choice : kChoices) {
        DrawChoice(db, choice, false);
    }
    MouseShow(tk);

    // A, B or Esc, typed in either case or clicked; this window shows no clock.
    const std::string key = WaitForKeyOrArea(tk, kChoiceAreas);
    MouseHide(tk);

    if (key == "A") {
        PrintAll(db, name, lines);
    } else if (key == "B") {
        PrintBuffer(db, name);
    } else {
        DrawChoice(db, kChoices[kEscChoice], true);
    }
    DrawNoteButton(db, NoteButton::Print, false);
}

void PrintAll(Datebook& db, const std::string& name, const NoteLines& lines) {
    Machine& pc = db.pc();
    DrawChoice(db, kChoices[kPrintAllChoice], true);
    PrintJob job(pc, JobTitle(name));
    if (!job.Ready()) {
        ReportPrinterNotReady(db.tk, StatusPlace::NoteScreen);
        return;
    }
    ShowPrintStatus(db.tk, StatusPlace::NoteScreen, kPrintingNoteText);
    PrintHeader(db, job, name);
    job.Line(kSeparatorLine);
    const int16_t last = db.editorRecord.LastLine;
    for (int16_t i = 1; i <= last && static_cast<size_t>(i) < lines.size(); ++i) {
        if (pc.ReadKey() == keys::Esc || job.failed()) {
            break;
        }
        job.Line(lines[static_cast<size_t>(i)]);
    }
    job.Line(kSeparatorLine);
    job.Line(kTrailerLine);
    job.Line("");
    EndPrintCommand(db.tk, StatusPlace::NoteScreen, job);
}

bool PrintBuffer(Datebook& db, const std::string& name) {
    Machine& pc = db.pc();
    DrawChoice(db, kChoices[kPrintBufferChoice], true);
    PrintJob job(pc, JobTitle(name));
    if (!job.Ready()) {
        ReportPrinterNotReady(db.tk, StatusPlace::NoteScreen);
        return false;
    }
    ShowPrintStatus(db.tk, StatusPlace::NoteScreen, kPrintingNoteText);
    PrintHeader(db, job, name);
    job.Write(kSeparatorLine + "\r\n");
    // Tested before the hand-over, while the job can still be ended here and the editor has not
    // been given its key.
    if (job.failed()) {
        job.End();
        ReportPrinterNotReady(db.tk, StatusPlace::NoteScreen);
        return false;
    }
    // Keys already waiting are dropped first, or the editor would read them before the F10.
    FlushKeys(pc);
    StuffKeys(pc, kPrintBufferKey);
    // From here on the job outlives this call; EndBufferPrint ends it through the printer.
    job.HandOver();
    db.bufferPrintOpen = true;
    return true;
}

void EndBufferPrint(Datebook& db, const std::string& key, EditAction& action) {
    if (!db.bufferPrintOpen || key != kPrintBufferKey) {
        return;
    }
    db.bufferPrintOpen = false;
    const bool delivered = db.pc().printer().EndJob();
    const bool toFile = delivered && db.pc().printer().TakeAutoFileNotice();
    if (delivered && !toFile) {
        return;
    }
    MouseHide(db.tk);
    if (toFile) {
        ShowPrintedToFile(db.tk, StatusPlace::NoteScreen);
    } else {
        ReportPrinterNotReady(db.tk, StatusPlace::NoteScreen);
    }
    MouseShow(db.tk);
    action = EditAction::Redraw;
}

} // namespace qb
