// The note screen's dialogs and its save-failure message.
#include "note_dialogs.h"

#include "support.h"
#include "windows.h"

namespace qb {

namespace {

// A dialog with nothing to do rests this long between looks at the keyboard and the mouse.
constexpr int64_t kIdleRestMicros = 10000;

// The widest message line that fits the message window at the saving window's spacing.
constexpr size_t kMessageChars = 38;

bool Inside(int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return x > x1 && x < x2 && y > y1 && y < y2;
}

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

// The two dialogs differ only in their message and where it stands.
std::string YesOrEscDialog(Datebook& db, const char* message, int16_t x, int16_t spacing) {
    Machine& pc = db.pc();
    DrawWindow(db.tk, {140, 100, 431, 170}, looks::kRedMessage);
    DrawText(db.tk, message, x, 125, 2, colours::kBrightRed, spacing, 0, 0);
    DrawWindow(db.tk, {320, 110, 421, 160}, looks::BlackPanel(colours::kBrightBlue));
    DrawYes(db, false);
    DrawEsc(db, false);
    MouseShow(db.tk);

    std::string answer;
    while (answer != kAnswerYes && answer != kAnswerEsc) {
        answer = pc.ReadKey();
        UpperCase(answer);
        int16_t mx = 0;
        int16_t my = 0;
        int16_t buttons = 0;
        MouseState(db.tk, mx, my, buttons);
        if (buttons == 1) {
            if (Inside(mx, my, 330, 120, 370, 150)) {
                answer = kAnswerYes;
            } else if (Inside(mx, my, 371, 110, 411, 150)) {
                answer = kAnswerEsc;
            }
        }
        if (answer.empty()) {
            pc.Sleep(kIdleRestMicros);
        }
    }

    MouseHide(db.tk);
    if (answer == kAnswerYes) {
        DrawYes(db, true);
    } else {
        DrawEsc(db, true);
    }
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
    static const std::string kBefore = "Cannot Save ";
    static const std::string kAfter = " !!";
    static const std::string kCut = "...";
    const size_t room = kMessageChars - kBefore.size() - kAfter.size();
    std::string shown = name;
    if (shown.size() > room) {
        shown = kCut + shown.substr(shown.size() - (room - kCut.size()));
    }
    return kBefore + shown + kAfter;
}

void ShowSaveFailure(Datebook& db, const std::string& name) {
    DrawWindow(db.tk, {100, 80, 540, 160}, looks::kRedMessage);
    DrawText(db.tk, SaveFailureText(name), 141, 113, 2, colours::kBrightRed, 10, 0, 0);
    PauseTicks(db.pc(), kSaveFailureTicks);
}

void ShowDialerMissing(Datebook& db) {
    DrawWindow(db.tk, {100, 80, 540, 160}, looks::kRedMessage);
    DrawText(db.tk, kDialerMissingText, 201, 113, 2, colours::kBrightRed, 10, 0, 0);
    PauseTicks(db.pc(), kSaveFailureTicks);
}

} // namespace qb
