// The host settings file: every key read, comments and blank lines skipped, lines that cannot
// be used reported with their place and ignored, and the file looked for where it belongs.
#include "machine_settings.h"

#include "scratch_directory.h"
#include "time_limited_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using testing::CurrentDirectoryGuard;
using testing::EnvironmentGuard;
using testing::ScratchDirectory;
using testing::WriteBytes;

TEST(MachineSettings, DefaultsWhenNothingIsSet) {
    std::ostringstream warnings;
    const MachineSettings s = ParseMachineSettings("", "quillbook.ini", warnings);
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_TRUE(s.mousePresent);
    EXPECT_EQ(s.lpt1, "auto");
    EXPECT_EQ(s.com, (std::array<std::string, 4>{}));
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.erase, EraseMode::Trash);
    EXPECT_EQ(s.dialLog, "");
    EXPECT_EQ(warnings.str(), "");
}

TEST(MachineSettings, EveryKey) {
    // The text mixes what a hand-edited file may hold: both kinds of line end, keys in either
    // case, spaces, tabs or nothing around the equals sign, a quoted value, and a last line
    // without a line end.
    const char* text = "# window\r\n"
                       "scale = 3\r\n"
                       "  FullScreen=yes\r\n"
                       "\r\n"
                       "; devices\n"
                       "mouse = off\n"
                       "lpt1 = lp:Office Laser\n"
                       "com1 = /dev/ttyUSB0\n"
                       "COM4=\"/dev/ttyS3\"\n"
                       "sound\t=\tfalse\n"
                       "com2 = SIM\n"
                       "com3 = none\n"
                       "dial_log = /var/log/calls.log\n"
                       "Erase = Delete";
    std::ostringstream warnings;
    const MachineSettings s = ParseMachineSettings(text, "quillbook.ini", warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(s.scale, 3);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_FALSE(s.mousePresent);
    EXPECT_EQ(s.lpt1, "lp:Office Laser");
    // The array counts from zero and goes by the number in the key, not by the order of the lines:
    // COM4 is set before com2 and com3 and still lands in the last place.
    EXPECT_EQ(s.com, (std::array<std::string, 4>{"/dev/ttyUSB0", "SIM", "none", "/dev/ttyS3"}));
    EXPECT_EQ(s.dialLog, "/var/log/calls.log");
    EXPECT_FALSE(s.sound);
    EXPECT_EQ(s.erase, EraseMode::Delete);
}

TEST(MachineSettings, UnusableLinesAreReportedWithTheirPlaceAndIgnored) {
    struct Case {
        const char* line;
        const char* warning; // part of the message
    };
    static const Case kCases[] = {
        {"colour = blue", "unknown key colour"},
        {"com5 = /dev/ttyS4", "unknown key com5"},
        {"com1 = ttyS0", "bad value for com1"},
        {"com2 = simulated", "bad value for com2"},
        {"scale = big", "bad value for scale"},
        {"scale = -1", "bad value for scale"},
        {"scale = 17", "bad value for scale"},
        {"scale = 2x", "bad value for scale"},
        {"fullscreen = maybe", "bad value for fullscreen"},
        {"mouse =", "bad value for mouse"},
        {"sound = 2", "bad value for sound"},
        {"lpt1 = LPT1.TXT", "bad value for lpt1"},
        {"lpt1 = file:", "bad value for lpt1"},
        {"erase = shred", "bad value for erase (trash or delete)"},
        {"erase =", "bad value for erase"},
        {"scale 2", "expected key = value"},
        {"[quillbook]", "expected key = value"},
    };
    for (const Case& c : kCases) {
        // The bad line is the third; the good ones around it still count.
        const std::string text = "scale = 2\n# note\n" + std::string(c.line) + "\nmouse = no\n";
        std::ostringstream warnings;
        const MachineSettings s = ParseMachineSettings(text, "my.ini", warnings);
        const std::string w = warnings.str();
        EXPECT_EQ(w.rfind("my.ini:3: ", 0), 0u) << c.line << " gave: " << w;
        EXPECT_NE(w.find(c.warning), std::string::npos) << c.line << " gave: " << w;
        EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << c.line << " gave: " << w;
        EXPECT_EQ(s.scale, 2) << c.line;
        EXPECT_FALSE(s.mousePresent) << c.line;
        EXPECT_EQ(s.lpt1, "auto") << c.line;
        EXPECT_TRUE(s.fullScreen == false && s.sound == true) << c.line;
        EXPECT_EQ(s.erase, EraseMode::Trash) << c.line;
    }
}

TEST(MachineSettings, CommentsAfterAValue) {
    struct Case {
        const char* line;
        const char* lpt1; // what lpt1 ends up as
        bool sound;
    };
    static const Case kCases[] = {
        {"sound = yes # comment", "auto", true},
        {"sound = no ; comment", "auto", false},
        {"sound = no\t# after a tab", "auto", false},
        {"sound = no#not a comment", "auto", true}, // "no#not..." is no yes or no
        {"lpt1 = file:NOTES#1.TXT", "file:NOTES#1.TXT", true},
        {"lpt1 = file:A;B.TXT  # the ; belongs to the name", "file:A;B.TXT", true},
        {"lpt1 = \"file:X # Y.TXT\"  # quoted", "file:X # Y.TXT", true},
        {"# sound = no", "auto", true},
    };
    for (const Case& c : kCases) {
        std::ostringstream warnings;
        const MachineSettings s = ParseMachineSettings(c.line, "x.ini", warnings);
        EXPECT_EQ(s.lpt1, c.lpt1) << c.line;
        EXPECT_EQ(s.sound, c.sound) << c.line;
        const bool warned = !warnings.str().empty();
        EXPECT_EQ(warned, std::string(c.line).find("#not") != std::string::npos)
            << c.line << " gave: " << warnings.str();
    }
}

TEST(MachineSettings, Renderer) {
    struct Case {
        const char* text;
        MachineSettings::Renderer renderer;
        bool warns;
    };
    // An unknown renderer warns and leaves the default, so the first and last cases differ only in
    // the warning.
    static const Case kCases[] = {
        {"", MachineSettings::Renderer::Software, false},
        {"renderer = gpu", MachineSettings::Renderer::Gpu, false},
        {"Renderer = GPU", MachineSettings::Renderer::Gpu, false},
        {"renderer = software", MachineSettings::Renderer::Software, false},
        {"renderer = opengl", MachineSettings::Renderer::Software, true},
    };
    for (const Case& c : kCases) {
        std::ostringstream warnings;
        const MachineSettings s = ParseMachineSettings(c.text, "x.ini", warnings);
        EXPECT_EQ(s.renderer, c.renderer) << c.text;
        EXPECT_EQ(!warnings.str().empty(), c.warns) << c.text << " gave: " << warnings.str();
    }
}

// The palette: the two names in any case, a bad value warned about with what is allowed and
// the standard colours kept; each choice gives its own table of colours.
TEST(MachineSettings, Palette) {
    using Palette = MachineSettings::Palette;
    struct Case {
        const char* text;
        Palette palette;
        const char* warning; // "" for none
    };
    static const Case kCases[] = {
        {"", Palette::Standard, ""},
        {"palette = high-contrast", Palette::HighContrast, ""},
        {"PALETTE = High-Contrast # for my eyes", Palette::HighContrast, ""},
        {"palette = high-contrast\npalette = standard", Palette::Standard, ""},
        {"palette = \"high-contrast\"", Palette::HighContrast, ""},
        {"palette = highcontrast", Palette::Standard,
         "x.ini:1: bad value for palette (standard or high-contrast): highcontrast\n"},
        {"palette = high-contrast\npalette = mono", Palette::HighContrast,
         "x.ini:2: bad value for palette (standard or high-contrast): mono\n"},
    };
    for (const Case& c : kCases) {
        std::ostringstream warnings;
        const MachineSettings s = ParseMachineSettings(c.text, "x.ini", warnings);
        EXPECT_EQ(s.palette, c.palette) << c.text;
        EXPECT_EQ(warnings.str(), c.warning) << c.text;
    }
    EXPECT_EQ(PaletteColours(Palette::Standard), kDefaultPalette);
    EXPECT_EQ(PaletteColours(Palette::HighContrast), kHighContrastPalette);
    EXPECT_NE(kHighContrastPalette, kDefaultPalette);
}

// A file of garbage: the first 20 warnings, then how many more there were; what a warning
// echoes from the file shows bytes that are not printable ASCII escaped, and long texts cut.
TEST(MachineSettings, WarningsAreCappedAndEscaped) {
    std::string text;
    // Thirty bad lines here and the long one below make 31 warnings: 20 are shown, and the closing
    // line counts the other 11.
    for (int i = 0; i < 30; ++i) {
        text += "colour\x1B[31m = \xFF\x01\n";
    }
    text += std::string(500, 'x') + "\n";
    std::ostringstream warnings;
    ParseMachineSettings(text, "q.ini", warnings);
    std::vector<std::string> lines;
    std::istringstream in(warnings.str());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 21u) << warnings.str();
    // Only the key is echoed for an unknown key, so the value's bytes do not appear. The escape
    // byte 1Bh comes out as four plain characters, while the printable [31m after it stays as it
    // is.
    EXPECT_EQ(lines[0], "q.ini:1: unknown key colour\\x1B[31m");
    EXPECT_EQ(lines[19], "q.ini:20: unknown key colour\\x1B[31m");
    EXPECT_EQ(lines[20], "q.ini: 11 more warnings not shown");
    for (const std::string& line : lines) {
        for (const char c : line) {
            // Where char is signed, bytes from 80h up are negative and fail the first comparison;
            // where it is unsigned, they fail the second. Either way a raw byte is caught.
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "a raw byte " << int(c) << " in " << line;
        }
    }

    std::ostringstream one;
    ParseMachineSettings(std::string(500, 'x') + "\nscale = \xC3\xA9\n", "q.ini", one);
    // The 500 characters are cut to 60 and marked with dots. The two bytes C3h and A9h are one
    // letter in UTF-8 but are escaped one by one.
    EXPECT_EQ(one.str(), "q.ini:1: expected key = value: " + std::string(60, 'x') +
                             "...\nq.ini:2: bad value for scale (0 to 16): \\xC3\\xA9\n");
}

