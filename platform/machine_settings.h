// How the PC is set up on this host: window scale, full screen, how the window is drawn,
// mouse, where LPT1 prints, the COM port devices, sound, erasing and the dial log. Read once at
// start from quillbook.ini; every key is optional.
#pragma once

#include "dos/trash.h"
#include "video/vga.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qb {

struct MachineSettings {
    // How the picture reaches the window: SDL's window surface (software, no GL), or SDL's
    // accelerated renderer.
    enum class Renderer { Software, Gpu };

    // Integer window scale; 0 picks the largest that fits the screen (a larger one than fits
    // is reported and made to fit by the desktop machine).
    int scale = 0;
    bool fullScreen = false;
    Renderer renderer = Renderer::Software;
    bool mousePresent = true;
    // Where LPT1 goes: "file:PATH" (appended to), "device:PATH", "lp" or "lp:DEST" (the
    // system's print spooler, default or named destination), or "auto": LPT1.TXT in the notes
    // folder where it is already there, else the spooler's default destination when there is
    // one, else LPT1.TXT (decided at the first print of a run).
    std::string lpt1 = "auto";
    // What is plugged into COM1-COM4: a terminal line's path, "sim" for the simulated modem,
    // empty for nothing (the port is absent).
    std::array<std::string, 4> com;
    bool sound = true;
    // What erasing a note does with its file: `erase = trash` (the desktop's trash, the home
    // trash or the one on the note's own volume, where the file manager can restore it; a note
    // that no trash can take stays) or `erase = delete`, the only way a note goes for good.
    EraseMode erase = EraseMode::Trash;

    // The dialer's log of its calls (a host path); empty for none.
    std::string dialLog;

    // The colours the sixteen palette indices are shown in: the VGA's own, or the
    // high-contrast set (kHighContrastPalette). Only the window's picture changes; what the
    // programs draw, print and write stays the same.
    enum class Palette { Standard, HighContrast };
    Palette palette = Palette::Standard;
};

// The 0xRRGGBB of each palette index as the window shows it.
const std::array<uint32_t, 16>& PaletteColours(MachineSettings::Palette palette);

inline constexpr int kMaxWindowScale = 16;

// At most this many warnings of one settings file are printed, then a count of the rest.
inline constexpr int kMaxSettingsWarnings = 20;

// The settings file to read: quillbook.ini in the current directory, else
// $XDG_CONFIG_HOME/quillbook/quillbook.ini (~/.config when that is not set); none when
// neither exists. Whatever has the name counts: a folder or a pipe called so is not passed by
// for the next place, it is refused when it is read.
std::optional<std::string> FindMachineSettingsFile();

// The most of the settings file that is read: its lines up to there count, a warning says
// that the rest was not read.
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Reads the settings file when there is one; keys and values it does not understand are
// reported on `warnings` with the file name and line number, and otherwise ignored. A file
// that cannot be read, or is not a regular file (never waited for, as a pipe would be), is
// reported, and the built-in settings are used.
MachineSettings LoadMachineSettings(std::ostream& warnings);

// The settings text itself: `key = value` lines and blank lines; `#` or `;` at the start of a
// line or after a blank starts a comment that runs to the line's end (inside a value in double
// quotes they are part of it). Keys are scale, fullscreen, renderer, palette, mouse, lpt1,
// com1-com4, sound, erase and dial_log, in any case. Warnings echo the text they are about with
// bytes that are not printable ASCII escaped (\xNN), shortened when long.
MachineSettings ParseMachineSettings(std::string_view text, std::string_view sourceName,
                                     std::ostream& warnings);

} // namespace qb
