// How the PC is set up on this host: window scale, full screen, mouse, where LPT1 prints, the
// COM port devices, sound and the dial log. Read once at start from quillbook.ini; every key is
// optional.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qb {

struct MachineSettings {
    // Integer window scale; 0 picks the largest that fits the screen.
    int scale = 0;
    bool fullScreen = false;
    bool mousePresent = true;
    // Where LPT1 goes: "file:PATH" (appended to), "device:PATH", "lp" or "lp:DEST" (the
    // system's print spooler, default or named destination).
    std::string lpt1 = "file:LPT1.TXT";
    // What is plugged into COM1-COM4: a terminal line's path, "sim" for the simulated modem,
    // empty for nothing (the port is absent).
    std::array<std::string, 4> com;
    bool sound = true;
    // The dialer's log of its calls (a host path); empty for none.
    std::string dialLog;
};

inline constexpr int kMaxWindowScale = 16;

// The settings file to read: quillbook.ini in the current directory, else
// $XDG_CONFIG_HOME/quillbook/quillbook.ini (~/.config when that is not set); none when
// neither exists.
std::optional<std::string> FindMachineSettingsFile();

// Reads the settings file when there is one; keys and values it does not understand are
// reported on `warnings` with the file name and line number, and otherwise ignored.
MachineSettings LoadMachineSettings(std::ostream& warnings);

// The settings text itself: `key = value` lines, blank lines, and comment lines starting with
// `#` or `;`. Keys are scale, fullscreen, mouse, lpt1, com1-com4, sound and dial_log, in any case.
MachineSettings ParseMachineSettings(std::string_view text, std::string_view sourceName,
                                     std::ostream& warnings);

} // namespace qb