TEST(MachineSettings, BooleanSpellings) {
    struct Case {
        const char* value;
        bool flag;
    };
    // Each accepted spelling is tried, with mixed case among them. False is also the default of
    // fullScreen, so for the second row it is the check for no warnings that shows the value was
    // understood.
    static const Case kCases[] = {{"1", true},  {"true", true},   {"YES", true}, {"On", true},
                                  {"0", false}, {"False", false}, {"no", false}, {"OFF", false}};
    for (const Case& c : kCases) {
        std::ostringstream warnings;
        const MachineSettings s =
            ParseMachineSettings(std::string("fullscreen = ") + c.value, "x.ini", warnings);
        EXPECT_EQ(s.fullScreen, c.flag) << c.value;
        EXPECT_EQ(warnings.str(), "") << c.value;
    }
}

class MachineSettingsFileTest : public ::testing::Test {
protected:
    ScratchDirectory work;
    ScratchDirectory config;
    ScratchDirectory home;
};

TEST_F(MachineSettingsFileTest, CurrentDirectoryFirstThenTheConfigDirectory) {
    std::filesystem::create_directories(config / "quillbook");
    WriteBytes(config / "quillbook/quillbook.ini", "scale = 4\n");
    CurrentDirectoryGuard inside(work.path());
    EnvironmentGuard xdg("XDG_CONFIG_HOME", config.path());
    std::ostringstream warnings;
    EXPECT_EQ(FindMachineSettingsFile(), config / "quillbook/quillbook.ini");
    EXPECT_EQ(LoadMachineSettings(warnings).scale, 4);

    // The file in the config directory stays where it is, so getting 1 and not 4 shows that the
    // current directory wins. The two files are not merged, or at least the scale does not come
    // from the later place.
    WriteBytes(work / "quillbook.ini", "scale = 1\nbogus = 1\n");
    // The name found here is relative, unlike the full path above, and it is the one that warnings
    // begin with.
    EXPECT_EQ(FindMachineSettingsFile(), "quillbook.ini");
    EXPECT_EQ(LoadMachineSettings(warnings).scale, 1);
    // Both loads wrote to the same stream, so this also shows that the first one gave no warning.
    EXPECT_EQ(warnings.str(), "quillbook.ini:2: unknown key bogus\n");
}

