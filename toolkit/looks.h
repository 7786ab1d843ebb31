// The looks that give the suite its face: how DrawWindow colours a window or button
// (WindowLook), how DrawBevel colours a panel (PanelLook), and the looks that the screens of
// both programs share by name. A screen's one-off looks are named where the screen is drawn.
#pragma once

#include "colours.h"

#include <cstdint>

namespace qb {

// DrawWindow's shadow colour for a window without a drop shadow.
inline constexpr int16_t kNoShadow = -1;

// The colours of a window or button: the three-pixel light bevel (top and left), the
// four-pixel dark bevel (right and bottom), the face, the frame line inside the face (a frame
// in the face colour is hidden) and the drop shadow (kNoShadow for none).
struct WindowLook {
    int16_t light;
    int16_t dark;
    int16_t face;
    int16_t frame;
    int16_t shadow;
    bool operator==(const WindowLook&) const = default;
};

// The colours of a bevelled panel: the light top and left edge, the dark right and bottom
// edge, and the face.
struct PanelLook {
    int16_t light;
    int16_t dark;
    int16_t face;
    bool operator==(const PanelLook&) const = default;
};

// A button shown pressed: its up look with the light and dark colours exchanged.
constexpr WindowLook Pressed(WindowLook up) {
    return {.light = up.dark,
            .dark = up.light,
            .face = up.face,
            .frame = up.frame,
            .shadow = up.shadow};
}

// The look with its frame line drawn in `frame`.
constexpr WindowLook WithFrame(WindowLook look, int16_t frame) {
    look.frame = frame;
    return look;
}

namespace looks {

// A button, up: a dark grey edge, the frame hidden in the face and no shadow. Its caption is
// drawn in the light colour.
constexpr WindowLook Button(int16_t light, int16_t face) {
    return {.light = light,
            .dark = colours::kDarkGrey,
            .face = face,
            .frame = face,
            .shadow = kNoShadow};
}

inline constexpr WindowLook kGreyButton = Button(colours::kWhite, colours::kLightGrey);
inline constexpr WindowLook kCyanButton = Button(colours::kBrightCyan, colours::kCyan);
inline constexpr WindowLook kRedButton = Button(colours::kBrightRed, colours::kRed);
inline constexpr WindowLook kMagentaButton = Button(colours::kBrightMagenta, colours::kMagenta);
inline constexpr WindowLook kGreenButton = Button(colours::kBrightGreen, colours::kGreen);

// The red window of messages and questions, its caption in bright red.
inline constexpr WindowLook kRedMessage{.light = colours::kBrightRed,
                                        .dark = colours::kDarkGrey,
                                        .face = colours::kRed,
                                        .frame = colours::kYellow,
                                        .shadow = colours::kBlack};

// A black panel inside a window, such as the one that holds a dialog's buttons; the frame
// colour is the panel's own.
constexpr WindowLook BlackPanel(int16_t frame) {
    return {.light = colours::kLightGrey,
            .dark = colours::kDarkGrey,
            .face = colours::kBlack,
            .frame = frame,
            .shadow = kNoShadow};
}

// Bevelled panels: raised grey, sunken grey (a field, or a grey panel pressed), and the
// raised blue, red and magenta ones.
inline constexpr PanelLook kGreyPanel{
    .light = colours::kWhite, .dark = colours::kDarkGrey, .face = colours::kLightGrey};
inline constexpr PanelLook kSunkenGreyPanel{
    .light = colours::kDarkGrey, .dark = colours::kWhite, .face = colours::kLightGrey};
inline constexpr PanelLook kBluePanel{
    .light = colours::kBrightBlue, .dark = colours::kDarkGrey, .face = colours::kBlue};
inline constexpr PanelLook kRedPanel{
    .light = colours::kBrightRed, .dark = colours::kDarkGrey, .face = colours::kRed};
inline constexpr PanelLook kMagentaPanel{
    .light = colours::kBrightMagenta, .dark = colours::kDarkGrey, .face = colours::kMagenta};

} // namespace looks

} // namespace qb
