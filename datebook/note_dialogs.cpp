// The note screen's dialogs and its save-failure message.
#include "note_dialogs.h"

#include "support.h"
#include "windows.h"

namespace qb {

namespace {

// The widest message line that fits the message window at the saving window's spacing.
constexpr size_t kMessageChars = 38;

bool Inside(int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return x > x1 && x < x2 && y > y1 && y < y2;
}

void DrawYes(Datebook& db, bool pressed) {
    DrawWindow(db.pc().vga(), 330, 120, 370, 150, pressed ? 8 : 15, pressed ? 15 : 8, 7, 15, -1);
    DrawText(db.tk, "Yes", 338, 131, 1, 15, 8, 1, pressed ? 1 : 0);
}

void DrawEsc(Datebook& db, bool pressed) {
    DrawWindow(db.pc().vga(), 371, 120, 411, 150, pressed ? 8 : 12, pressed ? 12 : 8, 4, 12, -1);
    DrawText(db.tk, "Esc", 379, 131, 1, 12, 8, 0, pressed ? 1 : 0);
}

// The two dialogs differ only in their message and where it stands.
std::string YesOrEscDialog(Datebook& db, const char* message, int16_t x, int16_t spacing) {
    Machine& pc = db.pc();
    Vga& vga = pc.vga();
    DrawWindow(vga, 140, 100, 431, 170, 12, 8, 4, 14, 0);
    DrawText(db.tk, message, x, 125, 2, 12, spacing, 0, 0);
    DrawWindow(vga, 320, 110, 421, 160, 7, 8, 0, 9, -1);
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
    }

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
    DrawWindow(db.pc().vga(), 100, 80, 540, 160, 12, 8, 4, 14, 0);
    DrawText(db.tk, SaveFailureText(name), 141, 113, 2, 12, 10, 0, 0);
    PauseTicks(db.pc(), kSaveFailureTicks);
}

} // namespace qb
