// The note screen's dialogs and messages, and the message that ends the program.
#include "note_dialogs.h"

#include "cell_text.h"
#include "font_text.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <array>
#include <vector>

namespace qb {

namespace {

// The message window: the saving window's place, with its one line of tall text.
constexpr Rect kMessageWindow{100, 80, 540, 160};
constexpr int16_t kMessageX = 141;
constexpr int16_t kMessageY = 113;

// The widest message line that fits the message window at the saving window's spacing.
constexpr size_t kMessageChars = 38;

// The reason line. The message line's tall cells (and their shadow) take scan lines 106-138,
// and the frame line runs along scan lines 86 and 153 and columns 106 and 533: below the
// message only 14 scan lines are left, room for the built-in 8x8 set but not for the loaded
// font's 16-line cells.
// So the reason stands in the 8x8 set at 142-149 (its shadow at 143-150), from the message's
// column on: kReasonChars cells reach column 524, the shadow 525. The 8x8 set is the
// machine's own, so the line looks the same whatever font is loaded.
constexpr int16_t kReasonX = kMessageX;
constexpr int16_t kReasonY = 142;
constexpr int16_t kReasonStep = 8;

// A dialog button: where it lies, its look up, with the frame line in the light colour, and
// its caption. Pressed, light and dark are exchanged and the caption is inverse.
struct DialogButton {
    Rect rect;
    WindowLook up;
    Caption caption;
};

constexpr DialogButton kYes{.rect = {330, 120, 370, 150},
                            .up = WithFrame(looks::kGreyButton, colours::kWhite),
                            .caption = {"Yes", 338, 131, 1, colours::kWhite, 8, 1}};
constexpr DialogButton kEsc{.rect = {371, 120, 411, 150},
                            .up = WithFrame(looks::kRedButton, colours::kBrightRed),
                            .caption = {"Esc", 379, 131, 1, colours::kBrightRed, 8, 0}};

// The answers' mouse areas: Yes is its button, Esc's area reaches up to the panel's top.
const std::array<KeyArea, 2> kAnswerAreas = {{
    {kYes.rect, kAnswerYes},
    {{371, 110, 411, 150}, kAnswerEsc},
}};

void DrawDialogButton(Datebook& db, const DialogButton& b, bool pressed) {
    DrawWindow(db.tk, b.rect, pressed ? Pressed(b.up) : b.up);
    DrawText(db.tk, b.caption, pressed ? 1 : 0);
}

void DrawYes(Datebook& db, bool pressed) {
    DrawDialogButton(db, kYes, pressed);
}

void DrawEsc(Datebook& db, bool pressed) {
    DrawDialogButton(db, kEsc, pressed);
}

// Marks a question on screen for as long as it is asked, so that a close request of the
// window does not answer it.
class QuestionShown {
public:
    explicit QuestionShown(Machine& pc) : pc_(pc) { pc_.questionShown = true; }
    ~QuestionShown() { pc_.questionShown = false; }
    QuestionShown(const QuestionShown&) = delete;
    QuestionShown& operator=(const QuestionShown&) = delete;

private:
    Machine& pc_;
};

// "before NAME after", the name cut at its front to fit the message window.
std::string MessageNaming(const std::string& before, const std::string& name,
                          const std::string& after) {
    static const std::string kCut = "...";
    const size_t room = kMessageChars - before.size() - after.size();
    std::string shown = name;
    if (shown.size() > room) {
        shown = kCut + shown.substr(shown.size() - (room - kCut.size()));
    }
    return before + shown + after;
}

// Breaks a text into lines of at most `width` characters, at blanks where it can.
std::vector<std::string> WrapText(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) {
            cut = width;
        }
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
        rest.erase(0, rest.find_first_not_of(' ') == std::string::npos
                          ? rest.size()
                          : rest.find_first_not_of(' '));
    }
    if (!rest.empty() || lines.empty()) {
        lines.push_back(rest);
    }
    return lines;
}

// The two dialogs differ only in their message and where it stands.
std::string YesOrEscDialog(Datebook& db, const char* message, int16_t x, int16_t spacing) {
    Machine& pc = db.pc();
    const QuestionShown asking(pc);
    DrawWindow(db.tk, {140, 100, 431, 170}, looks::kRedMessage);
    DrawText(db.tk, message, x, 125, 2, colours::kBrightRed, spacing, 0, 0);
    DrawWindow(db.tk, {320, 110, 421, 160}, looks::BlackPanel(colours::kBrightBlue));
    DrawYes(db, false);
    DrawEsc(db, false);
    MouseShow(db.tk);

    const std::string answer = WaitForKeyOrArea(db.tk, kAnswerAreas);

    MouseHide(db.tk);
    if (answer == kAnswerYes) {
        DrawYes(db, true);
    } else {
        DrawEsc(db, true);
    }
    pc.ShowFrame();
    return answer;
}

} // namespace

std::string SaveChangesDialog(Datebook& db) {
    return YesOrEscDialog(db, "Save Changes ?", 165, 10);
}

std::string DeleteNoteDialog(Datebook& db) {
    return YesOrEscDialog(db, "Delete This Note ?", 155, 9);
}

std::string SaveFailureText(const std::string& name) {
    return MessageNaming("Cannot Save ", name, " !!");
}

std::string ChangedOnDiskText(const std::string& fieldName) {
    return MessageNaming("", fieldName, " Changed On Disk !!");
}

