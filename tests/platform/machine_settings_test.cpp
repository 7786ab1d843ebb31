// The host settings file: every key read, comments and blank lines skipped, lines that cannot
// be used reported with their place and ignored, and the file looked for where it belongs.
#include "machine_settings.h"

#include "temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace qb {
namespace {

using testing::CurrentDirectoryGuard;
using testing::EnvironmentGuard;
using testing::TempDirectory;
using testing::WriteBytes;

TEST(MachineSettings, DefaultsWhenNothingIsSet) {
    std::ostringstream warnings;
    const MachineSettings s = ParseMachineSettings("", "quillbook.ini", warnings);
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.fullScreen);
    EXPECT_TRUE(s.mousePresent);
    EXPECT_EQ(s.lpt1, "file:LPT1.TXT");
    EXPECT_EQ(s.com, (std::array<std::string, 4>{}));
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.dialLog, "");
    EXPECT_EQ(warnings.str(), "");
}

TEST(MachineSettings, EveryKey) {
    const char* text = "# window\r\n"
                       "scale = 3\r\n"
                       "  FullScreen=yes\r\n"
                       "\r\n"
                       "; devices\n"
                       "mouse = off\n"
                       "lpt1 = lp:Office Laser\n"
                       "com1 = /dev/ttyUSB0\n"
                       "COM4=\"/dev/ttyS3\"\n"
                       "com2 = SIM\n"
                       "com3 = none\n"
                       "dial_log = /var/log/calls.log\n"
                       "sound\t=\tfalse";
    std::ostringstream warnings;
    const MachineSettings s = ParseMachineSettings(text, "quillbook.ini", warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(s.scale, 3);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_FALSE(s.mousePresent);
    EXPECT_EQ(s.lpt1, "lp:Office Laser");
    EXPECT_EQ(s.com, (std::array<std::string, 4>{"/dev/ttyUSB0", "SIM", "none", "/dev/ttyS3"}));
    EXPECT_EQ(s.dialLog, "/var/log/calls.log");
    EXPECT_FALSE(s.sound);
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
        EXPECT_EQ(s.lpt1, "file:LPT1.TXT") << c.line;
        EXPECT_TRUE(s.fullScreen == false && s.sound == true) << c.line;
    }
}

TEST(MachineSettings, BooleanSpellings) {
    struct Case {
        const char* value;
        bool flag;
    };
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
    TempDirectory work;
    TempDirectory config;
    TempDirectory home;
};

TEST_F(MachineSettingsFileTest, CurrentDirectoryFirstThenTheConfigDirectory) {
    std::filesystem::create_directories(config / "quillbook");
    WriteBytes(config / "quillbook/quillbook.ini", "scale = 4\n");
    CurrentDirectoryGuard inside(work.path());
    EnvironmentGuard xdg("XDG_CONFIG_HOME", config.path());
    std::ostringstream warnings;
    EXPECT_EQ(FindMachineSettingsFile(), config / "quillbook/quillbook.ini");
    EXPECT_EQ(LoadMachineSettings(warnings).scale, 4);

    WriteBytes(work / "quillbook.ini", "scale = 1\nbogus = 1\n");
    EXPECT_EQ(FindMachineSettingsFile(), "quillbook.ini");
    EXPECT_EQ(LoadMachineSettings(warnings).scale, 1);
    EXPECT_EQ(warnings.str(), "quillbook.ini:2: unknown key bogus\n");
}

TEST_F(MachineSettingsFileTest, HomeConfigWhenXdgIsNotSet) {
    std::filesystem::create_directories(home / ".config/quillbook");
    WriteBytes(home / ".config/quillbook/quillbook.ini", "sound = off\n");
    CurrentDirectoryGuard inside(work.path());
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
    EXPECT_EQ(s.lpt1, "file:LPT1.TXT");
    EXPECT_EQ(s.scale, 0);
    EXPECT_EQ(warnings.str(), "");
    // An empty file is not an error either.
    WriteBytes(work / "quillbook.ini", "");
    LoadMachineSettings(warnings);
    EXPECT_EQ(warnings.str(), "");
}

} // namespace
} // namespace qb