TEST_F(MachineSettingsFileTest, HomeConfigWhenXdgIsNotSet) {
    std::filesystem::create_directories(home / ".config/quillbook");
    WriteBytes(home / ".config/quillbook/quillbook.ini", "sound = off\n");
    CurrentDirectoryGuard inside(work.path());
    // No value here stands for a variable that is not set, which is what sends the search on to
    // .config under HOME.
    EnvironmentGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvironmentGuard homeVar("HOME", home.path());
    std::ostringstream warnings;
    EXPECT_FALSE(LoadMachineSettings(warnings).sound);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(MachineSettingsFileTest, NoFileGivesTheDefaultsQuietly) {
    CurrentDirectoryGuard inside(work.path());
    EnvironmentGuard xdg("XDG_CONFIG_HOME", config.path());
    EnvironmentGuard homeVar("HOME", home.path());
    std::ostringstream warnings;
    EXPECT_EQ(FindMachineSettingsFile(), std::nullopt);
    const MachineSettings s = LoadMachineSettings(warnings);
    EXPECT_EQ(s.lpt1, "auto");
    EXPECT_EQ(s.scale, 0);
    EXPECT_EQ(warnings.str(), "");
    // An empty file is not an error either.
    WriteBytes(work / "quillbook.ini", "");
    LoadMachineSettings(warnings);
    EXPECT_EQ(warnings.str(), "");
}

// A settings file far larger than any settings: the lines within the first kMaxSettingsBytes
// count, the rest is not read, and the user hears of it.
TEST_F(MachineSettingsFileTest, OnlyTheStartOfAHugeFileIsRead) {
    std::string text = "scale = 3\n";
    // Comment lines up to 5 bytes before the limit, then a line across it: not read.
    while (text.size() < kMaxSettingsBytes - 5) {
        // Each pass adds exactly the smaller of room and 100 bytes: the #, the dots and the line
        // end. With a limit of 65536 the text starts at 10 bytes and aims for 65531, which takes
        // 655 lines of 100 and one of 21. The room must never come down to 1, since the
        // subtraction of 2 would wrap round; keep that in mind when changing the first line.
        const size_t room = kMaxSettingsBytes - 5 - text.size();
        text += "#" + std::string(std::min<size_t>(room, 100) - 2, '.') + "\n";
    }
    ASSERT_EQ(text.size(), kMaxSettingsBytes - 5);
    // Only the first five bytes, "sound", lie within the limit. The cut line must be dropped
    // whole: parsed as it stands, it would add a warning about a missing equals sign to the one
    // expected below.
    text += "sound = off\n";
    text += std::string(kMaxSettingsBytes, '#');
    WriteBytes(work / "quillbook.ini", text);
    CurrentDirectoryGuard inside(work.path());
    std::ostringstream warnings;
    const MachineSettings s = LoadMachineSettings(warnings);
    EXPECT_EQ(s.scale, 3);
    // True is the default, so the off that lies past the limit had no effect.
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(warnings.str(), "quillbook.ini: only the first 64 KB are read\n");
}

// Something that is not a regular file called quillbook.ini, in the current directory or the
// config directory: it is the settings file of that place, refused at once and said so, and the
// built-in settings hold; a pipe is never waited for. Each load is a child process with a
// time limit, since the fault is an open that waits for a pipe's writer for ever.
TEST_F(MachineSettingsFileTest, WhatIsNotARegularFileIsRefusedAndNeverWaitedFor) {
    std::filesystem::create_directories(config / "quillbook");
    struct Case {
        const char* what;
        std::string path; // made a pipe or a folder
        bool pipe;
        std::string shown; // as the warning names it
    };
    const Case kCases[] = {
        {"a pipe here", work / "quillbook.ini", true, "quillbook.ini"},
        {"a folder here", work / "quillbook.ini", false, "quillbook.ini"},
        {"a pipe in the config directory", config / "quillbook/quillbook.ini", true,
         config / "quillbook/quillbook.ini"},
    };
    CurrentDirectoryGuard inside(work.path());
    EnvironmentGuard xdg("XDG_CONFIG_HOME", config.path());
    for (const Case& c : kCases) {
        if (c.path != config / "quillbook/quillbook.ini") {
            WriteBytes(config / "quillbook/quillbook.ini", "scale = 4\n");
        }
        if (c.pipe) {
            ASSERT_EQ(mkfifo(c.path.c_str(), 0644), 0) << c.what;
        } else {
            std::filesystem::create_directory(c.path);
        }
        const testing::ChildEnd end = testing::RunInChildWithin(5, [] {
            std::ostringstream warnings;
            const MachineSettings s = LoadMachineSettings(warnings);
            std::fputs(warnings.str().c_str(), stderr);
            return s.scale;
        });
        EXPECT_FALSE(end.timedOut) << c.what << ": the read waited";
        EXPECT_EQ(end.status, 0) << c.what << ": the scale of the settings read";
        EXPECT_EQ(end.err, c.shown + ": cannot be read (it is " +
                               (c.pipe ? "not a regular file" : "a folder") +
                               "); using the built-in settings\n")
            << c.what;
        std::filesystem::remove_all(work / "quillbook.ini");
        std::filesystem::remove_all(config / "quillbook/quillbook.ini");
    }
}

} // namespace
} // namespace qb