std::string DeleteRefusedText(const std::string& name) {
    return MessageNaming("Cannot Delete ", name, " !!");
}

std::string ReasonLineText(const std::string& reason) {
    if (reason.size() <= kReasonChars) {
        return reason;
    }
    static const std::string kCut = "...";
    const size_t room = kReasonChars - kCut.size();
    // A word that ends in the second half of the line ends the shown part; earlier, the cut
    // falls inside a word rather than losing most of the line.
    const size_t blank = reason.rfind(' ', room);
    const size_t end = blank != std::string::npos && blank >= room / 2 ? blank : room;
    return reason.substr(0, end) + kCut;
}

void ShowNoteMessage(Datebook& db, const std::string& text, const std::string& reason) {
    DrawWindow(db.tk, kMessageWindow, looks::kRedMessage);
    DrawText(db.tk, text, kMessageX, kMessageY, 2, colours::kBrightRed, 10, 0, 0);
    if (!reason.empty()) {
        // As DrawText does: in the colour look a black shadow one pixel right and down, in
        // the plain look black text alone.
        Vga& vga = db.pc().vga();
        const std::string line = ReasonLineText(reason);
        if (db.tk.colourMode == "1") {
            RomText(vga, line, kReasonX + 1, kReasonY + 1, kReasonStep, 0, colours::kBlack);
            RomText(vga, line, kReasonX, kReasonY, kReasonStep, 0, colours::kWhite);
        } else {
            RomText(vga, line, kReasonX, kReasonY, kReasonStep, 0, colours::kBlack);
        }
    }
    PauseTicks(db.pc(), kNoteMessageTicks);
}

void ShowSaveFailure(Datebook& db, const std::string& name, const std::string& reason) {
    ShowNoteMessage(db, SaveFailureText(name), reason);
}

void ShowFatalMessage(Datebook& db, const std::string& text) {
    // Lines of the system's 8x16 set, 64 to a line, between a heading and the way out.
    constexpr size_t kLineChars = 64;
    constexpr int16_t kLeft = 64;
    constexpr int16_t kTop = 120;
    std::vector<std::string> lines = {"DATEBOOK has to end:", ""};
    for (const std::string& line : WrapText(text, kLineChars)) {
        lines.push_back(line);
    }
    if (!db.rescueMessage.empty()) {
        lines.emplace_back();
        for (const std::string& line : WrapText(db.rescueMessage, kLineChars)) {
            lines.push_back(line);
        }
    }
    lines.emplace_back();
    lines.emplace_back("Press a key.");
    Machine& pc = db.pc();
    Vga& vga = pc.vga();
    const auto bottom = static_cast<int16_t>(kTop + 24 + 16 * static_cast<int>(lines.size()) + 16);
    MouseHide(db.tk);
    DrawWindow(db.tk, {kLeft - 24, kTop, 640 - kLeft + 24, bottom}, looks::kRedMessage);
    for (size_t i = 0; i < lines.size(); ++i) {
        CellTextXY(vga, lines[i], kLeft, static_cast<int16_t>(kTop + 24 + 16 * static_cast<int>(i)),
                   i == 0 ? colours::kYellow : colours::kWhite, -1);
    }
    // Waits by pauses, which also take the desktop's input and show the window, without the
    // key reads that end a test machine's script.
    constexpr int64_t kLookMicros = 10000;
    pc.keyboard().Flush();
    const int64_t start = pc.MonotonicMicros();
    while (pc.MonotonicMicros() - start < kFatalMessageMicros && !pc.keyboard().Pop()) {
        pc.Sleep(kLookMicros);
    }
}

std::string InterruptedSaveText(const std::string& name, const std::string& copy) {
    return name + ": an interrupted save left the old text in " + copy;
}

void TellOfInterruptedSaves(Datebook& db, const std::string& name,
                            const std::vector<std::string>& copies) {
    if (copies.empty()) {
        return;
    }
    // The fatal message's lines and window, for the time of the note screen's messages; as
    // many lines as the screen has room for.
    constexpr size_t kLineChars = 64;
    constexpr int16_t kLeft = 64;
    constexpr int16_t kTop = 120;
    constexpr size_t kMaxLines = 18;
    std::vector<std::string> lines;
    for (const std::string& copy : copies) {
        const std::string text = InterruptedSaveText(name, copy);
        db.pc().Warn("datebook: " + text);
        for (const std::string& line : WrapText(text, kLineChars)) {
            lines.push_back(line);
        }
    }
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines - 1);
        lines.emplace_back("... and more: the standard error names them all.");
    }
    const auto bottom = static_cast<int16_t>(kTop + 24 + 16 * static_cast<int>(lines.size()) + 16);
    DrawWindow(db.tk, {kLeft - 24, kTop, 640 - kLeft + 24, bottom}, looks::kRedMessage);
    for (size_t i = 0; i < lines.size(); ++i) {
        CellTextXY(db.pc().vga(), lines[i], kLeft,
                   static_cast<int16_t>(kTop + 24 + 16 * static_cast<int>(i)), colours::kWhite, -1);
    }
    PauseTicks(db.pc(), kNoteMessageTicks);
}

void ShowDialerMissing(Datebook& db, bool found) {
    DrawWindow(db.tk, kMessageWindow, looks::kRedMessage);
    DrawText(db.tk, found ? kDialerFailedText : kDialerMissingText, 201, 113, 2,
             colours::kBrightRed, 10, 0, 0);
    PauseTicks(db.pc(), kNoteMessageTicks);
}

} // namespace qb
