// The calendar's screens as the window shows them under each palette: each screen the
// program's end-to-end runs reach, its text measured against the face it stands on
// (screen_contrast.h), with the pairs each screen is known to show found among them.
#include "bios/bios_keyboard.h"
#include "bios/key_texts.h"
#include "colours.h"
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "scratch_directory.h"
#include "screen_contrast.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using namespace colours;
using testing::IndexPair;
using testing::MarkRole;
using testing::ScratchDirectory;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

const std::string kDentist = "Dentist 10:00\r\nCall Bob\r\n";

// A screen and the way there from the program's start on 5 January 1993, in a working folder
// that holds `files`; the screen is measured as the program waits there when the script is
// used up (or as it ended), or, for a message that goes by itself, `look` after the last key.
struct ScreenCase {
    const char* what;
    std::vector<std::pair<const char*, std::string>> files = {};
    std::vector<std::string> args = {};
    std::vector<std::string> keys = {}; // each taken 0.3 s after the one before
    std::vector<IndexPair> shows = {};  // text pairs the screen is known to hold
    std::string lpt1 = {};              // LPT1's destination when not the test machine's
    bool readOnlyNote = false;          // the first file is read-only
    int markedLines = 0;                // Shift+Up pressed this often after the keys
    int64_t look = 0;                   // when not 0: the screen that long after the last key
};

constexpr IndexPair Text(int16_t ink, int16_t face) {
    return {ink, face, MarkRole::Text};
}

std::ostream& operator<<(std::ostream& os, const ScreenCase& c) {
    return os << c.what;
}

const ScreenCase kScreens[] = {
    {.what = "the calendar with its notes lit",
     .files = {{"JAN593.NOT", kDentist}, {"MMM15YY.NOT", "rent\r\n"}, {"JAN20YY.NOT", "party\r\n"}},
     .shows = {Text(kWhite, kLightGrey), Text(kBrightRed, kRed), Text(kBrightGreen, kGreen),
               Text(kBrightMagenta, kMagenta), Text(kBrightBlue, kBlue), Text(kLightGrey, kBlue),
               Text(kBrightCyan, kBlack), Text(kBrown, kBlack)}},
    {.what = "the note screen with a marked block",
     .files = {{"JAN593.NOT", kDentist}},
     .keys = {"D", keys::Down, "more"},
     .shows = {Text(kWhite, kLightGrey), Text(kBrightCyan, kCyan), Text(kBrightMagenta, kMagenta),
               Text(kBrightRed, kRed), Text(kLightGrey, kBlack)},
     .markedLines = 1},
    {.what = "the question before leaving a changed note",
     .keys = {"D", "a", keys::Esc},
     .shows = {Text(kBrightRed, kRed), Text(kWhite, kLightGrey), Text(kBlack, kRed)}},
    {.what = "the question before deleting a note",
     .keys = {"D", keys::F(3)},
     .shows = {Text(kBrightRed, kRed)}},
    {.what = "the print menu",
     .keys = {"P"},
     .shows = {Text(kBrightRed, kLightGrey), Text(kWhite, kLightGrey), Text(kBlack, kGreen)}},
    {.what = "the week print's confirmation",
     .keys = {"P", "B"},
     .shows = {Text(kBrightCyan, kCyan), Text(kWhite, kLightGrey), Text(kBrightRed, kRed)}},
    {.what = "the note screen's print choice",
     .keys = {"D", keys::F(6)},
     .shows = {Text(kBlack, kCyan)}},
    {.what = "no notes to print",
     .keys = {"P", "A"},
     .shows = {Text(kBrightRed, kRed)},
     .look = 500000},
    {.what = "the printer not ready",
     .files = {{"JAN593.NOT", kDentist}},
     .keys = {"P", "A"},
     .shows = {Text(kBrightRed, kRed)},
     .lpt1 = "file:/nonexistent-folder/LPT1.TXT",
     .look = 500000},
    {.what = "the erase screen's list",
     .files = {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "x\r\n"}, {"MMM15YY.NOT", "rent\r\n"}},
     .keys = {"E", keys::Enter},
     .shows = {Text(kYellow, kBlack), Text(kLightGrey, kRed), Text(kBrightBlue, kBlack)}},
    {.what = "the erase screen's confirmation",
     .files = {{"JAN593.NOT", kDentist}, {"JAN693.NOT", "x\r\n"}},
     .keys = {"E", keys::Enter, "D"},
     .shows = {Text(kBrightRed, kRed)}},
    {.what = "the note screen without a dialer",
     .keys = {"D", keys::F(7)},
     .shows = {Text(kBrightRed, kRed)},
     .look = 500000},
    {.what = "the note screen of a single note",
     .files = {{"PLUMBER.TXT", "call the plumber\r\n"}},
     .args = {"PLUMBER.TXT"},
     .shows = {Text(kWhite, kLightGrey), Text(kLightGrey, kBlack)}},
    {.what = "a note that cannot be saved",
     .files = {{"LOCKED.TXT", "old\r\n"}},
     .args = {"LOCKED.TXT"},
     .keys = {"x", keys::F(1)},
     .shows = {Text(kBrightRed, kRed)},
     .readOnlyNote = true,
     .look = 500000},
};

testing::ShownScreen RunScreen(const ScreenCase& c, MachineSettings::Palette palette,
                               bool blankFont) {
    ScratchDirectory dir(true);
    ScratchDirectory trash;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trash.path()};
    for (const auto& [name, text] : c.files) {
        dir.Write(name, text);
    }
    if (c.readOnlyNote) {
        chmod((dir / c.files.front().first).c_str(), 0444);
    }
    if (blankFont) {
        EXPECT_TRUE(
            testing::WriteBlankFont(QUILLBOOK_TEST_DATA_DIR, "FONT1.FNT", dir / "FONT1.FNT"));
    }
    MachineSettings settings = HeadlessSettings();
    settings.palette = palette;
    if (!c.lpt1.empty()) {
        settings.lpt1 = c.lpt1;
    }
    HeadlessMachine pc(kJan5th1993, settings);
    pc.idleLimitMicros = 1000000;
    Datebook db(pc, QUILLBOOK_TEST_DATA_DIR);
    db.dialerProgram = "quillbook-no-such-dialer";
    pc.At(100000);
    for (const std::string& key : c.keys) {
        pc.Key(key).Wait(300000);
    }
    for (int i = 0; i < c.markedLines; ++i) {
        pc.Shift(shift::kLeftShift).Key(keys::Up).Wait(300000);
        pc.Shift(0).Wait(300000);
    }
    std::optional<Vga> looked;
    if (c.look > 0) {
        pc.Wait(c.look).Do([&] { looked = pc.vga(); });
    }
    testing_support::RunToEnd(db, c.args);
    EXPECT_EQ(looked.has_value(), c.look > 0) << c.what;
    return {looked ? *looked : pc.vga(), pc.palette()};
}

class DatebookScreenContrast : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DatebookScreenContrast, TextStandsOutFromItsFace) {
    const ScreenCase& c = GetParam();
    testing::CheckScreenContrast(
        c.what, [&](auto palette, bool blankFont) { return RunScreen(c, palette, blankFont); },
        c.shows);
}

INSTANTIATE_TEST_SUITE_P(Screens, DatebookScreenContrast, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             return testing_support::CaseName(param.param.what);
                         });

} // namespace
} // namespace qb
