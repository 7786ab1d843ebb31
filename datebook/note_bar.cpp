// The note screen's command bar and its buttons.
#include "note_bar.h"

#include "looks.h"
#include "windows.h"

#include <array>

namespace qb {

namespace {

// A command-bar button: all lie between y 6 and 27, with the caption in the look's light
// colour at y 13.
struct BarButton {
    int16_t x1, x2;
    WindowLook look;
    const char* caption;
    int16_t textX;
};

constexpr std::array<BarButton, 8> kBarButtons = {{
    {.x1 = 8, .x2 = 45, .look = looks::kRedButton, .caption = "Esc", .textX = 14},
    {.x1 = 46, .x2 = 112, .look = looks::kGreyButton, .caption = "F1=Save", .textX = 51},
    {.x1 = 113, .x2 = 188, .look = looks::kGreyButton, .caption = "F2=Clear", .textX = 118},
    {.x1 = 189, .x2 = 271, .look = looks::kGreyButton, .caption = "F3=Delete", .textX = 194},
    {.x1 = 272, .x2 = 339, .look = looks::kCyanButton, .caption = "F4=Copy", .textX = 277},
    {.x1 = 340, .x2 = 414, .look = looks::kCyanButton, .caption = "F5=Paste", .textX = 345},
    {.x1 = 415, .x2 = 489, .look = looks::kCyanButton, .caption = "F6=Print", .textX = 420},
    {.x1 = 490, .x2 = 555, .look = looks::kMagentaButton, .caption = "F7=Dial", .textX = 495},
}};

} // namespace

void DrawCommandBar(Datebook& db) {
    DrawBevel(db.tk, {1, 1, 640, 32}, looks::kBluePanel);
    for (size_t i = 0; i < kBarButtons.size(); ++i) {
        DrawNoteButton(db, static_cast<NoteButton>(i), false);
    }
}

void DrawNoteButton(Datebook& db, NoteButton button, bool pressed) {
    const BarButton& b = kBarButtons[static_cast<size_t>(button)];
    DrawWindow(db.tk, {b.x1, 6, b.x2, 27}, pressed ? Pressed(b.look) : b.look);
    DrawText(db.tk, b.caption, b.textX, 13, 1, b.look.light, 8, 0, pressed ? 1 : 0);
}

} // namespace qb
